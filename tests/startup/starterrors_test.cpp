// Faults of the start through the real error handler: each goes to the log and the error dialog
// once, and the run then ends in order (every work area closed, exit code 1) or, where the program
// can do without the table, goes on. Keys typed during the start are dropped.
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "rt/sys/errorlog.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

using namespace svtest;

namespace {

// A settings table of the data directory that lacks one required field.
void settingsWithout(const fs::path& data, const std::string& missing) {
  // Built from the program's own description of the settings table, so the new table differs from
  // a good one in just the one field. The name is compared exactly: "f10" must be spelled as the
  // description spells it, or nothing is left out.
  std::vector<rt::db::FieldDesc> fields;
  for (const auto& f : sv::startup::settingsTable().fields)
    if (f.name != missing) fields.push_back({f.name, f.type, f.len, f.dec, 0});
  const std::string file = (data / "mwstdat.dbf").string();
  rt::db::createTable(file, rt::db::Layout(fields));
  // The table is filled in work area 40 and closed below, before the test calls runProgram; an
  // area still open here could show up in anyAreaOpen afterwards.
  rt::db::AreaGuard g(40);
  rt::db::useArea(false, "", file, {}, false);
  rt::db::WorkArea& w = rt::db::areas().current();
  w.append();
  const std::map<std::string, Value> values = {{"system", Value("1")}, {"f08", Value("00000")},
                                               {"f09", Value("W1111")}, {"f10", Value("LPTA")},
                                               {"f11", Value("HP")},    {"dmeu", Value("E")}};
  // The field left out has no position, so its value is skipped: without f10, "LPTA" goes nowhere
  // and the other five values are written.
  for (const auto& [name, v] : values)
    if (w.fieldPos(name) > 0) w.fieldPut(w.fieldPos(name), v);
  w.close();
}

// Runs the program's start with the real error handler but scripted answers to its boxes. The
// tests also call TearDown and SetUp themselves to start afresh between runs, so both must work
// repeatedly within one test.
class StartErrors : public StartupFixture {
 protected:
  void SetUp() override {
    StartupFixture::SetUp();
    rt::ui::ensureApplication();
    rt::ui::clearAppEvents();
    boxes = std::make_shared<rt::ui::ScriptedBoxes>();
    rt::ui::setBoxService(boxes);
    rt::ui::installErrorHandler();
    caseWindows = 0;
    // Counts how often the start gets as far as the case window. A test with a probe of its own
    // must set it after SetUp, which puts this one back.
    probe = [this] { ++caseWindows; };
  }
  void TearDown() override {
    rt::lang::setErrorHandler({});
    rt::ui::setBoxService(nullptr);
    rt::ui::clearAppEvents();
    StartupFixture::TearDown();
  }

  // A log that does not exist reads as empty text, so a run without faults counts 0 entries.
  std::string log() {
    std::ifstream in(rt::sys::errorLogPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int logEntries() {
    const std::string t = log();
    int n = 0;
    // The blank closes the mark, so a longer run of equal signs still counts once: in "====== "
    // only the last four signs and the blank match.
    for (std::size_t p = t.find("==== "); p != std::string::npos; p = t.find("==== ", p + 1)) ++n;
    return n;
  }
  static bool anyAreaOpen() {
    for (int n = 1; n <= rt::db::WorkAreas::kMaxArea; ++n)
      if (rt::db::WorkArea* a = rt::db::areas().find(n); a && a->used()) return true;
    return false;
  }
  fs::path data() const { return dir / "daten"; }

  std::shared_ptr<rt::ui::ScriptedBoxes> boxes;
  int caseWindows = 0;
};

// Six faults, each answered once with Abbrechen and once with Beenden, make twelve starts. Both
// answers must lead to exit code 1, since none of these tables can be done without.
TEST_F(StartErrors, EachFaultIsReportedOnceAndEndsTheStartInOrder) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& start, const fs::path& data)> breakIt;
    const char* said;      // the dialog's text
    const char* logged;    // a line of the log entry
  } cases[] = {
      {"settings of the start directory missing", [](const fs::path& start, const fs::path&) { fs::remove(start / "mwstdat.dbf"); },
       "Die Tabelle mwstdat.dbf kann nicht geöffnet werden.\nDie Datei ist nicht vorhanden.",
       "Error BASE/21: cannot open table: No such file or directory"},
      {"settings of the data directory missing", [](const fs::path&, const fs::path& data) { fs::remove(data / "mwstdat.dbf"); },
       "Die Tabelle mwstdat.dbf kann nicht geöffnet werden.\nDie Datei ist nicht vorhanden.",
       "daten/mwstdat.dbf"},
      {"a business table missing", [](const fs::path&, const fs::path& data) { fs::remove(data / "vv.dbf"); },
       "Die Tabelle vv.dbf kann nicht geöffnet werden.\nDie Datei ist nicht vorhanden.", "daten/vv.dbf"},
      // Damaged inside its field descriptors (a text in its place is asked about instead).
      {"a damaged table", [](const fs::path&, const fs::path& data) {
         std::fstream f(data / "best.dbf", std::ios::in | std::ios::out | std::ios::binary);
         // In the dBASE format the file header takes 32 bytes and a field descriptor holds its
         // type at byte 11, so byte 43 is the first field's type. Opening for reading and writing
         // keeps the rest of the file as it was.
         f.seekp(32 + 11);
         f.put('X');
       },
       "Die Tabelle best.dbf ist beschädigt.", "Error BASE/32: damaged table"},
      {"a required settings field missing", [](const fs::path&, const fs::path& data) { settingsWithout(data, "f10"); },
       "Das Feld F10 fehlt in der Tabelle mwstdat.dbf.", "Message: Das Feld F10 fehlt"},
      {"an index that cannot be built", [](const fs::path&, const fs::path& data) {
         // The table is there and can be read, but has only BEZ. The start therefore gets past
         // opening it and fails on the index key, where art_lei is then looked for as a variable.
         fs::remove(data / "art.dbf");
         rt::db::createTable((data / "art.dbf").string(), rt::db::Layout({{"BEZ", 'C', 10, 0}}));
       },
       "Die Indexdatei xart_lei.ntx kann nicht erstellt werden.",
       "index cannot be built: Variable does not exist: art_lei"},
  };
  for (const auto& c : cases) {
    for (const int answer : {rt::ui::mb::ErrCancel, rt::ui::mb::ErrQuit}) {
      SCOPED_TRACE(std::string(c.what) + (answer == rt::ui::mb::ErrQuit ? ", Beenden" : ", Abbrechen"));
      // The framework has already called SetUp once, so this TearDown ends that round, and the
      // last SetUp is ended by the framework. Each run thus gets new boxes and a zero count, and
      // the damage of the case before must not reach it.
      TearDown();
      SetUp();
      c.breakIt(dir, data());
      boxes->answer(answer);
      EXPECT_EQ(sv::startup::runProgram(), 1);
      // Stops the test here if no box came up, because the next lines read asked[0].
      ASSERT_EQ(boxes->asked.size(), 1u);
      EXPECT_EQ(boxes->asked[0].kind, rt::ui::BoxRequest::Error);
      if (*c.said) {
        EXPECT_EQ(boxes->asked[0].text.toUtf8(), c.said);
      }
      EXPECT_EQ(logEntries(), 1) << log();
      EXPECT_NE(log().find(c.logged), std::string::npos) << log();
      EXPECT_EQ(caseWindows, 0);
      EXPECT_FALSE(anyAreaOpen());
    }
  }
}

