// Opening, locking and appending against another workstation (a forked process on the same data
// directory). The waits go to a clock that records them, the questions are answered from a script, and every attempt is seen, so one trace shows what the user would live through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "peer.h"
#include "rt/ui/boxes.h"
#include "startup/ombra_mainx.h"

namespace sv::startup {
namespace {

using rt::Text;
using rt::Value;
using rt::db::areas;

// Records every wait in the trace ("wait 1", "wait 0.5") and lets a test act during one.
class TraceClock final : public rt::sys::Clock {
 public:
  explicit TraceClock(std::vector<std::string>& trace) : trace_(trace) {}
  std::chrono::system_clock::time_point now() override { return {}; }
  std::chrono::steady_clock::time_point monotonic() override { return std::chrono::steady_clock::time_point(elapsed_); }
  void sleepFor(std::chrono::nanoseconds d) override {
    elapsed_ += d;
    char buf[32];
    std::snprintf(buf, sizeof buf, "wait %g", std::chrono::duration<double>(d).count());
    trace_.push_back(buf);
    ++waits;
    if (onWait) onWait(waits);
  }
  int waits = 0;
  std::function<void(int)> onWait;

 private:
  std::vector<std::string>& trace_;
  std::chrono::nanoseconds elapsed_{0};
};

class TracedBoxes final : public rt::ui::ScriptedBoxes {
 public:
  explicit TracedBoxes(std::vector<std::string>& trace) : trace_(trace) {}
  int ask(const rt::ui::BoxRequest& r) override {
    trace_.push_back("ask");
    if (onAsk) onAsk();
    return ScriptedBoxes::ask(r);
  }
  std::function<void()> onAsk;

 private:
  std::vector<std::string>& trace_;
};

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/svaccXXXXXX";
    dir_ = ::mkdtemp(tmpl);
    rt::sys::resetSettings();
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir_ + "/")));
    rt::sys::set(rt::sys::Setting::Deleted, Value(true));
    rt::db::resetEngines();
    makeTable("t", 20);
    makeTable("u", 3);
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));  // network operation
    registerTableAccess();
    clock_ = std::make_shared<TraceClock>(trace_);
    rt::sys::setClock(clock_);
    boxes_ = std::make_shared<TracedBoxes>(trace_);
    rt::ui::setBoxService(boxes_);
    setAttemptProbe([this](std::string_view what) { trace_.emplace_back(what); });
    rt::lang::setErrorHandler({});
  }
  void TearDown() override {
    setAttemptProbe({});
    rt::sys::setClock(nullptr);
    rt::ui::setBoxService(nullptr);
    rt::lang::setErrorHandler({});
    peer_.reset();
    areas().closeAll();
    rt::sys::resetSettings();
    std::filesystem::remove_all(dir_);
  }
  // A table of n records with NR = 1..n and the index file x<name> on NR.
  void makeTable(const std::string& name, int n) {
    rt::db::createTable(name, rt::db::Layout({{"NAME", 'C', 10, 0}, {"NR", 'N', 6, 0}}));
    rt::db::useArea(false, "", name, "", false);
    auto& wa = areas().current();
    for (int i = 1; i <= n; ++i) {
      wa.append();
      wa.fieldPut(2, Value(i));
    }
    wa.createIndex(rt::db::indexPath("x" + name), "", Text("NR"), {}, false);
    wa.close();
  }
  // The peer must exist before this process opens anything: it would otherwise share our opens.
  Peer& peer() {
    if (!peer_) peer_ = std::make_unique<Peer>();
    return *peer_;
  }
  std::string traced() {
    std::string s;
    for (const auto& t : trace_) s += (s.empty() ? "" : " ") + t;
    trace_.clear();
    return s;
  }
  rt::db::WorkArea& wa() { return areas().current(); }
  Value eval(const std::string& text) { return rt::lang::evaluate(Text::fromUtf8(text)); }

  std::string dir_;
  std::vector<std::string> trace_;
  std::shared_ptr<TraceClock> clock_;
  std::shared_ptr<TracedBoxes> boxes_;
  std::unique_ptr<Peer> peer_;
};

