#include "startup/ombra_mainx.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/errorlog.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/installation.h"
#include "startup/modalfen.h"

namespace sv::startup {

using rt::Text;
using rt::Value;

namespace {

std::function<void(std::string_view)> gProbe;

void attempt(std::string_view what) {
  if (gProbe) gProbe(what);
}

rt::db::WorkArea& area() { return rt::db::areas().current(); }

// upfehl and vara are declared at start; a call before that still finds them.
void setPublic(std::string_view name, const Value& v) {
  if (!rt::lang::variableExists(name)) rt::lang::declarePublic(name, v);
  else rt::lang::setVariable(name, v);
}

std::string fileName(const Value& v, const char* op) {
  if (!v.isText() || v.text().empty())
    throw rt::Error(rt::ErrorCode::Argument, "file name expected", op, {v});
  return v.text().toUtf8();
}

enum class Opened { Yes, Refused, Failed };

// The attempts of Net_use. Failed: the open failed for another reason than a share conflict and
// the error handler chose to go on without the table.
Opened openAttempts(const Value& file, bool exUse, double wait, double step = 1.0) {
  const bool forever = wait == 0;
  while (forever || wait > 0) {
    attempt("open");
    bool ok = false;
    try {
      ok = rt::db::useArea(false, {}, fileName(file, "DBaufmachen"), {},
                           exUse ? std::optional<bool>(false) : std::nullopt);
    } catch (rt::Error& e) {
      if (rt::lang::handleError(e)) return Opened::Failed;
      throw;
    }
    if (ok && !rt::db::areas().netErr) return Opened::Yes;
    rt::ui::pauseKeepingInput(step);
    wait -= step;
  }
  return Opened::Refused;
}

// Lock and append: one attempt at once, then attempt and wait 0.5 s by turns.
template <class Try>
bool pairedAttempts(double wait, Try tryOnce) {
  if (tryOnce()) return true;
  const bool forever = wait == 0;
  while (forever || wait > 0) {
    if (tryOnce()) return true;
    rt::ui::pauseKeepingInput(0.5);
    wait -= 0.5;
  }
  return false;
}

bool lockOnce() {
  attempt("lock");
  return area().rlock();
}

// For a writer that holds other records of the area for its own reasons.
bool lockKeepingOthers() {
  attempt("lock");
  return area().rlock(std::nullopt, true);
}

bool appendOnce() {
  attempt("append");
  return area().append() && !rt::db::areas().netErr;
}

// No to the start's question: the program ends in order. Every work area is committed and closed
// here, so that header counts and index pages are on disk whatever the exit procedures do; nothing
// else is saved (nothing has been typed yet).
[[noreturn]] void endProgram() {
  auto& all = rt::db::areas();
  for (int n = 1; n <= rt::db::WorkAreas::kMaxArea; ++n) {
    rt::db::WorkArea* a = all.find(n);
    if (!a || !a->used()) continue;
    try {
      a->close();  // commits first
    } catch (...) {
      // A table that cannot be written keeps the others from nothing: they are closed too.
    }
  }
  rt::sys::quit(0);
}

double gQuietWait = 0;

// Only the start runs under a QuietWait: before a window is shown nothing typed can be lost, so
// there No may end the program.
bool starting() { return gQuietWait > 0; }

const char* const kStartAsk = "Nochmal versuchen? Nein beendet das Programm; eingegeben wurde noch nichts.";
const char* const kAskAgain = "Nochmal versuchen? Abbrechen: ";
const char* const kLeftStep = "dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben.";
const std::string kStepLeft = std::string(kAskAgain) + kLeftStep;

bool startGoesOn(const Text& question, const Text& title = Text("Datensatz ist schon gesperrt")) {
  return rt::ui::confirmBox(rt::ui::appWindow(), question, title, rt::ui::mb::YesNo, rt::ui::mb::IconQuestion) ==
         rt::ui::mb::AnsYes;
}

// Outside the start: the user chooses between another try and leaving the step.
bool triesAgain(const Text& text, const char* title, const Value& owner = {}) {
  const rt::ui::WindowPtr w = owner.as<rt::ui::Window>();
  return rt::ui::confirmBox(w ? w : rt::ui::appWindow(), text, Text::fromUtf8(title), rt::ui::mb::RetryCancel,
                            rt::ui::mb::IconQuestion) == rt::ui::mb::AnsRetry;
}

// The user has left the step in the question: this error only carries that outwards, past the
// callers' further writes, to the window's event loop, which shows nothing more.
[[noreturn]] void leaveStep(const char* op, const std::string& what) {
  rt::Error e(rt::ErrorCode::Share, "step left by the user: " + what + " is held at another workstation", op, {});
  e.handled = true;
  e.reported = true;
  throw e;
}

std::string dbfName(std::string name) {
  name = name.substr(name.find_last_of("/\\") + 1);
  if (!name.ends_with(".dbf")) name += ".dbf";
  return name;
}

std::string tableOf(const Value& dat) { return dbfName(rt::lower(rt::allTrim(dat.isText() ? dat.text() : Text())).bytes()); }

std::string currentTable() {
  return area().used() ? dbfName(rt::lower(Text::fromUtf8(area().table().path())).bytes()) : std::string("?");
}

Text heldRecordText(std::uint32_t recno, const std::string& table) {
  return Text::fromUtf8("Datensatz " + std::to_string(recno) + " der Tabelle " + table +
                        " ist an einem anderen Arbeitsplatz gesperrt.\n");
}

Text heldRecordText(std::uint32_t recno) { return heldRecordText(recno, currentTable()); }

// One try every 0.1 s for the given seconds.
template <class Try>
bool triedFor(double seconds, Try tryOnce) {
  const int waits = static_cast<int>(seconds * 10 + 0.5);
  for (int i = 0;; ++i) {
    if (tryOnce()) return true;
    if (i >= waits) return false;
    rt::ui::pauseKeepingInput(0.1);
  }
}

// The quiet part of a retried open, lock or append in the start: one try every 0.1 s while
// QuietWait lives.
template <class Try>
bool quietly(Try tryOnce) {
  for (double left = gQuietWait; left > 0; left -= 0.1) {
    if (tryOnce()) return true;
    rt::ui::pauseKeepingInput(0.1);
  }
  return false;
}

// A lock or append held elsewhere. In the start: quietly, then the start's question. Afterwards:
// quietly for kRecordHold, then the user chooses another try (a second quietly) or leaves the step.
int retried(bool (*once)(), bool (*pass)(), const char* op) {
  setPublic("upfehl", Value(0));
  if (starting()) {
    if (quietly(once)) return 0;
    while (!pass())
      if (!startGoesOn(heldRecordText(area().recNo()) + Text::fromUtf8(kStartAsk))) endProgram();
    return 0;
  }
  for (double wait = kRecordHold;; wait = 1) {
    if (triedFor(wait, once)) return 0;
    const bool append = std::string_view(op) == "Satzappend";
    const Text what = append ? Text::fromUtf8("Die Tabelle " + currentTable() +
                                              " nimmt gerade keinen neuen Datensatz an: ein anderer Arbeitsplatz "
                                              "fügt dort an.\n")
                             : heldRecordText(area().recNo());
    if (!triesAgain(what + Text::fromUtf8(kStepLeft), append ? "Tabelle in Gebrauch" : "Datensatz gesperrt"))
      leaveStep(op, append ? currentTable() : "record " + std::to_string(area().recNo()) + " of " + currentTable());
  }
}

bool lockPass() { return REC_LOCK(0.5); }
bool appendPass() { return ADD_REC(0.5); }

double number(const Value& v) { return v.isNumber() ? v.num() : 0.0; }

}  // namespace

void setAttemptProbe(std::function<void(std::string_view)> probe) { gProbe = std::move(probe); }

bool Net_use(const Value& file, bool exUse, double wait) { return openAttempts(file, exUse, wait) == Opened::Yes; }

bool REC_LOCK(double wait) { return pairedAttempts(wait, lockOnce); }

bool ADD_REC(double wait) { return pairedAttempts(wait, appendOnce); }

namespace {
struct Question {
  Text text;
  Text title = Text("Datensatz ist schon gesperrt");
  bool waitAgain = false;  // Yes waits quietly as long as before the question
};

// The operation the settings name; unknown before they are read.
std::optional<bool> networkOperation() {
  const Value lon = rt::lang::variableOrNil("cLon");
  if (!lon.isText()) return std::nullopt;
  return rt::allTrim(lon.text()).bytes().starts_with("N");
}

bool isSettings(const Value& dat);

// The start's question says who keeps the table: the settings are held only by an open settings
// editor (ask the workstation that has it open); a start in local operation is kept off by another
// program on these data; a start in network operation by another workstation that has held the
// table alone for longer than the quiet wait (an index rebuild), so Yes waits that long again.
Question startQuestion(const Value& dat) {
  const std::string name = tableOf(dat);
  if (isSettings(dat))
    return {Text::fromUtf8(std::string("Die Einstellungen sind an einem anderen Arbeitsplatz geöffnet (Formulare, "
                                       "Parameter).\nBitte dort das Fenster schließen lassen.\n") +
                           kStartAsk)};
  const std::optional<bool> network = networkOperation();
  if (network == false)
    return {Text::fromUtf8(std::string("Das Programm läuft schon (an diesem oder einem anderen Platz): im "
                                       "Einzelplatzbetrieb arbeitet nur ein Programm mit den Daten.\n") +
                           kStartAsk)};
  if (network == true)
    return {Text::fromUtf8("Die Tabelle " + name +
                           " ist an einem anderen Arbeitsplatz gesperrt (dort werden vielleicht ihre "
                           "Indexe neu aufgebaut).\n" + kStartAsk),
            Text("Tabelle gesperrt"), true};
  return {Text::fromUtf8("Die Tabelle " + name + " ist an einem anderen Arbeitsplatz gesperrt.\n" + kStartAsk)};
}

// Outside the start: which table is held and what Abbrechen does.
Text heldTableText(const Value& dat, bool exclusive, const Text& cancel) {
  if (isSettings(dat))
    return Text::fromUtf8("Die Einstellungen sind an einem anderen Arbeitsplatz geöffnet (Formulare, Parameter).\n"
                          "Bitte dort das Fenster schließen lassen.\n") +
           cancel;
  return Text::fromUtf8("Die Tabelle " + tableOf(dat) +
                        (exclusive ? " ist an einem anderen Arbeitsplatz geöffnet.\n"
                                   : " ist an einem anderen Arbeitsplatz gesperrt.\n")) +
         cancel;
}

bool finishOpen(const Value& dat, const Value& ind);

// An open that another workstation refuses. In the start: quietly, then the start's question,
// whose No ends the program (noEnds) or answers false. Afterwards: quietly (for an open alone,
// which another workstation's mere use refuses, a few seconds), then the user chooses another
// try or Abbrechen: with cancel given, false (the caller goes back and says nothing more);
// without, the step is left.
bool openRetried(const Value& dat, const Value& ind, const Value& schalt, bool noEnds, const Text* cancel = nullptr) {
  const bool exclusive = schalt.isText() && schalt.text().view().starts_with("E");
  setPublic("vara", Value(exclusive));
  setPublic("upfehl", Value(0));
  if (starting()) {
    // Another start may be packing the table for a moment: waited out quietly before the question.
    const Opened first = openAttempts(dat, exclusive, gQuietWait, 0.1);
    if (first == Opened::Failed) return false;
    if (first == Opened::Yes) return finishOpen(dat, ind);
    for (bool asked = false;; asked = true) {
      const Question q = startQuestion(dat);
      const Opened r = asked && q.waitAgain ? openAttempts(dat, exclusive, gQuietWait, 0.1) : openAttempts(dat, exclusive, 0.5);
      if (r == Opened::Failed) return false;
      if (r == Opened::Yes) break;
      if (!startGoesOn(q.text, q.title)) {
        if (noEnds) endProgram();
        return false;
      }
    }
    return finishOpen(dat, ind);
  }
  for (double wait = exclusive ? 3.0 : kOtherDeskHold;; wait = 1) {
    const Opened r = openAttempts(dat, exclusive, wait, 0.1);
    if (r == Opened::Failed) return false;
    if (r == Opened::Yes) return finishOpen(dat, ind);
    const Text text = heldTableText(dat, exclusive, cancel ? *cancel : Text::fromUtf8(kStepLeft));
    if (!triesAgain(text, "Tabelle in Gebrauch")) {
      if (!cancel) leaveStep("DBaufmachen", tableOf(dat));
      return false;
    }
  }
}

bool isSettings(const Value& dat) {
  const std::string table = rt::lower(rt::allTrim(dat.isText() ? dat.text() : Text())).bytes();
  const std::string name = table.substr(table.find_last_of("/\\") + 1);
  return name == "mwstdat" || name == "mwstdat.dbf";
}

// The settings record each settings table last gave this process, by path.
std::map<std::string, std::string>& settingsRead() {
  static std::map<std::string, std::string> read;
  return read;
}

// The settings are one record nothing goes on without. One found without it was asked about at
// its open (the table layer knows it needs the installation's record): Ja wrote that record, Nein
// left the table damaged. Left damaged with that record cut, it is read as far as the file holds
// it; with no record at all, the record read before in this process (the table emptied while the
// program ran), else the installation's is read in its place, and writes stay refused. Nothing here
// writes the record in: that is the user's word alone.
void settingsRecordNeeded() {
  rt::db::WorkArea& a = area();
  rt::db::Table& t = a.table();
  if (a.lastRec() != 0) {
    std::string rec;
    if (!t.refusal() && t.read(1, rec)) settingsRead()[t.path()] = rec;
    return;
  }
  if (!t.refusal()) return;
  const auto before = settingsRead().find(t.path());
  const bool known =
      before != settingsRead().end() && before->second.size() == static_cast<std::size_t>(t.layout().recordLength());
  if (t.readCutRecord() || t.readInPlaceOfNone(known ? before->second : defaultSettingsRecord(t.layout()))) a.goTop();
}

}  // namespace

bool settingsReadBefore(const std::string& path, std::size_t recordLength) {
  const auto before = settingsRead().find(path);
  return before != settingsRead().end() && before->second.size() == recordLength;
}

namespace {
bool finishOpen(const Value& dat, const Value& ind) {
  if (area().used() && isSettings(dat)) settingsRecordNeeded();
  if (!ind.isNil()) {
    try {
      rt::db::WorkArea& a = area();
      a.ordListClear();
      a.ordListAdd(rt::db::indexPath(fileName(ind, "DBaufmachen"), a.engine()));
    } catch (rt::Error& e) {
      if (!rt::lang::handleError(e)) throw;
    }
  }
  return area().used();
}
}  // namespace

QuietWait::QuietWait(double seconds) : before_(gQuietWait) { gQuietWait = seconds; }
QuietWait::~QuietWait() { gQuietWait = before_; }

int DBaufmachen(const Value& dat, const Value& ind, const Value& schalt) {
  openRetried(dat, ind, schalt, true);
  return 0;
}

bool DBaufmachenOderZurueck(const Value& dat, const Value& ind, const Value& schalt) {
  const Text back = Text::fromUtf8("Nochmal versuchen? Abbrechen: es wird nichts geöffnet, zurück zum Fenster.");
  return openRetried(dat, ind, schalt, false, &back);
}

bool DBaufmachenOderLassen(const Value& dat, const Value& ind, const Value& schalt, const Text& cancel) {
  const Text ask = Text::fromUtf8(kAskAgain) + cancel;
  return openRetried(dat, ind, schalt, false, &ask);
}

namespace {
bool gLastOpenHeld = false;
}  // namespace

bool lastOpenHeld() { return gLastOpenHeld; }

bool DBaufmachenAbwarten(const Value& dat, const Value& ind) {
  setPublic("vara", Value(false));
  setPublic("upfehl", Value(0));
  const Opened r = openAttempts(dat, false, std::max(gQuietWait, kOtherDeskHold), 0.1);
  gLastOpenHeld = r == Opened::Refused;
  return r == Opened::Yes && finishOpen(dat, ind);
}

bool DBaufmachenOderSagen(const Value& dat, const Value& ind, const Value& schalt, const Text& notDone) {
  const bool exclusive = schalt.isText() && schalt.text().view().starts_with("E");
  setPublic("vara", Value(exclusive));
  setPublic("upfehl", Value(0));
  const Opened r = openAttempts(dat, exclusive, std::max(gQuietWait, exclusive ? 3.0 : kOtherDeskHold), 0.1);
  gLastOpenHeld = r == Opened::Refused;
  if (r == Opened::Yes) return finishOpen(dat, ind);
  if (r == Opened::Failed) return false;
  std::string name = rt::lower(rt::allTrim(dat.isText() ? dat.text() : Text())).bytes();
  name = name.substr(name.find_last_of("/\\") + 1);
  if (!name.ends_with(".dbf")) name += ".dbf";
  const std::string held = exclusive ? " ist an einem anderen Arbeitsplatz geöffnet." : " ist an einem anderen Arbeitsplatz gesperrt.";
  rt::ui::msgBox(Text::fromUtf8("Die Tabelle " + name + held + "\n") + notDone, Text("Tabelle in Gebrauch"));
  return false;
}

bool SatzsperrenAbwarten() {
  setPublic("upfehl", Value(0));
  for (double left = std::max(gQuietWait, kOtherDeskHold); left > 0; left -= 0.1) {
    if (lockOnce()) return true;
    rt::ui::pauseKeepingInput(0.1);
  }
  return false;
}

namespace {
// Inside a save nothing is waited for while the save holds locks: a record held elsewhere goes to
// the save at once, whether its unit covers the table or not (a covered one throws from the lock
// itself), and the save gives back everything and waits holding nothing. Two desks whose saves
// want each other's records therefore never hold each other up. Outside a save: false, untried.
bool lockedInSave() {
  if (!rt::db::GiveBack::active()) return false;
  if (lockOnce()) return true;
  throw rt::db::LockConflict{area().number(), area().recNo()};
}
}  // namespace

int Satzsperren() { return lockedInSave() ? 0 : retried(lockOnce, lockPass, "Satzsperren"); }

int Satzappend() { return retried(appendOnce, appendPass, "Satzappend"); }

bool Satzentsperren() {
  area().unlock();
  return true;
}

// Never written without the lock: the callers test no result and rely on the mark.
int Satzdelete() {
  Satzsperren();
  area().deleteRecord();
  return 0;
}

int Satzrecall() {
  Satzsperren();
  area().recall();
  return 0;
}

bool askHeldRecord(const Value& owner, std::uint32_t recno, const std::string& tablePath, const Text& cancel) {
  return triesAgain(heldRecordText(recno, dbfName(rt::lower(Text::fromUtf8(tablePath)).bytes())) +
                        Text::fromUtf8(kAskAgain) + cancel,
                    "Datensatz gesperrt", owner);
}

bool SatzspOderLassen(const Value& oDlg1, const Text& cancel, bool keepOthers) {
  for (double wait = kRecordHold;; wait = 1) {
    if (triedFor(wait, keepOthers ? lockKeepingOthers : lockOnce)) return true;
    if (!askHeldRecord(oDlg1, area().recNo(), area().table().path(), cancel)) return false;
  }
}

bool Satzsp(const Value& oDlg1, const Value& nRl) {
  if (!nRl.isNil() || lockedInSave()) return true;
  if (!SatzspOderLassen(oDlg1, Text::fromUtf8(kLeftStep)))
    leaveStep("Satzsp", "record " + std::to_string(area().recNo()) + " of " + currentTable());
  return true;
}

namespace {

using LockSnapshot = std::vector<std::pair<int, std::vector<std::uint32_t>>>;

LockSnapshot locksHeld() {
  LockSnapshot held;
  for (int n = 1; n <= rt::db::WorkAreas::kMaxArea; ++n)
    if (rt::db::WorkArea* a = rt::db::areas().find(n); a && a->used()) held.emplace_back(n, a->lockList());
  return held;
}

// The record locks an abandoned attempt took outside its save unit go too (the unit gave back its
// own).
void giveBackSince(const LockSnapshot& before) {
  for (int n = 1; n <= rt::db::WorkAreas::kMaxArea; ++n) {
    rt::db::WorkArea* a = rt::db::areas().find(n);
    if (!a || !a->used()) continue;
    const std::vector<std::uint32_t>* kept = nullptr;
    for (const auto& [area, locks] : before)
      if (area == n) kept = &locks;
    for (std::uint32_t r : a->lockList())
      if (!kept || std::find(kept->begin(), kept->end(), r) == kept->end()) a->releaseUnwritten(r);
  }
}

bool recordFree(rt::db::Table& t, std::uint32_t recno) {
  if (!t.lockRecord(recno)) return false;
  t.unlockRecord(recno);
  return true;
}

// Polls the record until nobody holds it, for at most seconds.
bool waitUntilFree(rt::db::Table& t, std::uint32_t recno, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (recordFree(t, recno)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

bool RunSave(const Value& oDlg1, const std::function<bool()>& save) {
  // A save inside a save: the outer one gives back and waits.
  if (rt::db::GiveBack::active()) return save();
  static thread_local std::minstd_rand jitter(std::random_device{}());
  double quiet = kRecordHold;
  for (int round = 0;; ++round) {
    const LockSnapshot before = locksHeld();
    rt::db::LockConflict conflict;
    try {
      rt::db::GiveBack giveBack;
      return save();
    } catch (const rt::db::LockConflict& c) {
      conflict = c;
    }
    giveBackSince(before);
    rt::db::WorkArea* a = rt::db::areas().find(conflict.area);
    if (!a || !a->used()) return false;
    // Two saves that met each other both gave back; a different pause lets one go first.
    const double pause = 0.5 + std::uniform_int_distribution<int>(0, 100)(jitter) / 1000.0;
    if (waitUntilFree(a->table(), conflict.recno, pause)) {
      const int cap = 10 + 10 * std::min(round, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, cap)(jitter)));
      continue;
    }
    // Held longer than two saves crossing: the shared wait and question of a held record.
    if (triedFor(quiet, [&] { return recordFree(a->table(), conflict.recno); })) continue;
    quiet = 1;
    if (!askHeldRecord(oDlg1, conflict.recno, a->table().path(), Text::fromUtf8(kLeftStep))) return false;
  }
}

bool AfterSave(const Value& oDlg1, const char* stored, const char* after, const std::function<void()>& work,
               const std::function<void()>& shown) {
  try {
    work();
    return true;
  } catch (const rt::Error& e) {
    const Text text =
        Text::fromUtf8(stored) + Text(" Danach ") + Text::fromUtf8(after) + Text(": ") + rt::ui::errorWhy(e);
    rt::sys::ErrorReport log = rt::sys::reportOf(e);
    log.message = text.toUtf8();
    rt::sys::writeErrorLog(log);
    const rt::ui::WindowPtr owner = oDlg1.as<rt::ui::Window>();
    rt::ui::confirmBox(owner ? owner : rt::ui::appWindow(), text, Text("Gespeichert"), rt::ui::mb::Ok,
                       rt::ui::mb::IconWarning);
  }
  if (shown) shown();
  return false;
}

bool IsIndexUnique(const Value& nOrder, const Value& xIndexValue) {
  rt::db::WorkArea& a = area();
  const int oldOrder = a.ordNumber();
  const std::uint32_t recno = a.recNo();
  if (nOrder.isText()) a.ordSetFocus(nOrder.text().view());
  else a.ordSetFocus(static_cast<int>(number(nOrder)));
  bool unique = true;
  try {
    unique = !a.seek(xIndexValue, false);
  } catch (...) {
    a.ordSetFocus(oldOrder);
    a.goTo(recno);
    throw;
  }
  a.ordSetFocus(oldOrder);
  a.goTo(recno);
  return unique;
}

void registerTableAccess() {
  using rt::Args;
  rt::lang::registerFunction("DBaufmachen", [](Args& a) { return Value(DBaufmachen(a[0], a[1], a[2])); });
  rt::lang::registerFunction("Satzsperren", [](Args&) { return Value(Satzsperren()); });
  rt::lang::registerFunction("Satzappend", [](Args&) { return Value(Satzappend()); });
  rt::lang::registerFunction("Satzentsperren", [](Args&) { return Value(Satzentsperren()); });
  rt::lang::registerFunction("Satzdelete", [](Args&) { return Value(Satzdelete()); });
  rt::lang::registerFunction("Satzrecall", [](Args&) { return Value(Satzrecall()); });
  rt::lang::registerFunction("Satzsp", [](Args& a) { return Value(Satzsp(a[0], a[1])); });
  rt::lang::registerFunction("SatzspOderLassen", [](Args& a) {
    return Value(SatzspOderLassen(a[0], a[1].isText() ? a[1].text() : Text::fromUtf8(kLeftStep),
                                  a[2].isLogical() && a[2].logical()));
  });
  rt::lang::registerFunction("IsIndexUnique", [](Args& a) { return Value(IsIndexUnique(a[0], a[1])); });
  rt::lang::registerFunction("Net_use",
                             [](Args& a) { return Value(Net_use(a[0], a[1].logical(), number(a[2]))); });
  rt::lang::registerFunction("REC_LOCK", [](Args& a) { return Value(REC_LOCK(number(a[0]))); });
  rt::lang::registerFunction("ADD_REC", [](Args& a) { return Value(ADD_REC(number(a[0]))); });
  registerModalFen();
}

}  // namespace sv::startup
