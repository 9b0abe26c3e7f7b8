// The case window through its real dialog: a new installation (shipped descriptions, tips and
// notes), the start sequence's work areas, keys and list events posted while the window's loop
// waits, boxes answered by script.
#include <functional>

#include "../support/scripted_user.h"
#include "casefixture.h"
#include "cases/bestff.h"
#include "cases/bestp.h"
#include "descriptions/helptexts.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/scale.h"
#include "rt/sys/files.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"
#include "rt/ui/menu.h"
#include "rt/value/functions.h"
#include "startup/startup.h"

namespace svtest {
namespace {

namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using rt::ObjectPtr;

// Each test queues its steps with then() or key(), scripts the box answers in the order the
// questions will come, and only then calls run(), which blocks inside bestp until the window is
// gone. Checks on controls belong in steps, while the form exists; checks after run() see what the
// window left behind in boxes, tables and public variables.
class CaseWindowTest : public CaseTest, public ScriptedUser {
 protected:
  // Each step runs when the window's loop waits with nothing queued; after the last the window
  // is closed by the program's own close (no question).
  CaseWindowTest() : ScriptedUser({.ranOut = sv::cases::closeUnasked, .ranOutFails = false}) {
    // Set in the constructor because googletest calls SetUp after it, so the base class finds the
    // filler in place.
    fill = [](const fs::path& d) { sv::descriptions::fillNewInstallation(d); };
  }

  // How bestp ended: returned after a normal return, quitCode after a quit request, with -1
  // meaning none came. run() resets neither, so they carry over when a test runs the window more
  // than once.
  bool returned = false;
  int quitCode = -1;

  // Opens the window and blocks until it ends. The queued steps run inside this call.
  void run(const Text& title = Text("Fälle")) {
    startScript();
    // Ending the program leaves bestp as an exception. Catching it here lets stopScript() run and
    // the test go on to its checks.
    try {
      sv::cases::bestp(title);
      returned = true;
    } catch (const rt::sys::QuitRequest& q) {
      quitCode = q.code;
    }
    stopScript();
  }

  // Looks the dialog up anew at each call, so after a rebuild it gives the new one. Null when the
  // variable does not exist or holds nothing; the variable can also still hold the dialog of an
  // earlier run.
  static std::shared_ptr<sv::dialogs::OZDialog> mainDialog() {
    return rt::lang::variableExists("oBestMaske") ? rt::lang::getVariable("oBestMaske").as<sv::dialogs::OZDialog>()
                                                  : nullptr;
  }
  // Unlike mainDialog() this does not ask whether the variable exists, so call it from steps, once
  // the window has been built.
  static std::shared_ptr<sv::cases::BestFF> form() { return rt::lang::getVariable("oBest").as<sv::cases::BestFF>(); }
  // The form's entry (or memo) whose cargo is name.
  static std::shared_ptr<rt::ui::Window> entry(const char* name) {
    // The cargo is tested for being a text before it is read, since a control may carry something
    // else. The first match wins, and blanks padding the cargo do not count.
    for (const Value& c : form()->editControls.arr())
      if (c.object()->hasMember("cargo") && c.object()->getMember("cargo").isText() &&
          rt::trim(c.object()->getMember("cargo").text()) == Text(name))
        return c.as<rt::ui::Window>();
    return nullptr;
  }
  // What the entry shows, blanks around it cut (UTF-8, so that a failure prints readably).
  static std::string shown(const char* name) {
    auto w = entry(name);
    if (!w) return "<none>";
    rt::Args none;
    return rt::allTrim(w->callMethod("editBuffer", none).text()).toUtf8();
  }
  // Shares its name with the namespace key. That works because the lookup of a name before ::
  // ignores functions, so key(key::Esc) finds both.
  void key(int k) { then(pressing(k)); }