TEST_F(AccessTest, OpenModeFollowsTheModeLetterAndTheExclusiveSetting) {
  Peer& other = peer();
  struct Case {
    const char* call;
    bool exclusiveSetting;
    bool exclusive;
  } cases[] = {
      {"DBaufmachen('t', 'xt', 'S')", true, true},    // local operation
      {"DBaufmachen('t', 'xt', 'S')", false, false},  // network operation
      {"DBaufmachen('t', NIL, 'E')", false, true},
      {"DBaufmachen('t', NIL, 'Excl')", false, true},
      {"DBaufmachen('t', NIL, 'e')", false, false},
      {"DBaufmachen('t', NIL, '')", false, false},
      {"DBaufmachen('t')", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.exclusiveSetting ? " exclusive on" : " exclusive off"));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(c.exclusiveSetting));
    rt::lang::declarePublic("upfehl", Value(7));
    EXPECT_EQ(eval(c.call).num(), 0);
    EXPECT_EQ(rt::lang::getVariable("upfehl").num(), 0);
    EXPECT_EQ(rt::lang::getVariable("vara").logical(), c.exclusive && std::string(c.call).find("'E") != std::string::npos);
    // The other workstation can open the table shared only when we did not take it exclusively.
    EXPECT_EQ(other.ask('s'), c.exclusive ? 'N' : 'K');
    other.ask('c');
    EXPECT_EQ(traced(), "open");
    EXPECT_EQ(wa().alias(), "T");
    wa().close();
  }
}

TEST_F(AccessTest, OpenReplacesTheTableOfTheAreaAndOnlyTheGivenIndexIsOpen) {
  DBaufmachen(Value("u"), Value("xu"), Value("S"));
  ASSERT_EQ(wa().ordCount(), 1);
  DBaufmachen(Value("t"), Value(), Value("S"));
  EXPECT_EQ(wa().alias(), "T");
  EXPECT_EQ(wa().ordCount(), 0);  // the index of the table before went with it
  EXPECT_EQ(areas().byAlias("U"), 0);
  wa().goTop();
  EXPECT_EQ(wa().recNo(), 1u);

  wa().goTo(5);
  DBaufmachen(Value("t"), Value("xt"), Value("S"));
  EXPECT_EQ(wa().ordCount(), 1);
  EXPECT_EQ(wa().ordNumber(), 1);
  EXPECT_TRUE(wa().seek(Value(17)));
  EXPECT_EQ(wa().recNo(), 17u);
}

// Outside the start a table, record or table end held elsewhere is waited for quietly (a try
// every 0.1 s), then the user is told which is held and chooses: Retry waits a second more,
// Abbrechen leaves the step with nothing done; the program goes on.
TEST_F(AccessTest, HeldOutsideTheStartIsWaitedForThenToldAndAbbrechenLeavesTheStep) {
  Peer& other = peer();
  const std::string left =
      "Nochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben.";
  const std::string record = "Datensatz 17 der Tabelle t.dbf ist an einem anderen Arbeitsplatz gesperrt.\n" + left;
  struct Row {
    const char* call;
    char hold;
    int quietWaits;
    const char* title;
    std::string text;
  } rows[] = {
      {"DBaufmachen('t', 'xt', 'S')", 'x', 200, "Tabelle in Gebrauch",
       "Die Tabelle t.dbf ist an einem anderen Arbeitsplatz gesperrt.\n" + left},
      {"DBaufmachen('t', NIL, 'E')", 's', 30, "Tabelle in Gebrauch",
       "Die Tabelle t.dbf ist an einem anderen Arbeitsplatz geöffnet.\n" + left},
      {"Satzsperren()", 'l', 50, "Datensatz gesperrt", record},
      {"Satzdelete()", 'l', 50, "Datensatz gesperrt", record},
      {"Satzsp()", 'l', 50, "Datensatz gesperrt", record},
      {"Satzappend()", 'f', 50, "Tabelle in Gebrauch",
       "Die Tabelle t.dbf nimmt gerade keinen neuen Datensatz an: ein anderer Arbeitsplatz fügt dort an.\n" + left},
  };
  for (const auto& r : rows) {
    for (const bool retry : {true, false}) {
      SCOPED_TRACE(std::string(r.call) + (retry ? " Retry" : " Abbrechen"));
      const bool opening = r.hold == 'x' || std::string(r.call).find("'E'") != std::string::npos;
      if (opening) {
        ASSERT_EQ(other.ask(r.hold), 'K');
      } else {
        ASSERT_EQ(other.ask('s'), 'K');
        rt::db::useArea(false, "", "t", "", true);
        wa().goTo(17);
        ASSERT_EQ(r.hold == 'l' ? other.ask('l', 17) : other.ask('f'), 'K');
      }
      const std::uint32_t records = opening ? 0 : wa().lastRec();
      boxes_->asked.clear();
      boxes_->answer(retry ? rt::ui::mb::AnsRetry : rt::ui::mb::AnsCancel);
      clock_->waits = 0;
      // Retry: the other side lets go during the second of quiet waiting after the question.
      clock_->onWait = [&](int n) {
        if (retry && n == r.quietWaits + 5) other.ask('c');
      };
      bool leftStep = false;
      try {
        eval(r.call);
      } catch (const rt::Error& e) {
        leftStep = true;
        EXPECT_TRUE(e.reported);  // nothing more is shown
      }
      EXPECT_EQ(leftStep, !retry);
      ASSERT_EQ(boxes_->asked.size(), 1u);
      EXPECT_EQ(boxes_->asked[0].title.toUtf8(), r.title);
      EXPECT_EQ(boxes_->asked[0].text.toUtf8(), r.text);
      EXPECT_EQ(boxes_->asked[0].buttons, rt::ui::mb::RetryCancel);
      EXPECT_NEAR(clock_->waits, r.quietWaits + (retry ? 5 : 0), 1);
      const std::string call = r.call;
      if (opening) {
        EXPECT_EQ(wa().used(), retry);
      } else if (call == "Satzappend()") {
        EXPECT_EQ(wa().lastRec(), records + (retry ? 1 : 0));
      } else {
        EXPECT_EQ(wa().isLocked(17), retry);
        EXPECT_EQ(wa().deleted(), retry && call == "Satzdelete()");
      }
      clock_->onWait = {};
      if (wa().used() && wa().deleted()) wa().recall();
      other.ask('c');
      wa().close();
      traced();
    }
  }
}

