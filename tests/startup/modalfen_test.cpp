// The message window as the user sees it (offscreen): its lines and their boxes, the OK button,
// placement and owner, and how each way of closing it answers. A probe event in the queue looks
// at the open window from inside its own event loop and then acts as the user would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ozdialogv.h"
#include "peer.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/presentation.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::startup {
namespace {

using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
namespace ev = rt::ui::ev;

// Checks a modal message window by running code inside its own event loop. ModalFen returns only
// once its window has closed, so a test first queues an event addressed to a Probe and then makes
// the call. The window's loop delivers that event, the probe collects a Seen through the variable
// oCB, and the test's callback posts the key, click or close that ends the loop. The checks then
// run on the collected Seen after ModalFen has returned. Queueing must therefore come before each
// call, and the callback must post something that closes the window.
class Probe final : public rt::ui::Window {
 public:
  std::function<void()> fn;
  void handleEvent(int, const Value&, const Value&) override {
    if (fn) fn();
  }
};

// Copies of what a text control showed while the window was open, so later checks do not depend on
// the control itself.
struct Line {
  std::string text;
  Point pos;
  Size size;
  int options;
};

// What the open message window shows.
struct Seen {
  // Shared ownership keeps the closed dialog and its button readable after ModalFen returns. It
  // also keeps them alive, so a test about their lifetime has to clear its Seen first.
  std::shared_ptr<sv::dialogs::OZDialog> dlg;
  std::shared_ptr<rt::ui::PushButton> ok;
  std::vector<Line> lines;
};

class ModalFenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    // Set again for each test because the font test changes the desktop size and TearDown does not
    // put it back. The expected positions, such as 250 for a 300-pixel window, rest on these 800
    // by 600 pixels.
    rt::ui::setDesktopSize(800, 600);
    rt::sys::setClock(std::make_shared<rt::sys::FakeClock>());
    rt::ui::setBoxService(std::make_shared<rt::ui::ScriptedBoxes>());
    // The queue outlives a single test, so an event left by an earlier one could otherwise reach
    // the first window opened here.
    rt::ui::clearAppEvents();
    registerModalFen();
    registerTableAccess();
  }
  void TearDown() override {
    rt::ui::clearAppEvents();
    rt::ui::setBoxService(nullptr);
    rt::sys::setClock(nullptr);
  }

  // The window that oCB names while the message window is open.
  static Seen look() {
    // Goes from oCB to the drawing area, from its cargo to the dialog, and through its children to
    // the lines and the button. Lines keep the order of the child list, which the tests compare
    // index by index. If oCB holds no window, the result stays empty.
    Seen s;
    auto da = std::dynamic_pointer_cast<rt::ui::Window>(rt::lang::getVariable("oCB").object());
    if (!da) return s;
    s.dlg = std::dynamic_pointer_cast<sv::dialogs::OZDialog>(da->cargo.object());
    for (const auto& c : da->childList()) {
      if (auto st = std::dynamic_pointer_cast<rt::ui::Static>(c))
        s.lines.push_back({st->text().toUtf8(), st->currentPos(), st->currentSize(), st->options});
      if (auto b = std::dynamic_pointer_cast<rt::ui::PushButton>(c)) s.ok = b;
    }
    return s;
  }
  // Queues a look at the window that will be open then; act closes it as the user would.
  void whileOpen(std::function<void(const Seen&)> act) {
    // The callback usually captures locals of the test by reference, so ModalFen has to run while
    // those are still in scope. One queued event serves one window; a second call needs a second
    // whileOpen.
    auto probe = std::make_shared<Probe>();
    probe->fn = [act] { act(look()); };
    // The fixture holds the probe so that it lives until the event is delivered, whatever the
    // queue itself keeps.
    probes_.push_back(probe);
    rt::ui::postAppEvent(ev::User, {}, {}, probe);
  }
  static void clickOk(const Seen& s) { rt::ui::postAppEvent(ev::Activate, {}, {}, s.ok); }
  // The key is addressed straight to the given window; the application's focus is not moved.
  static void press(int key, const rt::ObjectPtr& focus) { rt::ui::postAppEvent(ev::Keyboard, Value(key), {}, focus); }
  // Close events left in the queue would end the caller's own loop.
  static int closesLeft() {
    // Qt's pending work runs first so that anything it still posts is counted too. The loop then
    // empties the whole queue, discarding events of other kinds.
    rt::ui::processQtEvents();
    int n = 0;
    while (rt::ui::pendingAppEvents() > 0)
      if (rt::ui::appEvent().event == ev::Close) ++n;
    return n;
  }
  std::vector<std::shared_ptr<Probe>> probes_;
};

