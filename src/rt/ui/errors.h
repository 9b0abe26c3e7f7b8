#pragma once
// The runtime's error handler for the GUI: every runtime error that reaches it is written to the
// runtime's error log (rt::sys) and shown in the error dialog, each error once. "Abbrechen"
// returns to the event loop that was running (the failing callback is abandoned); "Beenden" ends
// the program in order.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rt/value/error.h"

namespace rt::ui {

// Logs the error, then shows it and answers when the user chose "Abbrechen"; "Beenden" runs the
// shutdown. An error already reported is neither logged nor shown again.
void reportError(const Error& e);
// How many errors reportError has taken so far (the program's exit code looks at it).
int reportedErrorCount();

// The error in the user's words (German): what failed ("Die Tabelle kunden.dbf kann nicht geöffnet
// werden.") and, where the system gave a reason that has German words, the reason ("Die Datei ist
// nicht vorhanden."; empty when none is known).
Text errorSentence(const Error& e);
Text errorReason(const Error& e);
// Both, for a message of the program's own: "Die Tabelle kbtext.dbf kann nicht geschrieben werden.
// Der Datenträger ist voll."
Text errorText(const Error& e);
// Why, after a sentence of the program's own that says what failed ("... konnte nicht gespeichert
// werden: <why>"): the reason, or the error's sentence where no reason is known (a refusal says
// its why there: "Die Datei x ist ein Programm ...").
Text errorWhy(const Error& e);

// What "Beenden" does: the database layer commits and closes every work area here; then the
// program exits with the code. Tests replace it to observe the order.
using ShutdownFn = std::function<void(int exitCode)>;
void setShutdown(ShutdownFn fn);
// Steps that run before the exit, in the order added (commit and close the work areas, ...).
void addShutdownStep(std::function<void()> step);

// A table opened whose length does not hold its header's records (rt::db::DamagedTableHandler):
// logged once, and where the open could take it as it stands and a box can be shown, the user is
// asked (true: take it so); otherwise shown once as an error, and nobody was asked (nullopt).
std::optional<bool> askAboutDamagedTable(const Error& e, bool writable);
// While a step waits for an index build over the table on another workstation: "Nochmal
// versuchen" waits on, "Abbrechen" gives the step up (refused once in that step, not asked again).
bool askIndexBuildWait(const std::string& table);
// An index found damaged (damage: Corruption naming it, the clause as its argument) or no index at
// all (set aside as aside) before it is built anew from its table: logged and shown once.
void tellIndexRebuilt(const Error& damage, const std::string& table, const std::string& aside);
// The same for an index another workstation keeps from being built anew (it holds its table): this
// program searches without it and only reads the table until it is opened again.
void tellIndexKept(const Error& damage, const std::string& table);
// The index file index of table could neither be opened nor made at the table's open (why: what
// stood in the way); this program searches by a private copy and only reads the table (see
// rt::db::WorkArea::orderPrivately).
void tellIndexNotBuilt(const Error& why, const std::string& index, const std::string& table);
// A table or its memo file found changed under the running program by another one (cut, emptied,
// grown, replaced): the damage told once per table, naming the file and the record read, and that
// the table is only read until the next start.
void tellTableChanged(const Error& damage);
// A search found record recno by its key, but its table, told damaged before, cannot give it.
void tellRecordUnreadable(const Error& damage, std::uint32_t recno);
// A pick list's rows passed over records its index names that its table, told damaged before,
// cannot give: the list is incomplete. Said once by the list.
// These three are one word in the user's step: the step that found a table changed, or a search in
// it that could not show its record, is told nothing more of that table (logged only).
void tellListIncomplete(const Error& damage);
// Plugs reportError into the language layer's error handler (and askAboutDamagedTable into the
// database layer's).
void installErrorHandler();
// Registers the GUI runtime's functions (AppEvent, PostAppEvent, SetAppFocus, ConfirmBox, ...) and
// classes (XbpDialog, XbpSle, ...) with the language layer, and installs the error handler.
void installLanguage();

}  // namespace rt::ui