// The callers that can go on without: Abbrechen answers false, and the question says what is
// left undone.
TEST_F(AccessTest, AbbrechenOfACallerThatGoesOnAnswersFalse) {
  Peer& other = peer();
  ASSERT_EQ(other.ask('x'), 'K');
  boxes_->answer(rt::ui::mb::AnsCancel).answer(rt::ui::mb::AnsCancel);
  EXPECT_FALSE(DBaufmachenOderZurueck(Value("t"), Value(), Value("S")));
  EXPECT_FALSE(wa().used());
  EXPECT_FALSE(DBaufmachenOderLassen(Value("t"), Value(), Value("S"), Text("nichts vermerkt.")));
  ASSERT_EQ(boxes_->asked.size(), 2u);
  EXPECT_EQ(boxes_->asked[0].text.toUtf8(), "Die Tabelle t.dbf ist an einem anderen Arbeitsplatz gesperrt.\nNochmal "
                                            "versuchen? Abbrechen: es wird nichts geöffnet, zurück zum Fenster.");
  EXPECT_EQ(boxes_->asked[1].text.toUtf8(),
            "Die Tabelle t.dbf ist an einem anderen Arbeitsplatz gesperrt.\nNochmal versuchen? Abbrechen: nichts vermerkt.");
  other.ask('c');

  ASSERT_EQ(other.ask('s'), 'K');
  ASSERT_EQ(other.ask('l', 3), 'K');
  DBaufmachen(Value("t"), Value(), Value("S"));
  wa().goTo(3);
  boxes_->answer(rt::ui::mb::AnsCancel);
  EXPECT_FALSE(SatzspOderLassen(Value(), Text("die Eingabe bleibt.")));
  EXPECT_FALSE(wa().isLocked(3));
  EXPECT_EQ(boxes_->asked.back().text.toUtf8(),
            "Datensatz 3 der Tabelle t.dbf ist an einem anderen Arbeitsplatz gesperrt.\nNochmal versuchen? Abbrechen: die "
            "Eingabe bleibt.");
}

