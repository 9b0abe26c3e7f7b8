/*
 * Checks the modal text window that RunDosWin opens over a dialog, the geometry it is laid out
 * with and the centring of windows by ScreenCenter. The fixture builds a dialog with an entry and
 * two open tables, then registers a procedure that records the state around it in a shared struct
 * and disturbs the tables on purpose. Tests start that procedure through evaluated program text
 * and afterwards compare the record and the surrounding state with what was set up. Clock, box
 * service, settings, work areas and the event queue are process-wide, so each test sets them up
 * afresh and clears them at its end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <filesystem>

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/textwindow.h"
#include "startup/rundoswin.h"

namespace sv::startup::test {
namespace {

using rt::Value;
using rt::ui::Point;
using rt::ui::Size;

// The key code inkey must return once the text window has received a close event.
constexpr int kPgDn = 65570;

// What the test procedure saw while it ran.
struct Seen {
  // This shared pointer keeps the object readable after the window is destroyed, so tests can
  // still ask it for rows, colours and lines once the run is over.
  std::shared_ptr<rt::ui::TextWindow> window;
  rt::ui::WindowPtr appWindow, focus;
  // Position, size, modal state and visibility are copied during the run, because the window is
  // already destroyed when the tests compare them.
  Point pos;
  Size size;
  int modal = 0;
  bool visible = false;
  std::vector<Value> args;
  // Starts at -1 so that a procedure that never ran cannot pass for one that saw a count of 0.
  int suspended = -1;
  int key = 0;
};

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(1024, 768);
    clock_ = std::make_shared<rt::sys::FakeClock>();
    rt::sys::setClock(clock_);
    rt::ui::setBoxService(std::make_shared<rt::ui::ScriptedBoxes>());
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    registerRunDosWin();

    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/doswinXXXXXX";
    dir_ = ::mkdtemp(tmpl);
    rt::sys::resetSettings();
    // Must come before the tables are created and opened, since they are named without a path and
    // belong in this test's own directory.
    rt::sys::set(rt::sys::Setting::Default, Value(rt::Text::fromUtf8(dir_ + "/")));
    rt::db::createTable("namen", rt::db::Layout({{"NAME", 'C', 10, 0}}));
    rt::db::createTable("orte", rt::db::Layout({{"ORT", 'C', 10, 0}}));
    rt::db::areas().select(2);
    ASSERT_TRUE(rt::db::useArea(false, "", "orte", "", false));
    // Area 1 is selected last and so stays current; expectRestored counts on area 1 standing on
    // record 2. Three records are needed because the procedure moves on to record 3.
    rt::db::areas().select(1);
    ASSERT_TRUE(rt::db::useArea(false, "", "namen", "", false));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rt::db::areas().current().append());
    rt::db::areas().current().goTo(2);

    // The dialog below, with its drawing area carrying the dialog and an entry with the focus.
    dlg_ = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{100, 100}, Size{400, 300});
    // The drawing area is all that RunDosWin is given of the dialog; the cargo leads from it to
    // the dialog, which the tests expect as the window's owner.
    dlg_->drawingArea()->cargo = Value(dlg_);
    entry_ = rt::ui::makeCreated<rt::ui::Sle>(dlg_->drawingArea(), nullptr, Point{10, 10}, Size{100, 22});
    rt::ui::setAppWindow(dlg_);

    // The lambda captures this fixture object, so it may run only while the current test lives;
    // SetUp registers it again for each test.
    rt::ui::registerTextProcedure("TESTDOS", [this](rt::Args& a) {
      seen_.window = rt::ui::currentTextWindow();
      seen_.appWindow = rt::ui::appWindow();
      seen_.focus = rt::ui::appFocus();
      // Without a window the details keep their defaults, and the tests stop at their own check of
      // the pointer instead of crashing here.
      if (seen_.window) {
        seen_.pos = seen_.window->currentPos();
        seen_.size = seen_.window->currentSize();
        seen_.modal = seen_.window->modalState();
        seen_.visible = seen_.window->isVisible();
      }
      seen_.args = a.values();
      seen_.suspended = rt::db::areas().area(1).suspendCount();
      rt::ui::textmode::say(0, 0, rt::Text("Testprozedur"));
      rt::ui::textmode::out(rt::Text("\r\nWeiter mit Bild ab"));
      // What the procedure does to the tables must not reach the dialog below.
      rt::db::areas().current().goTo(3);
      rt::db::areas().select(2);
      if (closeWhileWaiting_ && seen_.window) {
        // sendEvent delivers at once and leaves ownership here, so the event can live on the
        // stack. The close is handled before inkey is called, which means the resulting key has to
        // wait in the queue.
        QCloseEvent close;
        QCoreApplication::sendEvent(seen_.window->widget(), &close);
      }
      seen_.key = rt::ui::textmode::inkey(5);  // a fault must not hang the test
      if (fail_) throw rt::Error(rt::ErrorCode::Program, "Testfehler");
    });
  }
  void TearDown() override {
    // The tables are closed first, while their directory still exists; it is removed at the very
    // end.
    rt::db::areas().closeAll();
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::ui::setAppWindow(nullptr);
    rt::sys::setClock(nullptr);
    rt::ui::setBoxService(nullptr);
    rt::sys::resetSettings();
    std::filesystem::remove_all(dir_);
  }
  // Runs RunDosWin from a program text, as a button of a screen description does.
  void run(const char* text) {
    // The variable oDa is visible to the program text only while this frame lives, and an error
    // thrown by evaluate releases the frame on its way out.
    rt::lang::PrivateFrame pf;
    pf.declare("oDa", Value(rt::ObjectPtr(dlg_->drawingArea())));
    rt::lang::evaluate(rt::Text(text));
  }
  // Needs seen_.window to be set, so callers assert it first.
  void expectRestored() {
    EXPECT_TRUE(seen_.window->isDestroyed());
    EXPECT_EQ(rt::ui::appWindow(), dlg_);
    EXPECT_EQ(rt::ui::appFocus(), entry_);
    EXPECT_EQ(rt::db::areas().selected(), 1);
    // SetUp left area 1 on record 2, while the procedure moved it to 3 and then selected area 2;
    // both must be undone.
    EXPECT_EQ(rt::db::areas().current().recNo(), 2u);
    EXPECT_EQ(rt::db::areas().area(1).suspendCount(), 0);
    // This setting is not put back but must read 1 afterwards: the first window test sets it to 0
    // before the run and still expects 1.
    EXPECT_EQ(rt::sys::set(43).num(), 1);
    EXPECT_EQ(rt::ui::currentTextWindow(), nullptr);
  }

  std::shared_ptr<rt::sys::FakeClock> clock_;
  std::string dir_;
  std::shared_ptr<rt::ui::Dialog> dlg_;
  std::shared_ptr<rt::ui::Sle> entry_;
  Seen seen_;
  bool closeWhileWaiting_ = true;
  bool fail_ = false;
};

// The width is 1024 / 80 = 12.8. The height is 768 / 28 = 27.43, so 25 rows leave three over, and
// half of them, 1.5 * 27.43 = 41.14, lie on one side.
TEST(DosWinGeometry, EightyColumnsSpanTheDesktopAndTwentyFiveRowsStandCentred) {
  const DosWinGeometry g = dosWinGeometry(1024, 768);
  EXPECT_DOUBLE_EQ(g.fontWidth, 12.8);
  EXPECT_NEAR(g.fontHeight, 27.43, 0.01);
  EXPECT_DOUBLE_EQ(g.x, 0);
  EXPECT_NEAR(g.y, 41.14, 0.01);
  EXPECT_DOUBLE_EQ(dosWinGeometry(800, 600).y, 3.0 * 600 / 56);
}

TEST_F(TextWindowTest, TheProcedureRunsInAModal25x80WindowWhateverTheSizeSays) {
  entry_->setInputFocusToSelf();
  rt::sys::set(43, Value(0));
  // The name is registered in upper case and given here in lower case, so the lookup must ignore
  // case.
  run("RunDosWin(oDa, \"testdos\", {40, 10}, {300, 200}, \"Textfenster\", 1, \"zwei\")");
  auto w = seen_.window;
  ASSERT_TRUE(w);
  EXPECT_EQ(w->rows(), 25);
  EXPECT_EQ(w->cols(), 80);
  // The window itself gets whole pixels, 41.14 becoming 41 and 25 * 27.43 = 685.7 becoming 686,
  // while the font sizes below keep their fractions.
  EXPECT_EQ(seen_.pos, (Point{0, 41}));
  EXPECT_EQ(seen_.size, (Size{1024, 686}));
  EXPECT_DOUBLE_EQ(w->fontWidth, 12.8);
  EXPECT_NEAR(w->fontHeight, 27.43, 0.01);
  EXPECT_EQ(w->fontName.toUtf8(), "8.Arial");
  EXPECT_EQ(w->title().toUtf8(), "Textfenster");
  EXPECT_EQ(w->owner(), dlg_);
  EXPECT_EQ(w->parent(), rt::ui::appDesktop());
  EXPECT_TRUE(w->isDerivedFrom("XbpCrt"));
  EXPECT_EQ(seen_.appWindow, w);
  EXPECT_EQ(seen_.focus, w);
  EXPECT_EQ(seen_.modal, rt::ui::modal::Application);
  EXPECT_TRUE(seen_.visible);
  EXPECT_TRUE(w->cursorVisible());
  EXPECT_EQ(seen_.suspended, 1);
  // Yellow on blue, bright white on red, black on white.
  EXPECT_EQ(w->colors().standard, (rt::ui::TextColor{14, 1}));
  EXPECT_EQ(w->colors().enhanced, (rt::ui::TextColor{15, 4}));
  EXPECT_EQ(w->colors().unselected, (rt::ui::TextColor{0, 7}));
  EXPECT_EQ(w->line(0).toUtf8().substr(0, 12), "Testprozedur");
  // The line break written before the text moves it from row 0 to the start of row 1.
  EXPECT_EQ(w->line(1).toUtf8().substr(0, 18), "Weiter mit Bild ab");
  EXPECT_EQ(w->cellColor(1, 0), (rt::ui::TextColor{14, 1}));
  // Only the arguments given reach the procedure.
  ASSERT_EQ(seen_.args.size(), 2u);
  EXPECT_EQ(seen_.args[0].num(), 1);
  EXPECT_EQ(seen_.args[1].text().toUtf8(), "zwei");
  // The close button gave the waiting procedure a Page Down, and the window stayed until it ended.
  EXPECT_EQ(seen_.key, kPgDn);
  expectRestored();
}

TEST_F(TextWindowTest, EverythingIsPutBackAlsoWhenTheProcedureFails) {
  entry_->setInputFocusToSelf();
  fail_ = true;
  EXPECT_THROW(run("RunDosWin(oDa, \"TESTDOS\",,, \"Fehler\")"), rt::Error);
  ASSERT_TRUE(seen_.window);
  expectRestored();

  // A procedure that does not exist is an error of the description, and changes nothing.
  try {
    // The procedure never runs here, so seen_ still holds the destroyed window of the first call
    // and expectRestored can be used again.
    run("RunDosWin(oDa, \"GIBTESNICHT\",,, \"x\")");
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::NoFunction);
  }
  expectRestored();
}

TEST_F(TextWindowTest, KeysTypedIntoTheWindowReachTheProcedureAndNoFocusIsInvented) {
  closeWhileWaiting_ = false;
  // With the entry gone and the focus cleared there is nothing to return to, so the focus must be
  // null again after the run.
  entry_->destroy();
  rt::ui::setAppFocus(nullptr);
  rt::ui::processQtEvents();
  ASSERT_EQ(rt::ui::appFocus(), nullptr);
  // Typed before the procedure reads: it waits in the queue.
  rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(27));
  run("RunDosWin(oDa, \"TESTDOS\",,, \"Tasten\")");
  EXPECT_EQ(seen_.key, 27);
  EXPECT_EQ(rt::ui::appFocus(), nullptr);
}

TEST_F(TextWindowTest, ScreenCenterCentresOnTheParentWithoutRounding) {
  auto da = dlg_->drawingArea();
  struct Case {
    Size parent, window;
    // x and y are the exact results, placed is where the window ends up. Fractions go down, not
    // towards zero: (400 - 401) / 2 = -0.5 is placed at -1.
    double x, y;
    Point placed;
  } cases[] = {
      {{400, 300}, {100, 50}, 150, 125, {150, 125}},
      {{400, 300}, {101, 51}, 149.5, 124.5, {149, 124}},
      {{400, 300}, {500, 420}, -50, -60, {-50, -60}},
      {{400, 300}, {401, 300}, -0.5, 0, {-1, 0}},
  };
  for (const auto& k : cases) {
    auto box = rt::ui::makeCreated<rt::ui::Static>(da, nullptr, Point{0, 0}, k.parent);
    auto w = rt::ui::makeCreated<rt::ui::Static>(box, nullptr, Point{7, 7}, k.window);
    rt::lang::PrivateFrame pf;
    pf.declare("oW", Value(w));
    Value r = rt::lang::evaluate(rt::Text("ScreenCenter(oW)"));
    ASSERT_TRUE(r.isArray());
    EXPECT_DOUBLE_EQ(r.arr()[0].num(), k.x);
    EXPECT_DOUBLE_EQ(r.arr()[1].num(), k.y);
    // Without the second argument ScreenCenter only calculates; the window must still stand at its
    // starting point.
    EXPECT_EQ(w->currentPos(), (Point{7, 7}));
    rt::lang::evaluate(rt::Text("ScreenCenter(oW, .T.)"));
    EXPECT_EQ(w->currentPos(), k.placed);
    box->destroy();
  }
  // A dialog on the desktop.
  Value r = ScreenCenter(dlg_, true);
  // The desktop is the parent here: (1024 - 400) / 2 = 312 and (768 - 300) / 2 = 234.
  EXPECT_DOUBLE_EQ(r.arr()[0].num(), 312);
  EXPECT_DOUBLE_EQ(r.arr()[1].num(), 234);
  EXPECT_EQ(dlg_->currentPos(), (Point{312, 234}));
}

}  // namespace
}  // namespace sv::startup::test
