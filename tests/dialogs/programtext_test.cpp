// What program texts of descriptions reach by name.
#include <gtest/gtest.h>

#include "dialogs/ozdialogv.h"
#include "guifixture.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/errors.h"
#include "rt/ui/window.h"

namespace sv::dialogs::test {
namespace {

using rt::Value;
using rt::lang::evaluate;

class ProgramTexts : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    registerDialogClasses();
    rt::ui::installLanguage();
    frame = std::make_unique<rt::lang::PrivateFrame>();
    frame->declare("oDlg");
    frame->declare("oOther");
  }
  void TearDown() override {
    if (auto d = rt::lang::getVariable("oDlg").as<OZDialog>()) d->destroy();
    frame.reset();
    GuiTest::TearDown();
  }
  std::unique_ptr<rt::lang::PrivateFrame> frame;
};

TEST_F(ProgramTexts, DialogIsMadeAndUsedByName) {
  evaluate("oDlg := OZDialog():new(, , {10, 20}, {300, 200})");
  auto d = rt::lang::getVariable("oDlg").as<OZDialog>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->currentPos(), (rt::ui::Point{10, 20}));
  EXPECT_EQ(d->currentSize(), (rt::ui::Size{300, 200}));
  EXPECT_TRUE(evaluate("oDlg:isDerivedFrom('XbpDialog') .AND. oDlg:isDerivedFrom('SCManager')").logical());
  EXPECT_EQ(evaluate("oDlg:area").num(), 0);

  EXPECT_TRUE(evaluate("oDlg:create()").as<OZDialog>() == d);
  EXPECT_TRUE(d->isCreated());
  EXPECT_EQ(evaluate("oDlg:area").num(), rt::db::areas().selected());

  evaluate("oDlg:aData1 := {1, 2, 3}");
  EXPECT_EQ(d->aData1.arr().size(), 3u);
  EXPECT_EQ(evaluate("Len(oDlg:editControls)").num(), 0);
  EXPECT_FALSE(evaluate("oDlg:HandleShortcut(327745)").logical());
  EXPECT_TRUE(evaluate("oDlg:InitShortCuts(oDlg)").as<OZDialog>() == d);
  EXPECT_TRUE(evaluate("oDlg:GetShortCut(327745)").isNil());
  EXPECT_FALSE(evaluate("oDlg:writeData()").logical());  // no table: nothing to write
  EXPECT_FALSE(evaluate("oDlg:lockRefused").logical());
  EXPECT_TRUE(evaluate("oDlg:validateAll()").logical());

  evaluate("oDlg:destroy()");
  EXPECT_TRUE(d->isDestroyed());
  evaluate("oDlg:destroy()");
}

TEST_F(ProgramTexts, DialogWithoutPositionIsCentred) {
  evaluate("oDlg := OZDialog():new(, , , {300, 200})");
  auto d = rt::lang::getVariable("oDlg").as<OZDialog>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->currentSize(), (rt::ui::Size{100, 100}));
  EXPECT_EQ(d->currentPos(), (rt::ui::Point{350, 250}));
}

TEST_F(ProgramTexts, TabPageByName) {
  evaluate("oDlg := OZDialog():new(, , {0, 0}, {400, 300})");
  evaluate("oDlg:create()");
  rt::lang::PrivateFrame f;
  f.declare("oPage");
  evaluate("oPage := OZTabPage():new(oDlg:drawingArea, , {0, 0}, {300, 200}):create()");
  auto page = rt::lang::getVariable("oPage").as<OZTabPage>();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isCreated());
  EXPECT_TRUE(evaluate("oPage:isDerivedFrom('XbpTabPage')").logical());
  EXPECT_TRUE(evaluate("oPage:Fenster:drawingArea == oPage:drawingArea").logical());
  EXPECT_EQ(evaluate("oPage:Fenster:currentSize()[2]").num(), 185);
}

TEST_F(ProgramTexts, SetFunctionByName) {
  evaluate("__SETFUNCTION(10, 'Ende')");
  EXPECT_TRUE(functionKeyBinding(-9).isBlock());
}

// A window running its own loop holds typing only that loop may store or drop: whatever a program
// text does to it, the window stays. A close the text sends it is no close at all; one posted to it
// and passed on by a nested loop reaches the loop once, unless a refused save dropped it.
TEST_F(ProgramTexts, OnlyTheDialogsOwnLoopClosesIt) {
  struct Case {
    const char* what;
    const char* text;
    bool dropped;  // as a refused save drops the closes waiting
    bool loopGetsAClose;
  };
  const Case cases[] = {
      {"its destroy", "oDlg:destroy()", false, false},
      {"its hide", "oDlg:hide()", false, false},
      {"another parent, then its destroy", "(oOther := XbpDialog():new():create(), oDlg:setParent(oOther), oOther:destroy())", false, false},
      {"its close", "oDlg:close()", false, false},
      {"a close sent to it", "oDlg:handleEvent(1048632, 1, NIL)", false, false},
      {"a close posted to it and passed on by a nested loop", "PostAppEvent(1048632, 1, , oDlg)", false, true},
      {"the same, dropped", "PostAppEvent(1048632, 1, , oDlg)", true, false},
  };
  for (const Case& c : cases) {
    evaluate("oDlg := OZDialog():new(, , {10, 20}, {300, 200}):create()");
    auto d = rt::lang::getVariable("oDlg").as<OZDialog>();
    ASSERT_TRUE(d);
    {
      rt::ui::OwnLoop loop(d);
      evaluate(c.text);
      runPendingEvents();  // a print's or a box's loop inside the window's turn
      EXPECT_FALSE(d->isDestroyed()) << c.what;
      EXPECT_TRUE(d->visibleOnCreate()) << c.what;
      EXPECT_EQ(d->parent(), rt::ui::appDesktop()) << c.what;
      if (c.dropped) d->dropHeldClose();
      // The user's next key comes after whatever the loop gets first.
      rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(65), {}, d);
      rt::ui::AppEventRecord e = loop.next();
      if (c.loopGetsAClose) {
        EXPECT_EQ(e.event, rt::ui::ev::Close) << c.what;
        EXPECT_EQ(e.obj, d) << c.what;
        // The loop's own close goes through to the dialog's close, which takes it down.
        loop.dispatch(e);
        EXPECT_TRUE(d->isDestroyed()) << c.what;
        e = loop.next();
      }
      EXPECT_EQ(e.event, rt::ui::ev::Keyboard) << c.what;
    }
    d->destroy();
    EXPECT_TRUE(d->isDestroyed()) << c.what;
  }
}