// While the start's quiet wait lives, an open, lock or append held elsewhere is tried every 0.1 s
// before the question: let go during the third wait, nothing is asked; held longer, the question
// comes after the quiet part, and Yes goes on as before.
TEST_F(AccessTest, TheStartTriesQuietlyBeforeItAsks) {
  Peer& other = peer();
  struct Row {
    const char* call;
    int releaseAtWait;
    const char* trace;
  } rows[] = {
      {"DBaufmachen('t', , 'S')", 3, "open wait 0.1 open wait 0.1 open wait 0.1 open"},
      {"DBaufmachen('t', , 'S')", 4, "open wait 0.1 open wait 0.1 open wait 0.1 open wait 1 ask open"},
      {"Satzsperren()", 3, "lock wait 0.1 lock wait 0.1 lock wait 0.1 lock"},
      {"Satzsperren()", 4, "lock wait 0.1 lock wait 0.1 lock wait 0.1 lock lock wait 0.5 ask lock"},
      {"Satzappend()", 3, "append wait 0.1 append wait 0.1 append wait 0.1 append"},
      {"Satzappend()", 4, "append wait 0.1 append wait 0.1 append wait 0.1 append append wait 0.5 ask append"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.call) + " let go at wait " + std::to_string(r.releaseAtWait));
    const std::string call = r.call;
    if (call.starts_with("DBaufmachen")) {
      ASSERT_EQ(other.ask('x'), 'K');
    } else {
      ASSERT_EQ(other.ask('s'), 'K');
      rt::db::useArea(false, "", "t", "", true);
      wa().goTo(17);
      ASSERT_EQ(call.starts_with("Satzsperren") ? other.ask('l', 17) : other.ask('f'), 'K');
    }
    traced();
    boxes_->answer(rt::ui::mb::AnsYes);
    clock_->waits = 0;
    clock_->onWait = [&](int n) {
      if (n == r.releaseAtWait) other.ask('c');
    };
    {
      const QuietWait starting(0.3);
      eval(r.call);
    }
    EXPECT_EQ(traced(), r.trace);
    if (call.starts_with("Satzsperren")) {
      EXPECT_TRUE(wa().isLocked(17));
    }
    clock_->onWait = {};
    other.ask('c');
    wa().close();
  }
}

// A network start meeting a table another workstation still holds after the quiet wait names the
// table and that workstation, not a locked record; Yes waits quietly as long again.
TEST_F(AccessTest, ANetworkStartNamesTheHeldTableAndYesWaitsQuietlyAgain) {
  Peer& other = peer();
  ASSERT_EQ(other.ask('x'), 'K');
  rt::lang::declarePublic("cLon", Value(Text("N")));
  boxes_->answer(rt::ui::mb::AnsYes);
  clock_->onWait = [&](int n) {
    if (n == 4) other.ask('c');
  };
  {
    const QuietWait starting(0.2);
    DBaufmachen(Value("t"), Value("xt"), Value("S"));
  }
  EXPECT_EQ(traced(), "open wait 0.1 open wait 0.1 open wait 1 ask open wait 0.1 open");
  EXPECT_EQ(wa().alias(), "T");
  ASSERT_EQ(boxes_->asked.size(), 1u);
  EXPECT_EQ(boxes_->asked[0].title, Text("Tabelle gesperrt"));
  EXPECT_EQ(boxes_->asked[0].text.toUtf8(),
            "Die Tabelle t.dbf ist an einem anderen Arbeitsplatz gesperrt (dort werden vielleicht ihre Indexe neu "
            "aufgebaut).\nNochmal versuchen? Nein beendet das Programm; eingegeben wurde noch nichts.");
  rt::lang::setVariable("cLon", Value(Text("L")));
}

// Another workstation's index rebuild holds the table alone: waited for every 0.1 s for up to
// kOtherDeskHold and never asked about; still held then, nothing is open and the caller is told.
TEST_F(AccessTest, AWaitedOpenNeverAsks) {
  Peer& other = peer();
  for (const int releaseAtWait : {3, 0}) {
    SCOPED_TRACE(releaseAtWait);
    ASSERT_EQ(other.ask('x'), 'K');
    traced();
    clock_->waits = 0;
    clock_->onWait = [&](int n) {
      if (n == releaseAtWait) other.ask('c');
    };
    const bool opened = DBaufmachenAbwarten(Value("t"), Value("xt"));
    EXPECT_TRUE(boxes_->asked.empty());
    if (releaseAtWait) {
      EXPECT_TRUE(opened);
      EXPECT_EQ(traced(), "open wait 0.1 open wait 0.1 open wait 0.1 open");
      EXPECT_EQ(wa().alias(), "T");
      EXPECT_EQ(wa().ordCount(), 1);
      wa().close();
    } else {
      EXPECT_FALSE(opened);
      EXPECT_FALSE(wa().used());
      EXPECT_NEAR(clock_->waits * 0.1, kOtherDeskHold, 0.15);
      clock_->onWait = {};
      other.ask('c');
    }
  }
}

