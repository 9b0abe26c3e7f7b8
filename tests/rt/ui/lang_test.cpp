#include <QLineEdit>

#include "fixture.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/errors.h"
#include "rt/ui/keys.h"

namespace rt::ui::test {
namespace {

class ProgramTexts : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    installLanguage();
  }
};

TEST_F(ProgramTexts, WindowsAreMadeAndUsedByName) {
  rt::lang::PrivateFrame frame;
  frame.declare("oDlg", rt::lang::evaluate(Text("XbpDialog():new(AppDesktop(), , {10, 10}, {300, 200}):create()")));
  auto dlg = rt::lang::getVariable("oDlg").as<Dialog>();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isCreated());
  frame.declare("oSle", rt::lang::evaluate(Text("XbpSle():new(oDlg:drawingArea, , {5, 5}, {120, 22})")));
  rt::lang::evaluate(Text("oSle:bufferLength := 10"));
  rt::lang::evaluate(Text("oSle:cargo := \"Name\""));
  rt::lang::evaluate(Text("oSle:create()"));
  rt::lang::evaluate(Text("oSle:setData(\"Weber\")"));
  auto sle = rt::lang::getVariable("oSle").as<Sle>();
  ASSERT_TRUE(sle);
  EXPECT_EQ(sle->bufferLength, 10);
  EXPECT_EQ(sle->cargo.text(), Text("Name"));
  EXPECT_EQ(sle->text(), Text("Weber"));
  EXPECT_TRUE(rt::lang::evaluate(Text("oSle:isDerivedFrom(\"XbpSle\")")).logical());
  EXPECT_EQ(rt::lang::evaluate(Text("oSle:currentPos()[2]")).num(), 5);
  rt::lang::evaluate(Text("oSle:setPos({7, 8})"));
  EXPECT_EQ(sle->currentPos(), (Point{7, 8}));

  // A slot set from a program text runs when the loop dispatches; AppEvent gives back by reference.
  frame.declare("nKey", Value(0));
  rt::lang::evaluate(Text("oSle:keyboard := {|mp1, mp2, o| nKey := mp1}"));
  rt::lang::evaluate(Text("PostAppEvent(1048580, 65, NIL, oSle)"));
  frame.declare("mp1");
  frame.declare("mp2");
  frame.declare("oXbp");
  EXPECT_EQ(rt::lang::evaluate(Text("AppEvent(@mp1, @mp2, @oXbp)")).num(), ev::Keyboard);
  EXPECT_EQ(rt::lang::getVariable("mp1").num(), 65);
  EXPECT_EQ(rt::lang::getVariable("oXbp").object(), sle);
  rt::lang::evaluate(Text("oXbp:handleEvent(1048580, mp1, mp2)"));
  EXPECT_EQ(rt::lang::getVariable("nKey").num(), 65);
  EXPECT_EQ(sle->text(), Text("AWeber"));  // setData leaves the cursor at the start
}

TEST_F(ProgramTexts, BoxesAndErrorsInSlots) {
  boxes_->answer(6);
  EXPECT_EQ(rt::lang::evaluate(Text("ConfirmBox(, \"Weitermachen?\", \"Datensatz ist schon gesperrt\", 4, 32)")).num(), 6);
  // An error inside a slot goes to the error dialog; "Abbrechen" returns to the loop.
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{200, 100});
  dlg->setSlot("close", Value(rt::lang::compileBlock(Text("{|| 1 + \"a\"}"))));
  boxes_->answer(mb::ErrCancel);
  postAppEvent(ev::Close, {}, {}, dlg);
  postAppEvent(ev::User, {}, {}, nullptr);
  dispatchAppEvent(appEvent());
  EXPECT_EQ(boxes_->asked.back().kind, BoxRequest::Error);
  EXPECT_EQ(nextAppEvent(), ev::User);
}

}  // namespace
}  // namespace rt::ui::test