// The help tips are the one table the program can start without.
TEST_F(StartErrors, WithoutTheHelpTipsTheStartGoesOnAfterAbbrechen) {
  // The same fault is run twice: Abbrechen goes on to the case window and ends with 0, Beenden
  // ends the start with 1 before it.
  fs::remove(data() / "hilfetip.dbf");
  boxes->answer(rt::ui::mb::ErrCancel);
  EXPECT_EQ(sv::startup::runProgram(), 0);
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Die Tabelle HilfeTip.dbf kann nicht geöffnet werden.\nDie Datei ist nicht vorhanden.");
  EXPECT_EQ(caseWindows, 1);
  EXPECT_EQ(probeAreas.size(), 6u);  // the standard areas, nothing left of the tips
  EXPECT_EQ(logEntries(), 1);
  EXPECT_FALSE(anyAreaOpen());

  TearDown();
  SetUp();
  fs::remove(data() / "hilfetip.dbf");
  boxes->answer(rt::ui::mb::ErrQuit);
  EXPECT_EQ(sv::startup::runProgram(), 1);
  EXPECT_EQ(caseWindows, 0);
  EXPECT_FALSE(anyAreaOpen());
}

// Whatever escapes the case window's loop, a runtime error or any other exception, is reported
// once; the program then ends with every area closed. A normal end answers 0.
TEST_F(StartErrors, WhatEscapesTheCaseWindowEndsTheProgramInOrder) {
  struct Case {
    const char* what;
    std::function<void()> caseWindow;
    int code;
    // Null where no dialog is expected; the number of boxes and of log entries checked below
    // follows from it.
    const char* said;
  } cases[] = {
      {"normal end", [] {}, 0, nullptr},
      {"Yes in the exit question", [] { rt::sys::quit(0); }, 0, nullptr},
      {"runtime error", [] { throw rt::Error(rt::ErrorCode::Workarea, "no table in use in work area 4", "DbSkip"); },
       1, "Im Arbeitsbereich ist keine Tabelle geöffnet."},
      {"other exception", [] { throw std::out_of_range("vector::at"); }, 1,
       "Im Programm ist ein Fehler aufgetreten."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    bool areasOpenInside = false;
    probe = [&] {
      // Noted before the case acts, since that may throw. Without it the check for closed areas
      // after the run would also pass if none had ever been opened.
      areasOpenInside = anyAreaOpen();
      c.caseWindow();
    };
    if (c.said) boxes->answer(rt::ui::mb::ErrCancel);
    EXPECT_EQ(sv::startup::runProgram(), c.code);
    EXPECT_TRUE(areasOpenInside);
    EXPECT_FALSE(anyAreaOpen());
    EXPECT_EQ(boxes->asked.size(), c.said ? 1u : 0u);
    if (c.said) {
      EXPECT_EQ(boxes->asked[0].text.toUtf8(), c.said);
    }
    EXPECT_EQ(logEntries(), c.said ? 1 : 0);
  }
}

TEST_F(StartErrors, KeysTypedDuringTheStartAreDroppedOtherEventsStay) {
  rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value('x'));
  rt::ui::postAppEvent(rt::ui::ev::User, Value(1));
  // A key on each side of the User event: dropping only the keys at the head of the queue would
  // leave this one, and emptying the whole queue would lose the User event.
  rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Enter));
  std::vector<int> queued;
  // Empties the queue from inside the case window, so it sees exactly what the start left: one
  // User event out of three.
  probe = [&] {
    while (rt::ui::pendingAppEvents() > 0) queued.push_back(rt::ui::appEvent().event);
  };
  EXPECT_EQ(sv::startup::runProgram(), 0);
  EXPECT_EQ(queued, std::vector<int>{rt::ui::ev::User});
}

}  // namespace