// In the start No ends the program at once, but in order: every work area is committed and closed.
TEST_F(AccessTest, NoInTheStartEndsTheProgramWithEveryWorkAreaCommittedAndClosed) {
  Peer& other = peer();
  ASSERT_EQ(other.ask('s'), 'K');
  ASSERT_EQ(other.ask('l', 3), 'K');
  areas().select(2);
  DBaufmachen(Value("u"), Value("xu"), Value("E"));
  Satzappend();
  wa().fieldPut(2, Value(99));  // not yet written
  areas().select(1);
  DBaufmachen(Value("t"), Value("xt"), Value("S"));
  wa().goTo(3);
  traced();
  boxes_->answer(rt::ui::mb::AnsNo);
  {
    const QuietWait starting(0.1);
    EXPECT_THROW(Satzsperren(), rt::sys::QuitRequest);
  }
  EXPECT_EQ(traced(), "lock wait 0.1 lock lock wait 0.5 ask");
  ASSERT_EQ(boxes_->asked.size(), 1u);
  EXPECT_EQ(boxes_->asked[0].text.toUtf8(), "Datensatz 3 der Tabelle t.dbf ist an einem anderen Arbeitsplatz "
                                            "gesperrt.\nNochmal versuchen? Nein beendet das Programm; eingegeben "
                                            "wurde noch nichts.");
  EXPECT_FALSE(areas().find(1)->used());
  EXPECT_FALSE(areas().find(2)->used());

  // The other workstation gets the tables; the appended record and its key are on disk.
  ASSERT_EQ(other.ask('c'), 'K');
  EXPECT_EQ(other.ask('o'), 'K');
  rt::db::useArea(false, "", "u", "", false);
  EXPECT_EQ(wa().lastRec(), 4u);
  wa().ordListAdd(rt::db::indexPath("xu"));
  EXPECT_TRUE(wa().seek(Value(99)));
  EXPECT_EQ(wa().recNo(), 4u);
}

// The attempts and waits of the timed functions, with the other workstation holding the table
// exclusively (Net_use), record 17 (REC_LOCK) or the file lock (ADD_REC). For a wait of 0 the
// other side lets go during the third wait.
TEST_F(AccessTest, AttemptsAndWaitsOfTheTimedFunctions) {
  Peer& other = peer();
  struct Row {
    const char* call;
    const char* trace;
    bool result;
    int releaseAtWait = 0;  // the other side lets go during this wait
  } rows[] = {
      {"Net_use('t', .F., 0.5)", "open wait 1", false},
      {"Net_use('t', .F., 1)", "open wait 1", false},
      {"Net_use('t', .F., 2)", "open wait 1 open wait 1", false},
      {"Net_use('t', .F., 0)", "open wait 1 open wait 1 open wait 1 open", true, 3},
      {"Net_use('t', .F., -1)", "", false},
      {"REC_LOCK(0.5)", "lock lock wait 0.5", false},
      {"REC_LOCK(1)", "lock lock wait 0.5 lock wait 0.5", false},
      {"REC_LOCK(2)", "lock lock wait 0.5 lock wait 0.5 lock wait 0.5 lock wait 0.5", false},
      {"REC_LOCK(0)", "lock lock wait 0.5 lock wait 0.5 lock wait 0.5 lock", true, 3},
      {"REC_LOCK(-1)", "lock", false},
      {"ADD_REC(0.5)", "append append wait 0.5", false},
      {"ADD_REC(1)", "append append wait 0.5 append wait 0.5", false},
      {"ADD_REC(2)", "append append wait 0.5 append wait 0.5 append wait 0.5 append wait 0.5", false},
      {"ADD_REC(0)", "append append wait 0.5 append wait 0.5 append wait 0.5 append", true, 3},
      {"ADD_REC(-1)", "append", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.call);
    const std::string call = r.call;
    const bool opening = call.starts_with("Net_use");
    if (opening) {
      ASSERT_EQ(other.ask('x'), 'K');
    } else {
      ASSERT_EQ(other.ask('s'), 'K');
      rt::db::useArea(false, "", "t", "", true);
      wa().goTo(17);
      ASSERT_EQ(call.starts_with("REC_LOCK") ? other.ask('l', 17) : other.ask('f'), 'K');
    }
    const std::uint32_t records = opening ? 0 : wa().lastRec();
    clock_->waits = 0;
    clock_->onWait = [&](int n) {
      if (n == r.releaseAtWait) other.ask('c');
    };
    EXPECT_EQ(eval(r.call).logical(), r.result);
    EXPECT_EQ(traced(), r.trace);
    if (call.starts_with("Net_use")) {
      EXPECT_EQ(wa().used(), r.result);
    }
    if (call.starts_with("REC_LOCK")) {
      EXPECT_EQ(wa().isLocked(17), r.result);
    }
    if (call.starts_with("ADD_REC")) {
      EXPECT_EQ(wa().lastRec(), records + (r.result ? 1 : 0));
      if (r.result) {
        EXPECT_EQ(wa().recNo(), records + 1);
      }
    }
    clock_->onWait = {};
    other.ask('c');
    wa().close();
  }
}