  // The number and name are written last and replace any auftrnr or name given in more.
  void addCase(int nr, const char* name, Row more = {}) {
    more["auftrnr"] = Value(nr);
    more["name"] = Value(name);
    add(1, more);
  }
  // Reads the order number stored in mwstdat.dbf itself, not the public variable cPubAuf, so it
  // shows what reached the table. Area 30 keeps this apart from the case table in area 1.
  Text pubauf() {
    rt::db::AreaGuard g(30);
    rt::db::useArea(false, "", (data() / "mwstdat.dbf").string(), "", true);
    rt::db::WorkArea& w = rt::db::areas().current();
    const Text t = w.fieldGet(w.fieldPos("pubauf")).text();
    w.close();
    return t;
  }
};

TEST_F(CaseWindowTest, OpensOnTheFirstCaseWithTheFocusOnTheNameAndEndsAtYes) {
  addCase(1234, "Muster");
  addCase(1300, "Beispiel");
  area(1).goTop();
  // With no order remembered the window starts on the first case, 1234, and not on a stored one.
  rt::lang::setVariable("cPubAuf", Value(Text()));
  // A failing ASSERT in a step leaves only that step; the later steps and run() still go on.
  then([&] {
    auto dlg = mainDialog();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->title(), Text("Fälle"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(shown("auftrnr"), "1234");
    EXPECT_FALSE(entry("auftrnr")->isEnabled()) << "the order number is never typed";
    EXPECT_EQ(rt::ui::appFocus(), entry("name"));
    EXPECT_EQ(shown("name"), "Muster");
    // The search page is the tab in front for good, its list filled, newest first.
    auto page = form()->thisTab.as<rt::ui::TabPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(rt::trim(page->cargo.text()), Text("Suche / ~Kopie"));
    auto list = form()->ListBox.arr().front().as<rt::ui::ListBox>();
    ASSERT_EQ(list->numItems(), 2);
    // Nine characters are the number padded to six plus " - ". 1300 was added after 1234, so it
    // stands first.
    EXPECT_EQ(rt::left(list->getItem(1), 9), Text("  1300 - "));
  });
  key(key::Esc);  // No: the window stays and Esc goes no further
  then([&] {
    EXPECT_TRUE(mainDialog()->isVisible());
    EXPECT_EQ(rt::ui::appFocus(), entry("name"));
  });
  key(key::F10);  // Cancel
  key(key::PgDn);
  then([&] { EXPECT_EQ(shown("auftrnr"), "1300"); });
  key(key::Esc);  // Yes
  // Used up in this order: 7 is No for the first Esc, 2 is Cancel for F10, 6 is Yes for the last
  // Esc. Only the third ends the window.
  boxes->answer(7).answer(2).answer(6);
  run();
  // Yes ends the program through the quit request, so the code is 0 and not the initial -1.
  EXPECT_EQ(quitCode, 0);
  ASSERT_EQ(boxes->asked.size(), 3u);
  for (const auto& b : boxes->asked) {
    EXPECT_EQ(b.title.toUtf8(), "Programm sofort beenden.");
    EXPECT_EQ(b.text.toUtf8(), "Bestätigen mit J?");
  }
  // PgDn had moved from 1234 to 1300 before the exit, and the number is stored right-aligned in
  // six characters.
  EXPECT_EQ(pubauf().toUtf8(), "  1300");
}

TEST_F(CaseWindowTest, StartsOnTheOrderShownLastOrTheLastWhenItIsGone) {
  addCase(10, "Erster");
  addCase(20, "Zweiter");
  addCase(30, "Dritter");
  struct Case {
    const char* pub;
    const char* shown;
  };
  // Order 20 exists and is shown. 25 does not, so the window goes to the last case, 30. An empty
  // text means nothing is remembered, which gives the first case, 10.
  for (const Case c : {Case{"    20", "20"}, Case{"    25", "30"}, Case{"", "10"}}) {
    SCOPED_TRACE(c.pub);
    rt::lang::setVariable("cPubAuf", Value(c.pub));
    // Filled by the step and compared after run(), so a step that never ran leaves it empty and
    // the check fails.
    std::string seen;
    then([&] { seen = shown("auftrnr"); });
    run();
    EXPECT_TRUE(returned);
    EXPECT_EQ(seen, c.shown);
  }
}

// The number already there, R77, is kept and the three empty fields are counted on from 2 to 4.
// Clearing then empties all four, R77 included. Entry and table are both compared, because a
// change to one alone would leave the screen and the record apart.
TEST_F(CaseWindowTest, InvoiceNumbersAreFilledAndClearedInTableAndEntries) {
  addCase(5, "Muster", {{"rechnr", Value("R77")}});
  area(1).goTop();
  key(key::Alt + key::F8);
  then([&] {
    EXPECT_EQ(shown("rechnr"), "R77");
    EXPECT_EQ(shown("rechnrn"), "2");
    EXPECT_EQ(shown("rechnrn2"), "3");
    EXPECT_EQ(shown("rechnrn3"), "4");
    EXPECT_EQ(rt::trim(get(1, "rechnrn3").text()).toUtf8(), "4");
  });
  key(key::Alt + key::F7);
  then([&] {
    for (const char* f : {"rechnr", "rechnrn", "rechnrn2", "rechnrn3"}) {
      EXPECT_EQ(shown(f), "") << f;
      EXPECT_EQ(rt::trim(get(1, f).text()).toUtf8(), "") << f;
    }
  });
  // One Yes for each question, filling first and clearing second.
  boxes->answer(6).answer(6);
  run();
  ASSERT_EQ(boxes->asked.size(), 2u);
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Rechnungsnummern 1234-setzen?");
  EXPECT_EQ(boxes->asked[1].title.toUtf8(), "Rechnungsnummern löschen?");
  EXPECT_EQ(boxes->asked[1].defaultButton, 2) << "No is the default";
}

TEST_F(CaseWindowTest, ListLinesGoIntoTheNumberSearch) {
  addCase(1234, "Muster");
  area(1).goTop();
  // A recording "suche Nr." button on the search page (the case search's own comes later).
  Value pressed = Value(0);
  // Counts presses through a reference to pressed, which therefore has to outlive the run.
  rt::lang::registerFunction("RecordPress", [&pressed](rt::Args&) {
    pressed = Value(pressed.num() + 1);
    return Value(true);
  });
  {
    // The row has to be committed and the table closed before run(), because the window builds its
    // controls from this description. The text field holds the program text that the press
    // evaluates.
    rt::db::AreaGuard g(30);
    rt::db::useArea(false, "", (data() / "s_best.dbf").string(), "", false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.append();
    const std::vector<std::pair<const char*, Value>> row = {
        {"field_name", Value("suche Nr.")}, {"field_type", Value("P")}, {"field_pos", Value(300)},
        {"spat", Value(150)}, {"zeit", Value(2)}, {"brt", Value(50)}, {"hot", Value(22)},
        {"tab_stop", Value(false)}, {"text", Value("RecordPress()")}};
    for (const auto& [f, v] : row) w.fieldPut(w.fieldPos(f), v);
    w.commit();
    w.close();
  }
  // Returns a step instead of acting at once, since the list does not exist while the script is
  // being written. The event is only posted, so its effect shows in a later step, after the loop
  // has delivered it.
  auto listEvent = [](int event) {
    return [event] {
      auto list = form()->ListBox.arr().front().as<rt::ui::ListBox>();
      list->setMarked({1});
      rt::ui::postAppEvent(event, Value(1), {}, list);
    };
  };
  then(listEvent(ev::ItemMarked));
  then([&] {
    // Marking copies the number with its padding, six characters and a blank, and moves the focus
    // to the search entry without starting the search.
    EXPECT_EQ(rt::lang::getVariable("cStringS").text().toUtf8(), "  1234 ");
    EXPECT_EQ(rt::ui::appFocus(), entry("cStringS"));
  });
  then([] {});  // a turn for a wrongly posted activation to arrive
  then([&] { EXPECT_EQ(pressed.num(), 0); });
  then(listEvent(ev::ItemSelected));
  // An empty step gives the loop one more turn, in which the posted button press arrives.
  then([] {});
  then([&] {
    // Selecting cuts the leading blanks, so "  1234 " becomes "1234 ", and presses the button
    // exactly once.
    EXPECT_EQ(rt::lang::getVariable("cStringS").text().toUtf8(), "1234 ");
    EXPECT_EQ(pressed.num(), 1);
  });
  run();
}

TEST_F(CaseWindowTest, AltDCallsThePrintByNameAndKeepsItsCounts) {
  addCase(7, "Muster");
  area(1).goTop();
  std::vector<rt::Args> calls;
  // Stands in for the print under the name the window calls. The arguments are recorded before the
  // two assigns, so calls[0] shows what was passed in and not what the print chose.
  rt::lang::registerFunction("BlattDRG", [&calls](rt::Args& a) {
    calls.push_back(a);
    // Arguments 7 and 8, counted from 0, are passed by reference, so these assigns change the
    // caller's variables.
    a.assign(7, Value(3));  // the copies chosen
    a.assign(8, Value(2));  // the invoice part
    return Value();
  });
  // Both Alt+D and Ctrl+D lead to the print, which makes the two calls checked below.
  key(key::alt('D'));
  key(key::ctrl('D'));
  run();
  ASSERT_EQ(calls.size(), 2u);
  const rt::Args& a = calls[0];
  EXPECT_EQ(a[0].text(), Text("Bl_b"));
  EXPECT_TRUE(a[1].isNil());
  EXPECT_TRUE(a[2].as<rt::ui::Window>());
  EXPECT_TRUE(a[3].isNil() && a[4].isNil());
  EXPECT_EQ(a[5].text(), Text("P"));
  EXPECT_EQ(a[6].text(), Text("O"));
  EXPECT_TRUE(a.isRef(7) && a.isRef(8));
  EXPECT_EQ(a[7].num(), 1);
  // The first call got 1 and 0 and left 3 and 2, which the second call must receive.
  EXPECT_EQ(a[8].num(), 0);
  // nAnz and nt are the window's and keep what the last print left.
  EXPECT_EQ(calls[1][7].num(), 3);
  EXPECT_EQ(calls[1][8].num(), 2);
}

TEST_F(CaseWindowTest, AltZCopiesTheEntryValuesAsShown) {
  addCase(9, "Muster", {{"gestorben", Value(rt::dateFromYmd(2003, 2, 1))}});
  area(1).goTop();
  // Known earlier content, so a copy that never happened cannot pass for a result.
  rt::ui::clipboard::setText(Text("vorher"));
  std::size_t controls = 0;
  Text pair;
  then([&] {
    controls = form()->editControls.arr().size();
    // Built inside the step because the entries are gone once run() returns.
    pair = sv::cases::clipboardText(Value::array({Value(entry("name")), Value(entry("gestorben"))}));
  });
  key(key::alt('Z'));
  run();
  // Muster has 6 characters and 24 blanks follow, so the name is copied at its full width of 30.
  // The date appears as day, month, year.
  EXPECT_EQ(pair, Text("\r\nMuster") + rt::space(24) + Text("\r\n01.02.2003"));
  const Text clip = rt::ui::clipboard::text().value_or(Text());
  // CR LF before every value, none after the last; the order number as Str gives it.
  EXPECT_EQ(rt::left(clip, 10), Text("\r\n     9\r\n")) << "Str of a six-digit field";
  std::size_t lines = 0;
  // Counts the CR LF pairs, stepping over both bytes of each. One pair per control means that
  // empty entries get a line too.
  for (std::size_t at = clip.bytes().find("\r\n"); at != std::string::npos; at = clip.bytes().find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, controls);
  EXPECT_NE(rt::right(clip, 2), Text("\r\n"));
  // rt::at counts positions from 1 and gives 0 when the text is not found.
  EXPECT_GT(rt::at(Text("\r\n01.02.2003"), clip), 0);
  EXPECT_EQ(sv::cases::clipboardText(Value::array()), Text());
}

TEST_F(CaseWindowTest, AClosePostedToAnotherWindowGoesThereAndAsksNothing) {
  // Held outside the steps, so the object can still be asked whether it was destroyed after its
  // window is gone.
  std::shared_ptr<sv::dialogs::OZDialog> other;
  then([&] {
    sv::dialogs::OZDialog::Init init;
    init.pos = rt::ui::Point{10, 10};
    init.size = rt::ui::Size{200, 100};
    other = sv::dialogs::OZDialog::make(std::move(init));
    other->create();
    // The event names the other window as its target. The loop must dispatch by target and not
    // take every close as its own, which would end the case window.
    rt::ui::postAppEvent(ev::Close, {}, {}, other);
  });
  then([&] {
    EXPECT_TRUE(other->isDestroyed()) << "the close reached its window";
    EXPECT_TRUE(mainDialog()->isVisible());
    EXPECT_TRUE(boxes->asked.empty());
  });
  run();
  EXPECT_TRUE(returned);
}

TEST_F(CaseWindowTest, KeysTypedInTheMemoReachIt) {
  addCase(3, "Muster");
  area(1).goTop();
  then([&] {
    // The memo lies on the page "Notiz", behind: focusing it brings the page to the front.
    auto memo = form()->MultiZeile.arr().front().as<rt::ui::Window>();
    ASSERT_TRUE(memo);
    EXPECT_FALSE(memo->isVisible());
    rt::ui::setAppFocus(memo);
    EXPECT_TRUE(memo->isVisible());
    EXPECT_EQ(rt::ui::appFocus(), memo);
  });
  key('H');
  key('i');
  then([&] {
    auto memo = form()->MultiZeile.arr().front().as<rt::ui::Window>();
    rt::Args none;
    EXPECT_EQ(memo->callMethod("editBuffer", none).text().toUtf8(), "Hi");
  });
  key(key::Esc);  // in the memo too: the exit question
  // No to the Esc question keeps the window open; the script then runs out and closes it without
  // asking. The single question recorded below is therefore the one from Esc.
  boxes->answer(7);
  run();
  EXPECT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(rt::trim(get(1, "notiz").text()).toUtf8(), "Hi") << "written back when the window closed";
}

TEST_F(CaseWindowTest, AMissingDescriptionIsMadeFromBothSourcesOrTheWindowIsNotBuilt) {
  fs::remove(data() / "s_best.dbf");
  // No: the window is not built.
  boxes->answer(7);
  run();
  EXPECT_TRUE(returned);
  EXPECT_FALSE(mainDialog());
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Screen/Blatt-Dateien erzeugen?");
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Abbrechen mit <NEIN>");
  EXPECT_EQ(boxes->asked[0].icon, rt::ui::mb::IconWarning);

  // Yes: built from the sources, and the window opens.
  boxes->answer(6);
  bool opened = false;
  // opened turns true only if this step runs, which needs a window whose loop is waiting.
  then([&] { opened = mainDialog() && mainDialog()->isVisible(); });
  run();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(fs::exists(data() / "s_best.dbf"));

  // One source only: the message, and no window.
  fs::remove(data() / "s_best.dbf");
  // With one of the two sources gone nothing can be built, so the window asks no question and
  // shows only the message.
  fs::remove(data() / "bl_.toz");
  std::vector<rt::Args> shownMessages;
  // Replaces the message window with a recorder, so the run does not wait for someone to close it.
  rt::lang::registerFunction("ModalFen", [&shownMessages](rt::Args& a) {
    shownMessages.push_back(a);
    return Value();
  });
  const std::size_t askedBefore = boxes->asked.size();
  // The variable still holds the dialog of the run before. Emptying it lets the last check prove
  // that no new dialog was made.
  rt::lang::setVariable("oBestMaske", Value());
  run();
  EXPECT_TRUE(returned);
  EXPECT_EQ(boxes->asked.size(), askedBefore);
  ASSERT_EQ(shownMessages.size(), 1u);
  EXPECT_EQ(shownMessages[0][0].text().toUtf8(),
            "Bildschirmbeschreibung fehlt! ; (Dateiname: s_.toz oder s_best.dbf) ; Das Programm wird abgebrochen! ");
  EXPECT_EQ(shownMessages[0][1].text().toUtf8(), "A C H T U N G !");
  EXPECT_FALSE(mainDialog());
}

TEST_F(CaseWindowTest, ADataSetSwitchRebuildsOnTheSameOrderWithOneNoticeAndOneClientSet) {
  addCase(10, "Zehn");
  addCase(20, "Zwanzig");
  // Data set 2: a copy of the directory with the cases 10 and 30.
  rt::db::areas().closeAll();
  fs::copy(data(), dir / "zweig", fs::copy_options::recursive);
  {
    // Enters the copied directory as data set 2. The startup state is then reset and the start
    // repeated, so that the new entry is read.
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (data() / "mwstdat.dbf").string(), "", false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.fieldPut(w.fieldPos("netver2"), Value("zweig/"));
    w.commit();
    w.close();
  }
  sv::startup::resetStartupState();
  start();
  {
    // The index is attached before the number changes, so it follows the record. The last case
    // turns from 20 into 30, leaving 10 and 30 in data set 2.
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (dir / "zweig" / "best.dbf").string(), "best2nd", false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.ordListAdd((dir / "zweig" / "xauftrnr.ntx").string());
    w.goBottom();
    w.fieldPut(w.fieldPos("auftrnr"), Value(30));
    w.commit();
    w.close();
  }
  // Counts the live static windows directly on the desktop, which is where the notice stands. One
  // left over from a destroyed form would make it 2.
  auto tips = [] {
    int n = 0;
    for (const auto& w : rt::ui::appDesktop()->childList())
      if (w->isDerivedFrom("XbpStatic") && w->isCreated() && !w->isDestroyed()) ++n;
    return n;
  };
  std::shared_ptr<sv::dialogs::OZDialog> first;
  // Sets the wanted data set first and then posts the close, because the window decides by cV
  // whether closing means a rebuild. set is captured by value, as the parameter is gone when the
  // step runs.
  auto switchTo = [&](const char* set) {
    then([&, set] {
      first = mainDialog();
      rt::lang::setVariable("cV", Value(set));
      rt::ui::postAppEvent(ev::Close, {}, {}, first);
    });
  };
  rt::lang::setVariable("cPubAuf", Value("    20"));
  then([&] { EXPECT_EQ(shown("auftrnr"), "20"); });
  switchTo("2");
  then([&] {
    EXPECT_NE(mainDialog(), first);
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(shown("auftrnr"), "30") << "20 is not in data set 2: the last case";
    EXPECT_EQ(tips(), 1);
    // Clients of the old window that stayed registered would raise this count and would still be
    // told of moves.
    EXPECT_EQ(area(1).clients().size(), 2u) << "the new form and dialog only";
    EXPECT_EQ(rt::lang::getVariable("cV").text().toUtf8(), "B");
  });
  // Moves to order 10, which both data sets have, so the switch back can open the same order; 20
  // had no match in data set 2.
  key(key::Ctrl + key::PgUp);  // the first case of data set 2
  switchTo("1");
  then([&] {
    EXPECT_EQ(shown("auftrnr"), "10") << "the same order in data set 1";
    EXPECT_EQ(tips(), 1);
    EXPECT_EQ(area(1).clients().size(), 2u);
  });
  run();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(boxes->asked.empty()) << "a switch asks nothing";
}

// The layout is drawn for 800 x 600: on a desktop of another shape the rows anchored at the top
// (order number, navigation) must not slide into the pages anchored at the bottom, and nothing
// may leave the window (on 1920 x 1080 the search page's first rows were above the screen).
struct DesktopShape {
  int w, h;
  // The expected scale, the smaller of width / 800 and height / 600. For 1280 x 1024 these are 1.6
  // and about 1.71, so 1.6; for 1920 x 1080 they are 2.4 and 1.8, so 1.8.
  double nV;
};
class CaseWindowOnDesktop : public CaseWindowTest, public ::testing::WithParamInterface<DesktopShape> {};

TEST_P(CaseWindowOnDesktop, TopRowAndPagesKeepApartAndInsideTheWindow) {
  const DesktopShape shape = GetParam();
  // The desktop size has to be set before EUROV(), which derives nV from it, and both before run()
  // builds the window.
  rt::ui::setDesktopSize(shape.w, shape.h);
  sv::startup::EUROV();  // nV as the start sets it
  EXPECT_DOUBLE_EQ(rt::lang::getVariable("nV").num(), shape.nV);
  addCase(1234, "Muster");
  area(1).goTop();
  then([&] {
    auto dlg = mainDialog();
    ASSERT_TRUE(dlg);
    const rt::ui::Point d = dlg->desktopPos();
    const rt::ui::Size ds = dlg->currentSize();
    // Desktop coordinates make controls of different nesting depth comparable. The position is the
    // lower left corner and y grows upwards, so the top is p.y + s.h.
    const auto rectOf = [](const rt::ui::Window& w) {
      const rt::ui::Point p = w.desktopPos();
      const rt::ui::Size s = w.currentSize();
      return rt::ui::Rect{p.x, p.y, p.x + s.w, p.y + s.h};
    };
    std::vector<rt::ui::Rect> pages;
    // A std::function because the lambda calls itself by name.
    std::function<void(const rt::ui::Window&)> walk = [&](const rt::ui::Window& w) {
      for (const auto& c : w.childList()) {
        // A hidden window is skipped with everything in it, which leaves out the pages lying
        // behind the front one.
        if (!c->isVisible()) continue;
        const rt::ui::Rect r = rectOf(*c);
        EXPECT_TRUE(r.left >= d.x && r.bottom >= d.y && r.right <= d.x + ds.w && r.top <= d.y + ds.h)
            << c->classInfo().name() << " at " << r.left << "," << r.bottom << " size " << r.width() << "x"
            << r.height() << " leaves the window";
        if (dynamic_cast<const rt::ui::TabPage*>(c.get())) pages.push_back(r);
        walk(*c);
      }
    };
    walk(*dlg);
    // Without a page the loop below would pass having compared nothing.
    ASSERT_FALSE(pages.empty());
    const rt::ui::Rect top = rectOf(*entry("auftrnr"));
    for (const auto& p : pages) EXPECT_LE(p.top, top.bottom) << "a page reaches into the order-number row";
  });
  run();
  EXPECT_TRUE(returned);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CaseWindowOnDesktop,
                         ::testing::Values(DesktopShape{1024, 768, 1.28}, DesktopShape{1280, 1024, 1.6},
                                           DesktopShape{1280, 800, 800 / 600.0},
                                           DesktopShape{1920, 1080, 1.8}),
                         [](const auto& i) {
                           // googletest allows only letters, digits and underscores in these
                           // names, hence the x between the numbers.
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
}  // namespace svtest