// A program text may move and size the program's main window, but never out of the user's reach:
// on the screen and not below a usable size; its disable ends when the window's loop goes on.
TEST_F(ProgramTexts, TheKeptWindowStaysWithinReach) {
  struct Case {
    const char* text;
    rt::ui::Point pos;  // {-1, -1}: any place on the screen
    rt::ui::Size size;  // {-1, -1}: as before
  };
  const rt::ui::Size screen = rt::ui::appDesktop()->clientSize();
  ASSERT_GE(screen.w, 400);
  ASSERT_GE(screen.h, 300);
  const Case cases[] = {
      {"oDlg:setPos({40, 50})", {40, 50}, {-1, -1}},  // a move on the screen is the text's to make
      {"oDlg:setPos({-10000, -10000})", {0, 0}, {-1, -1}},
      {"oDlg:setPos({100000, 100000})", {-1, -1}, {-1, -1}},
      {"oDlg:setSize({0, 0})", {-1, -1}, {320, 200}},
      {"oDlg:setPosAndSize({-10000, 10000}, {1, 1})", {0, -1}, {320, 200}},
      {"oDlg:configure(, , {-10000, -10000}, {0, 0})", {0, 0}, {320, 200}},
      {"oDlg:create(, , {-10000, -10000}, {0, 0})", {0, 0}, {320, 200}},
  };
  for (const Case& c : cases) {
    evaluate("oDlg := OZDialog():new(, , {10, 20}, {400, 300}):create()");
    auto d = rt::lang::getVariable("oDlg").as<OZDialog>();
    ASSERT_TRUE(d);
    d->keep(true);
    evaluate(c.text);
    const rt::ui::Point p = d->currentPos();
    const rt::ui::Size s = d->currentSize();
    if (c.pos.x >= 0) {
      EXPECT_EQ(p.x, c.pos.x) << c.text;
    }
    if (c.pos.y >= 0) {
      EXPECT_EQ(p.y, c.pos.y) << c.text;
    }
    const rt::ui::Size asked = c.size.w < 0 ? rt::ui::Size{400, 300} : c.size;
    EXPECT_EQ(s, asked) << c.text;
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + s.w <= screen.w && p.y + s.h <= screen.h) << c.text;
    d->keep(false);
    d->destroy();
  }
  evaluate("oDlg := OZDialog():new(, , {10, 20}, {400, 300}):create()");
  auto d = rt::lang::getVariable("oDlg").as<OZDialog>();
  d->keep(true);
  evaluate("oDlg:disable()");
  EXPECT_FALSE(d->isEnabled());
  d->loopTakesNext();
  EXPECT_TRUE(d->isEnabled());
  // The window's own code may keep it disabled.
  d->disable();
  d->loopTakesNext();
  EXPECT_FALSE(d->isEnabled());
  d->keep(false);
  d->destroy();
}

// A close posted to the outer window and taken by the loop of a window opened over it goes back
// to the outer window's loop; the inner window's own close still ends it.
TEST_F(ProgramTexts, AnInnerLoopHandsTheOuterWindowsCloseBack) {
  evaluate("oDlg := OZDialog():new(, , {10, 20}, {300, 200}):create()");
  auto outer = rt::lang::getVariable("oDlg").as<OZDialog>();
  auto inner = OZDialog::make({.pos = rt::ui::Point{30, 40}, .size = rt::ui::Size{200, 100}});
  inner->create();
  rt::ui::OwnLoop outerLoop(outer);
  {
    rt::ui::OwnLoop innerLoop(inner);
    evaluate("PostAppEvent(1048632, 1, , oDlg)");
    rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, inner);
    for (int i = 0; i < 2; ++i) innerLoop.dispatch(innerLoop.next());
    EXPECT_FALSE(outer->isDestroyed());
    EXPECT_TRUE(inner->isDestroyed());
  }
  const rt::ui::AppEventRecord e = outerLoop.next();
  EXPECT_EQ(e.event, rt::ui::ev::Close);
  EXPECT_EQ(e.obj, outer);
}

}  // namespace
}  // namespace sv::dialogs::test