TEST_F(AccessTest, LockAndAppendUnderTheRetryRule) {
  Peer& other = peer();
  ASSERT_EQ(other.ask('s'), 'K');
  ASSERT_EQ(other.ask('l', 17), 'K');
  DBaufmachen(Value("t"), Value("xt"), Value("S"));
  wa().goTo(17);
  traced();
  clock_->onWait = [&](int n) {
    if (n == 1) other.ask('u');
  };
  rt::lang::declarePublic("upfehl", Value(3));
  EXPECT_EQ(eval("Satzsperren()").num(), 0);
  EXPECT_EQ(rt::lang::getVariable("upfehl").num(), 0);
  EXPECT_EQ(traced(), "lock wait 0.1 lock");
  EXPECT_EQ(other.ask('l', 17), 'N');
  EXPECT_EQ(eval("Satzentsperren()").logical(), true);
  EXPECT_EQ(other.ask('l', 17), 'K');

  // An append needs the table: refused while the other side holds the file lock.
  other.ask('u');
  ASSERT_EQ(other.ask('f'), 'K');
  clock_->waits = 0;
  EXPECT_EQ(eval("Satzappend()").num(), 0);
  EXPECT_EQ(traced(), "append wait 0.1 append");
  EXPECT_EQ(wa().lastRec(), 21u);
  EXPECT_EQ(wa().recNo(), 21u);
  EXPECT_EQ(other.ask('l', 21), 'N');  // the new record is ours, locked
}

// A save that meets a record held elsewhere, on a table its unit does not cover, gives back what
// it holds before it waits or asks: while the user is asked the save holds nothing, so a desk
// waiting for the save's own records is not held up by it. A free record is taken at once.
TEST_F(AccessTest, ASaveHoldsNothingWhileItWaitsForARecordHeldElsewhere) {
  Peer& other = peer();
  ASSERT_EQ(other.ask('s'), 'K');
  ASSERT_EQ(other.ask('l', 5), 'K');
  areas().select(1);
  rt::db::useArea(false, "", "u", "", true);
  areas().select(2);
  rt::db::useArea(false, "", "t", "", true);
  const auto save = [&] {
    rt::db::SaveUnit unit("probe");
    unit.cover(1);
    areas().select(1);
    wa().goTo(1);
    EXPECT_TRUE(wa().rlock());
    areas().select(2);
    wa().goTo(5);
    Satzsp();
    return true;
  };
  std::vector<std::uint32_t> heldWhenAsked{0};
  boxes_->onAsk = [&] { heldWhenAsked = areas().area(1).lockList(); };
  boxes_->answer(rt::ui::mb::AnsCancel);
  bool saved = true;
  EXPECT_NO_THROW(saved = RunSave(Value(), save));
  EXPECT_FALSE(saved);
  ASSERT_EQ(boxes_->asked.size(), 1u);
  EXPECT_TRUE(heldWhenAsked.empty());
  EXPECT_TRUE(areas().area(1).lockList().empty());
  EXPECT_TRUE(areas().area(2).lockList().empty());

  other.ask('u');
  boxes_->asked.clear();
  EXPECT_TRUE(RunSave(Value(), save));
  EXPECT_TRUE(boxes_->asked.empty());
  EXPECT_TRUE(areas().area(2).isLocked(5));
  boxes_->onAsk = {};
}

