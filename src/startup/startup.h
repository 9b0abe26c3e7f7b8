#pragma once
#include <functional>
// Program start and exit, configuration, data sets and start-up maintenance.
#include <optional>

#include "rt/value/value.h"

namespace sv::startup {

// Registers every function of this subsystem that program texts may name (MAIN, EUROV, DatVerUm,
// DATEI, DateiWechsel, the entry stubs, the text helpers, AppQuit ...). Calling it again is harmless.
void registerFunctions();

// The database engines of the program: SDFNTX built (text sources ".toz", orders ".xoz"), DBFNTX
// the default. Nothing happens when six or more engines are loaded.
void setUpEngines();
// The application set-up: creates no window.
void AppSys();
// What the runtime must know of the program's own tables: their layouts (one emptied or cut inside
// its header is asked about like any damaged one) and the settings' one record (never written in
// without the user's word). runProgram does it; a tool that runs MAIN itself does it first.
void knowOwnTables();
// The whole run as the program makes it: AppSys and MAIN, every error that escapes them handed to
// the error handler (log, then dialog), then the exit procedures (their errors too). Answers the
// exit code: that of a quit, 1 after an error that ended the run or made the exit fail, else 0.
int runProgram();
// The start sequence, then the case window (`bestp`, by name); returns when the program is to end.
void MAIN();
// The globals of the whole run and the configuration.
void DecPublic();
// Configuration from the settings table; with a non-empty argument also the printer offsets.
void EUROV(const rt::Value& cFV = {});
// The editions whose amounts live in the DM-named fields whatever the setting (TORVANX.EXE, TESMIX.EXE).
bool dmEdition();
// Whether the DM-named field of each amount pair is the primary one: in those editions, or when the
// setting xdmeu begins with "D". EUROV fills the field-name variables by it.
bool dmPrimary();
// Data-set switch; NIL or 0 at start.
void DatVerUm(const rt::Value& nVer = {});
// Reopens the standard work areas whose flag is "1".
void DATEI(const rt::Text& flags);
void DateiWechsel(int area, const rt::Text& table, const std::vector<rt::Value>& indexes);
// Builds the help-tip table's index xHTip afresh, as every start does.
void rebuildHelpTipIndex();
// Completes the saves a process left half-done when it died (their journals in the data
// directory), before the maintenance touches the tables.
void RecoverSaves();
// Erases left-over work files, packs and re-indexes the business tables.
void INEUx();
// The start's maintenance (INEUx and the tips' index) run by work, one start at a time in network
// operation: a start that finds another one maintaining skips its own and waits quietly (up to
// 30 s) until that one is done, so that it never opens a table the other is renaming new files
// over. Local operation: work runs.
void maintainAtStart(const std::function<void()>& work);
// The exit question; answers 7 (No) or 2 (Cancel); on Yes the program ends (rt::sys::quit).
int AppQuit(const rt::Value& oDlg);
// Stores the calendar age into the field that cDiff names ("1->alter") and refreshes its entry.
void DatumDifferenz(rt::Date earlier, rt::Date later, const rt::Text& cDiff);

// The settings table just opened in the current work area takes writes. One the user left damaged
// ("Nein") is read as it stands and the start goes on without writing it; one of which no record
// can be read ends the start with the words of its damage (throws), before anything is read from it.
bool settingsTakeWrites();
// The directory that the last DatVerUm made the default directory (nullopt before the first).
std::optional<rt::Text> chosenDataDirectory();
// Forgets it (tests that run the start sequence again).
void resetStartupState();

}  // namespace sv::startup
