#pragma once
// Opening tables and changing records in a data directory that several workstations share.
// An open, lock or append that another workstation refuses is tried again quietly; held longer,
// the user is told which table or record is held and chooses another try or Abbrechen, which
// leaves the step: nothing more of it is written, the window and its typing stay (the step ends
// with an error that counts as reported). Only in the start (while a QuietWait lives, before any
// window) the question is Yes/No and No ends the program, as it says. Every function acts on the
// calling thread's selected work area, sets the public upfehl to 0 where it says so, and is
// reachable from program texts by its name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "rt/value/value.h"

namespace sv::startup {

// DBaufmachen(dat, ind, schalt): opens dat in the selected work area (alias: its base name),
// exclusively when schalt begins with "E", else as the exclusive setting says; ind (a file name
// or NIL) becomes the only and controlling order. A failure other than a share conflict (missing
// file, alias in use, damaged file) goes to the runtime's error handler and is not retried.
// Held elsewhere: waited for quietly (kOtherDeskHold shared, a few seconds alone), then asked;
// Abbrechen leaves the step.
int DBaufmachen(const rt::Value& dat, const rt::Value& ind, const rt::Value& schalt);
// The same open for a window that can do without the table: Abbrechen opens nothing and answers
// false, so the caller goes back to where the user was. True: the table is open.
bool DBaufmachenOderZurueck(const rt::Value& dat, const rt::Value& ind, const rt::Value& schalt);
// As DBaufmachenOderZurueck, the question saying what Abbrechen leaves undone (cancel).
bool DBaufmachenOderLassen(const rt::Value& dat, const rt::Value& ind, const rt::Value& schalt, const rt::Text& cancel);
// How long another workstation may hold a shared table alone (its indexes rebuilt, the table
// packed at its start) before this one gives up waiting for it: under load it can take seconds.
inline constexpr double kOtherDeskHold = 20;
// How long a record or the end of a table that another workstation writes is waited for quietly
// before the user is asked: its writes hold them for a moment only.
inline constexpr double kRecordHold = 5;
// The shared open of a table that another workstation may hold alone for a moment: waited for
// quietly up to kOtherDeskHold, never asked about. False when it is still held then (or failed
// otherwise, as DBaufmachenOderZurueck): nothing is open and the caller says so in its own words.
bool DBaufmachenAbwarten(const rt::Value& dat, const rt::Value& ind);
// Whether the last DBaufmachenAbwarten that failed was refused by another workstation's hold (true)
// or failed for another reason, told already (a damaged or missing table).
bool lastOpenHeld();
// The open of a table that another workstation may hold for a while (alone, at its start), or
// that this one needs alone (schalt "E"): waited for quietly (up to kOtherDeskHold, a few seconds
// for an open alone, which another workstation's mere use refuses); still held then, the user is
// told which table is held and what was not done (notDone), and false: nothing is open and the
// caller goes back to its window. Never a question, never the program's end.
bool DBaufmachenOderSagen(const rt::Value& dat, const rt::Value& ind, const rt::Value& schalt, const rt::Text& notDone);
// The current record's lock, waited for quietly up to kOtherDeskHold; false when still held.
bool SatzsperrenAbwarten();
// Lives only while the program starts: an open, record lock or append that another workstation
// refuses is tried quietly for the given seconds before the start's question (another start packs
// tables for a moment, a program killed a moment ago still holds its locks).
class QuietWait {
 public:
  explicit QuietWait(double seconds);
  ~QuietWait();
  QuietWait(const QuietWait&) = delete;
  QuietWait& operator=(const QuietWait&) = delete;

 private:
  double before_;
};
int Satzsperren();     // locks the current record
int Satzappend();      // appends a blank record, current and locked
bool Satzentsperren(); // releases every lock of the work area
// Mark or unmark the current record deleted. The record lock is taken as Satzsperren takes it and
// kept afterwards.
int Satzdelete();
int Satzrecall();
// Locks the current record; held elsewhere, waited for quietly (kRecordHold), then the user,
// asked over oDlg1, chooses another try or Abbrechen, which leaves the step. Inside a save the
// refusal goes to the save at once. nRl not NIL: no attempt.
bool Satzsp(const rt::Value& oDlg1 = {}, const rt::Value& nRl = {});
// As Satzsp, for a caller that goes on without the lock: Abbrechen (the question says cancel)
// answers false. keepOthers: the area's other record locks stay (otherwise they go, as RLock()).
bool SatzspOderLassen(const rt::Value& oDlg1, const rt::Text& cancel, bool keepOthers = false);
// The question over a record another workstation holds, asked after its quiet wait (kRecordHold,
// then a second after each retry) over owner: "Datensatz gesperrt", naming the record and the
// table of tablePath, with Wiederholen and Abbrechen; cancel says what Abbrechen leaves undone.
// Answers whether to try again.
bool askHeldRecord(const rt::Value& owner, std::uint32_t recno, const std::string& tablePath, const rt::Text& cancel);
// Runs a save so that it never waits for a lock while it holds another (docs/db.md, the lock
// order): a record that another workstation holds ends the attempt with nothing written and every
// lock given back; the save waits for that record quietly (about half a second) and runs again.
// Held longer: the quiet wait and the question of every held record ("Datensatz gesperrt",
// Nochmal versuchen?); Abbrechen answers false with nothing stored, the window and its typing
// kept. Otherwise answers what the save answers.
bool RunSave(const rt::Value& oDlg1, const std::function<bool()>& save);
// The work that follows a committed save (its work table tidied, the rows of the window loaded
// again) cannot make the save a failure. An error there is logged and reported as what it is,
// "<stored> Danach <after>: <reason>" with OK, never as a save that failed; then shown, when given,
// brings the window to the stored state (an error of its own is reported as usual). Answers whether
// work went through.
bool AfterSave(const rt::Value& oDlg1, const char* stored, const char* after, const std::function<void()>& work,
               const std::function<void()>& shown = {});
// No visible record carries the key in that order (number or name); order and record as before.
bool IsIndexUnique(const rt::Value& nOrder, const rt::Value& xIndexValue);

// The timed attempts under the retry rule. wait in seconds; 0: until one succeeds.
bool Net_use(const rt::Value& file, bool exUse, double wait);
bool REC_LOCK(double wait);
bool ADD_REC(double wait);

// A whole settings record of that length was read from the settings table at path in this run.
bool settingsReadBefore(const std::string& path, std::size_t recordLength);

// Registers the functions above for program texts, and the message window ModalFen.
void registerTableAccess();

// Tests: sees every attempt ("open", "lock", "append") as it is made.
void setAttemptProbe(std::function<void(std::string_view)> probe);

}  // namespace sv::startup