TEST_F(AccessTest, DeleteAndRecallTakeTheLockFirstAndKeepIt) {
  Peer& other = peer();
  ASSERT_EQ(other.ask('s'), 'K');
  ASSERT_EQ(other.ask('l', 5), 'K');
  DBaufmachen(Value("t"), Value("xt"), Value("S"));
  wa().goTo(5);
  traced();
  clock_->onWait = [&](int n) {
    if (n == 1) other.ask('u');
  };
  EXPECT_EQ(eval("Satzdelete()").num(), 0);
  EXPECT_EQ(traced(), "lock wait 0.1 lock");
  EXPECT_TRUE(wa().deleted());
  EXPECT_EQ(wa().recNo(), 5u);
  EXPECT_EQ(other.ask('l', 5), 'N');
  EXPECT_FALSE(wa().seek(Value(5)));  // hidden from seeks

  wa().goTo(5);
  EXPECT_EQ(eval("Satzrecall()").num(), 0);
  EXPECT_EQ(traced(), "lock");
  EXPECT_FALSE(wa().deleted());
  EXPECT_EQ(other.ask('l', 5), 'N');
  EXPECT_TRUE(wa().seek(Value(5)));
}

TEST_F(AccessTest, InExclusiveUseDeleteNeedsNoLockOfItsOwn) {
  DBaufmachen(Value("t"), Value(), Value("E"));
  wa().goTo(2);
  Satzdelete();
  EXPECT_EQ(traced(), "open lock");
  EXPECT_TRUE(wa().deleted());
  EXPECT_TRUE(boxes_->asked.empty());
}

TEST_F(AccessTest, IsIndexUniqueLeavesOrderAndRecordAsTheyWere) {
  DBaufmachen(Value("t"), Value("xt"), Value("S"));
  wa().goTo(4);
  Satzdelete();
  wa().ordSetFocus(0);
  wa().goTo(9);
  struct Case {
    const char* call;
    bool unique;
  } cases[] = {
      {"IsIndexUnique(1, 9)", false},     // the current record's own key
      {"IsIndexUnique(1, 12)", false},
      {"IsIndexUnique(1, 4)", true},      // only on a record marked deleted
      {"IsIndexUnique(1, 77)", true},
      {"IsIndexUnique('xt', 12)", false},  // the order by name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(eval(c.call).logical(), c.unique);
    EXPECT_EQ(wa().ordNumber(), 0);
    EXPECT_EQ(wa().recNo(), 9u);
  }
}

// A missing file, an alias in use or a damaged table is no share conflict: the error handler
// gets it, nothing is retried and nobody is asked.
TEST_F(AccessTest, OtherOpenFailuresGoToTheErrorHandler) {
  std::ofstream(dir_ + "/kaputt.dbf") << "not a table";
  std::vector<std::string> reported;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    reported.push_back(e.what());
    return rt::lang::ErrorAction::Default;
  });
  areas().select(2);
  DBaufmachen(Value("u"), Value(), Value("S"));
  areas().select(1);
  struct Case {
    const char* call;
    const char* mentions;
  } cases[] = {
      {"DBaufmachen('fehlt', NIL, 'S')", "fehlt.dbf"},
      {"DBaufmachen('t', 'xfehlt', 'S')", "xfehlt.ntx"},
      {"DBaufmachen('u', NIL, 'S')", "alias"},
      {"DBaufmachen('kaputt', NIL, 'S')", "kaputt.dbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    reported.clear();
    EXPECT_EQ(eval(c.call).num(), 0);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find(c.mentions), std::string::npos) << reported[0];
    const std::string t = traced();
    EXPECT_EQ(t.find("wait"), std::string::npos) << t;
    EXPECT_TRUE(boxes_->asked.empty());
  }
  // A handler that does not go on gives the error back to the caller.
  rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
  EXPECT_THROW(DBaufmachen(Value("fehlt"), Value(), Value("S")), rt::Error);
}

}  // namespace
}  // namespace sv::startup
