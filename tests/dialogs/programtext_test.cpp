// What program texts of descriptions reach by name.
#include <gtest/gtest.h>

#include "dialogs/ozdialogv.h"
#include "guifixture.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"

namespace sv::dialogs::test {
namespace {

using rt::Value;
using rt::lang::evaluate;

class ProgramTexts : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    registerDialogClasses();
    frame = std::make_unique<rt::lang::PrivateFrame>();
    frame->declare("oDlg");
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

}  // namespace
}  // namespace sv::dialogs::test