TEST_F(ModalFenTest, LinesAreSplitAtTheSeparatorAndStopAtAnEmptyOne) {
  struct Case {
    const char* text;
    std::vector<const char*> lines;
    // What OK answers is the text not yet consumed, without its trailing blanks. From
    // "Erste;;Dritte; Vierte  " the line "Erste" is taken with its separator; the rest starts with
    // a separator, so the next line is empty and splitting stops, leaving ";Dritte; Vierte".
    // Blanks inside the shown lines are kept.
    const char* okResult;
  } cases[] = {
      {"Kasse wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ",
       {"Kasse wird schon bearbeitet! ", " Nochmal versuchen? ", " (Abbrechen mit ESC) "},
       ""},
      {"Nur eine Zeile;", {"Nur eine Zeile"}, ""},
      {"Erste;;Dritte; Vierte  ", {"Erste"}, ";Dritte; Vierte"},
      {";Gar nichts; zu sehen  ", {}, ";Gar nichts; zu sehen"},
      {"1;2;3;4;5;6;7;8;9;10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Seen seen;
    whileOpen([&](const Seen& s) {
      seen = s;
      clickOk(s);
    });
    EXPECT_EQ(ModalFen(Value(c.text), Value("W A R N U N G !")).toUtf8(), c.okResult);
    ASSERT_TRUE(seen.dlg);
    EXPECT_EQ(seen.dlg->title().toUtf8(), "W A R N U N G !");
    ASSERT_EQ(seen.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(seen.lines[i].text, c.lines[i]);
      // 30-pixel boxes from 195..225 downwards; the seventh meets the button, later ones leave
      // the drawing area.
      EXPECT_EQ(seen.lines[i].pos, (Point{20, 195 - 30 * static_cast<int>(i)}));
      EXPECT_EQ(seen.lines[i].size, (Size{260, 30}));
      EXPECT_EQ(seen.lines[i].options, rt::ui::textopt::Center | rt::ui::textopt::VCenter);
    }
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(seen.ok->caption().text().toUtf8(), "OK");
    // The dialog is already destroyed at this point, yet its last size can still be read through
    // the reference in seen.
    const Size da = seen.dlg->drawingArea()->currentSize();
    EXPECT_EQ(seen.ok->currentPos(), (Point{(da.w - 72) / 2, 12}));
    EXPECT_EQ(seen.ok->currentSize(), (Size{72, 24}));
    EXPECT_TRUE(seen.ok->tabStop);
    EXPECT_TRUE(seen.dlg->isDestroyed());
  }
}

TEST_F(ModalFenTest, EachWayOfClosingAnswersAndLeavesNothingBehind) {
  auto caller = sv::dialogs::OZDialog::make({rt::ui::appDesktop(), nullptr, Point{10, 10}, Size{500, 400}});
  caller->create();
  auto entry = rt::ui::makeCreated<rt::ui::Sle>(caller->drawingArea(), nullptr, Point{10, 10}, Size{100, 20});
  // The caller has an oCB of its own, as a calling window would, so the test can tell whether
  // ModalFen hides it while open and uncovers it afterwards.
  rt::lang::PrivateFrame callers;
  callers.declare("oCB", Value(caller->drawingArea()));
  struct Case {
    const char* how;
    std::function<void(const Seen&)> act;
    // For "eins;;zwei  " the unconsumed rest is ";zwei", which both OK and the close button
    // answer. Esc, Enter and F10 replace it with a fixed mark. With Esc and a click queued
    // together, the first one decides.
    const char* result;
  } cases[] = {
      {"Esc on a line", [](const Seen& s) { press(rt::ui::key::Esc, s.dlg->drawingArea()->childList()[0]); }, "ESC"},
      {"Enter on the button", [](const Seen& s) { press(rt::ui::key::Enter, s.ok); }, "!"},
      {"F10 on the window", [](const Seen& s) { press(rt::ui::key::F10, s.dlg); }, "!"},
      {"OK button", [](const Seen& s) { clickOk(s); }, ";zwei"},
      {"Esc and a click on OK at once",
       [](const Seen& s) {
         press(rt::ui::key::Esc, s.ok);
         clickOk(s);
       },
       "ESC"},
      {"close button", [](const Seen& s) { rt::ui::postAppEvent(ev::Close, {}, {}, s.dlg); }, ";zwei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    rt::ui::setAppFocus(entry);
    rt::ui::processQtEvents();
    // Confirms the starting point; without it the focus check after the call could pass or fail
    // for reasons unrelated to ModalFen.
    ASSERT_EQ(rt::ui::appFocus(), entry);
    Seen seen;
    bool modal = false;
    whileOpen([&](const Seen& s) {
      seen = s;
      // Read inside the loop, because the dialog is destroyed by the time ModalFen returns.
      modal = s.dlg->modalState() == rt::ui::modal::Application;
      c.act(s);
    });
    EXPECT_EQ(ModalFen(Value("eins;;zwei  "), Value(), Value(caller->drawingArea())).toUtf8(), c.result);
    ASSERT_TRUE(seen.dlg);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(seen.dlg->isDestroyed());
    EXPECT_EQ(closesLeft(), 0);
    rt::ui::processQtEvents();
    EXPECT_EQ(rt::ui::appFocus(), entry);
    // The window's own oCB is gone; the caller's is visible again.
    EXPECT_EQ(rt::lang::getVariable("oCB").object(), caller->drawingArea());
    // Nothing of the closed window lives on once the look at it is let go.
    std::vector<std::weak_ptr<rt::ui::Window>> parts{seen.dlg, seen.dlg->drawingArea(), seen.ok};
    // Drops the test's own strong references, leaving only the weak ones. Any reference still held
    // elsewhere, for example in a queue or a cargo, would then show up as a part that has not
    // expired.
    seen = {};
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_TRUE(parts[i].expired()) << i;
  }
  caller->destroy();
}

TEST_F(ModalFenTest, DefaultsAndPlacementOverTheCaller) {
  char tmpl[] = "/tmp/svmfXXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir + "/")));
  rt::db::createTable("t", rt::db::Layout({{"NR", 'N', 4, 0}}));
  rt::db::useArea(false, "", "t", "", false);
  for (int i = 0; i < 20; ++i) rt::db::areas().current().append();
  // The default text names the current record, so the test stands on a record that is neither the
  // first nor the last.
  rt::db::areas().current().goTo(12);

  auto caller = sv::dialogs::OZDialog::make({rt::ui::appDesktop(), nullptr, Point{100, 50}, Size{600, 420}});
  caller->create();
  // Links the drawing area back to its dialog, the same link look() follows in the message window.
  // The case placed over this area expects that dialog as owner.
  caller->drawingArea()->cargo = Value(caller);
  const Size callerArea = caller->drawingArea()->currentSize();
  struct Case {
    const char* what;
    Value over, width, height;
    // Centred, with y 10 pixels higher in value: on 800 by 600 a 300 by 300 window gets
    // (800-300)/2 = 250 and (600-300+20)/2 = 160. Over a caller only the size of its drawing area
    // counts; the caller's own position of 100, 50 does not enter.
    Point pos;
    Size size;
    // Both heights fit three quarters of the height less one 30-pixel box: 300 gives 225-30 = 195,
    // and 200 gives 150-30 = 120.
    int firstLineY;
    rt::ui::WindowPtr owner;
  } cases[] = {
      {"desktop", Value(), Value(), Value(), Point{250, 160}, Size{300, 300}, 195, nullptr},
      {"over the caller's drawing area", Value(caller->drawingArea()), Value(), Value(),
       Point{(callerArea.w - 300) / 2, (callerArea.h - 300 + 20) / 2}, Size{300, 300}, 195, caller},
      {"a size of its own", Value(), Value(400), Value(200), Point{200, 210}, Size{400, 200}, 120, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    Point pos;
    whileOpen([&](const Seen& s) {
      seen = s;
      pos = s.dlg->currentPos();
      clickOk(s);
    });
    // Goes through the evaluator to cover a call with no arguments, as opposed to the empty values
    // passed below.
    EXPECT_EQ(rt::lang::evaluate(Text("ModalFen()")).text().toUtf8(), "") << "no argument at all";
    // Cleared so that the checks below cannot pass on the window of the first call.
    seen = {};
    whileOpen([&](const Seen& s) {
      seen = s;
      pos = s.dlg->currentPos();
      clickOk(s);
    });
    ModalFen(Value(), Value(), c.over, c.width, c.height);
    ASSERT_TRUE(seen.dlg);
    EXPECT_EQ(seen.dlg->title().toUtf8(), "A C H T U N G !");
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_EQ(seen.lines[0].text, "Datensatz 12 ist z.Zt. gesperrt!");
    EXPECT_EQ(seen.lines[0].pos.y, c.firstLineY);
    EXPECT_EQ(seen.lines[0].size.w, c.size.w - 40);
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(seen.dlg->currentSize(), c.size);
    EXPECT_EQ(seen.dlg->parent(), rt::ui::appDesktop());
    EXPECT_EQ(seen.dlg->owner(), c.owner);
    EXPECT_FALSE(seen.dlg->minButton);
    EXPECT_FALSE(seen.dlg->maxButton);
    EXPECT_TRUE(seen.dlg->taskList);
    EXPECT_EQ(seen.dlg->drawingArea()->presParam(rt::ui::pp::Bg).num(), rt::ui::color::Neutral);
  }
  caller->destroy();
  // The table is closed before the directory holding its file is removed.
  rt::db::areas().closeAll();
  rt::sys::resetSettings();
  std::filesystem::remove_all(dir);
}

// Above 1200 pixels of desktop the dialog font is 12 points: the window widens until every line
// fits its box (centred anew), and never becomes narrower than asked.
TEST_F(ModalFenTest, GrowsToFitItsLinesAtTheLargerFontButNeverShrinks) {
  const char* kLong = "Das Fallfenster ist noch nicht gebaut. ; Das Programm wird beendet. ";
  struct Case {
    int desktopWidth;
    const char* text;
    Value width;
    bool wider;
  } cases[] = {
      {1280, kLong, Value(), true},
      {800, kLong, Value(), false},
      {1280, "Kurz", Value(), false},
      {1280, kLong, Value(520), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.desktopWidth) + " " + c.text);
    rt::ui::setDesktopSize(c.desktopWidth, c.desktopWidth * 4 / 5);
    // 300 is the width used when none is given, so "wider" is measured against that or the case's
    // own width.
    const int asked = c.width.isNumber() ? static_cast<int>(c.width.num()) : 300;
    Seen seen;
    Point pos;
    Text font;
    Size area;
    whileOpen([&](const Seen& s) {
      seen = s;
      pos = s.dlg->currentPos();
      // Font and area are taken while the window is open, so the measurements below use what was
      // really on display.
      font = s.dlg->presParam(rt::ui::pp::Font).text();
      area = s.dlg->drawingArea()->currentSize();
      clickOk(s);
    });
    ModalFen(Value(c.text), Value("H I N W E I S"), Value(), c.width);
    ASSERT_TRUE(seen.dlg);
    const int w = seen.dlg->currentSize().w;
    if (c.wider) EXPECT_GT(w, asked);
    else EXPECT_EQ(w, asked);
    // Only the width adapts to the text; the height stays at its default.
    EXPECT_EQ(seen.dlg->currentSize().h, 300);
    EXPECT_EQ(pos.x, (c.desktopWidth - w) / 2);
    for (const Line& l : seen.lines) {
      // Two conditions are needed: the text fits its box, and the box ends inside the drawing
      // area. A box widened without its window would pass the first alone.
      EXPECT_LE(rt::ui::textWidth(font, Text::fromUtf8(l.text)), l.size.w) << l.text;
      EXPECT_LE(l.pos.x + l.size.w, area.w) << l.text;
    }
  }
}

}  // namespace
}  // namespace sv::startup
