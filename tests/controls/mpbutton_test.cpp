/*
 * Checks what a press on a button does. Caption and program text choose the action when the button
 * is made; a press then writes the dialog back and either posts a close or runs the text and
 * reloads. Most tests use a FakeDialog as owner, which logs the calls it gets and can refuse the
 * write-back, while one uses a real dialog against a lock held from outside. A press handles a
 * single event, so what it posts can be looked at before it takes effect. PButtProg, which runs a
 * program text, is also called directly.
 */
#include "controls/mpbutton.h"

#include <gtest/gtest.h>

#include "controls/datalink.h"
#include "controls/mget.h"
#include "dialogs/ozdialogv.h"
#include "../dialogs/lockholder.h"
#include "fixture.h"
#include "rt/ui/controls.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::controls::test {
namespace {

// The owner dialog as the button sees it: writeData, readData, lockRefused and recordDeleted by
// name.
class FakeDialog final : public rt::Object {
 public:
  bool hasMethod(std::string_view n) const override {
    return rt::namesEqual(n, "writeData") || rt::namesEqual(n, "readData");
  }
  Value callMethod(std::string_view n, Args&) override {
    // Each entry joins the method name with the area selected at that moment, such as writeData@3,
    // so one comparison checks order, count and area together.
    calls.push_back(std::string(n) + "@" + std::to_string(rt::db::areas().selected()));
    if (rt::namesEqual(n, "writeData")) return Value(!refuse);
    return Value();
  }
  bool hasMember(std::string_view n) const override {
    return rt::namesEqual(n, "lockRefused") || rt::namesEqual(n, "recordDeleted");
  }
  // A refusal shows in two places: writeData answers false and lockRefused reads true, both from
  // refuse.
  Value getMember(std::string_view n) override { return Value(rt::namesEqual(n, "recordDeleted") ? deleted : refuse); }
  bool refuse = false, deleted = false;
  std::vector<std::string> calls;
};

class Buttons : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    owner = std::make_shared<FakeDialog>();
    rt::lang::registerFunction("Zaehle", [this](Args& a) {
      ++runs;
      // Keeps the first argument of each call that has one, so a test can see what the program
      // text could read when it ran.
      if (a.count() > 0) got.push_back(a[0]);
      return Value(41);
    });
  }
  std::shared_ptr<MPButton> button(const char* caption, const char* program) {
    MPButton::Init i;
    i.parent = area;
    i.dialog = owner;
    i.pos = {10, 10};
    i.size = {80, 24};
    i.caption = caption;
    i.program = program;
    i.data = link::ownPlace(Value::array());
    auto b = std::make_shared<MPButton>(i);
    b->create();
    return b;
  }
  // Dispatches a single event, so a close or focus change that the press posts stays in the queue
  // for the checks.
  void press(const std::shared_ptr<MPButton>& b) {
    rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, b);
    rt::ui::dispatchAppEvent(rt::ui::appEvent());
  }
  bool closePosted() {
    Value mp1, mp2;
    rt::ObjectPtr obj;
    // The close names no target object and has no first parameter.
    return rt::ui::nextAppEvent(&mp1, &mp2, &obj) == rt::ui::ev::Close && !obj && mp1.isNil();
  }
  std::shared_ptr<FakeDialog> owner;
  int runs = 0;
  std::vector<Value> got;
};

TEST_F(Buttons, TheCaptionChoosesTheActionOnce) {
  // A caption that begins with OK in any case wins over the program text. A tilde in front or a
  // lone O does not count as OK, so there the text decides, and a blank text leaves no action.
  struct Case {
    const char* caption;
    const char* program;
    MPButton::Action action;
  } cases[] = {
      {"OK", "Zaehle()", MPButton::Action::Ok}, {"ok...", "", MPButton::Action::Ok},
      {"Ok", "", MPButton::Action::Ok},         {"oK schließen", "", MPButton::Action::Ok},
      {"~OK", "Zaehle()", MPButton::Action::Program}, {"O", "Zaehle()", MPButton::Action::Program},
      {"~OK", "", MPButton::Action::None},      {"Drucken", "   ", MPButton::Action::None},
      {"", "Zaehle()", MPButton::Action::Program},
  };
  for (const auto& c : cases)
    EXPECT_EQ(button(c.caption, c.program)->action(), c.action) << c.caption;
  auto b = button("Drucken", "Zaehle()");
  // The new caption would mean Ok for a new button, but the action was settled at construction.
  b->setCaption(Value("OK"));
  EXPECT_EQ(b->action(), MPButton::Action::Program);
}

TEST_F(Buttons, OkWritesBackAndPostsTheCloseWithoutRunningTheText) {
  auto b = button("OK", "Zaehle()");
  press(b);
  // There is no readData after it, since the dialog is about to close.
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"writeData@1"}));
  EXPECT_TRUE(closePosted());
  EXPECT_EQ(runs, 0);
}

TEST_F(Buttons, ARefusedLockStopsOkAndProgramButtons) {
  owner->refuse = true;
  press(button("OK", ""));
  EXPECT_EQ(rt::ui::pendingAppEvents(), 0u);
  press(button("Weiter", "Zaehle()"));
  EXPECT_EQ(runs, 0);
  // Each button tried to write once and stopped there: nothing ran, closed or reloaded.
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"writeData@1", "writeData@1"}));
}

// A record found deleted is refused too, but that holds no button: the user leaves it with one.
TEST_F(Buttons, ARecordFoundDeletedStopsNoButton) {
  // With both set, the write-back still answers false, and recordDeleted is what lets the buttons
  // go on.
  owner->refuse = owner->deleted = true;
  press(button("Weiter", "Zaehle()"));
  EXPECT_EQ(runs, 1);
  press(button("OK", ""));
  EXPECT_TRUE(closePosted());
}

TEST_F(Buttons, NoActionDoesNothing) {
  press(button("Drucken", "  "));
  EXPECT_TRUE(owner->calls.empty());
  EXPECT_EQ(rt::ui::pendingAppEvents(), 0u);
}

TEST_F(Buttons, ProgramRunsBetweenWriteBackAndReloadInTheAreaThatWasSelected) {
  rt::lang::PrivateFrame frame;
  frame.declare("oFocSle");
  auto field = rt::ui::makeCreated<rt::ui::Sle>(area, nullptr, Point{10, 100}, Size{80, 20});
  // oFocSle names the entry that gets the focus back after the program has run.
  rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(field)));
  rt::db::areas().select(3);
  // The program itself switches to area 2. Both logged calls carry area 3, so the old selection is
  // back before the reload.
  press(button("Weiter", "Zaehle(DbSelectArea(2))"));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(rt::db::areas().selected(), 3);
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"writeData@3", "readData@3"}));
  // The focus moves through the event queue, so the waiting events must be handled before it is
  // checked.
  drain();
  EXPECT_EQ(rt::ui::appFocus(), field);
}

TEST_F(Buttons, TheFocusGoesBackHarmlesslyToADestroyedEntry) {
  rt::lang::PrivateFrame frame;
  frame.declare("oFocSle");
  auto field = rt::ui::makeCreated<rt::ui::Sle>(area, nullptr, Point{10, 100}, Size{80, 20});
  rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(field)));
  // The variable still refers to the entry although its window is gone, and the press must
  // nevertheless get through both write-back and reload.
  field->destroy();
  press(button("Weiter", "Zaehle()"));
  drain();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(owner->calls.size(), 2u);
}

// A program that opened a dialog, whose entry became the last focused one, and closed it again:
// the focus goes back to the caller's entry, so the keys the user types next have a receiver.
TEST_F(Buttons, AfterADialogTheProgramOpenedAndClosedTheFocusGoesBackToTheEntryBefore) {
  rt::lang::PrivateFrame frame;
  frame.declare("oFocSle");
  auto field = rt::ui::makeCreated<rt::ui::Sle>(area, nullptr, Point{10, 100}, Size{80, 20});
  rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(field)));
  rt::lang::registerFunction("Nebendialog", [](Args&) {
    auto other = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{50, 50}, Size{200, 100});
    auto entry = rt::ui::makeCreated<rt::ui::Sle>(other->drawingArea(), nullptr, Point{5, 5}, Size{80, 20});
    // Overwrites the variable with an entry that is destroyed a moment later. Reading oFocSle
    // after the program would give the dead entry, so the button has to rely on the one from
    // before.
    rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(entry)));
    other->destroy();
    return Value();
  });
  auto b = button("Weiter", "Nebendialog()");
  rt::ui::setAppFocus(b);
  press(b);
  drain();
  EXPECT_EQ(rt::ui::appFocus(), field);
}

TEST_F(Buttons, PButtProgCallsBlocksAndEvaluatesOtherTexts) {
  // A text that starts with the block sign is evaluated and the resulting block called. With a
  // blank in front, as below, it is just evaluated, so the count does not move.
  PButtProg("{|| Zaehle()}");
  EXPECT_EQ(runs, 1);
  PButtProg(" {|| Zaehle()}");  // an expression whose block is discarded
  EXPECT_EQ(runs, 1);
  PButtProg("Zaehle(cT)");
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text(), Text("Zaehle(cT)"));  // cT holds the text while it runs
  // The variable lives no longer than the run.
  EXPECT_FALSE(rt::lang::variableExists("cT"));
  // A leading brace without a block behind it raises an error.
  EXPECT_THROW(PButtProg("{Zaehle()}"), rt::Error);
}

TEST_F(Buttons, ProgramTextsSeeTheFontAtTheMomentOfThePress) {
  rt::lang::PrivateFrame frame;
  frame.declare("nFontR", Value("8.Arial"));
  auto b = button("Weiter", "Zaehle(nFontR)");
  // Changed after the button was made, so the text has to look the variable up at the press and
  // not keep the earlier 8.Arial.
  rt::lang::setVariable("nFontR", Value("10.Arial"));
  press(b);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text(), Text("10.Arial"));
}

TEST_F(Buttons, ProgramTextsReachPButtProgAndTheButtonByName) {
  registerButtonClasses();
  EXPECT_TRUE(rt::lang::evaluate("PButtProg(, '{|| Zaehle()}', 'x', , )").logical());
  EXPECT_EQ(runs, 1);
  rt::lang::declarePublic("oArea", Value(rt::ObjectPtr(area)));
  // The array needs a variable of its own, as the program text passes it by reference with @.
  rt::lang::declarePublic("aDaten", Value::array());
  Value b = rt::lang::evaluate("MPButton():new(oArea, , {1, 1}, {60, 20}, , , 'Zaehle()', 'Los', @aDaten, , , .T.)");
  ASSERT_TRUE(b.as<MPButton>());
  EXPECT_EQ(b.as<MPButton>()->action(), MPButton::Action::Program);
  EXPECT_TRUE(b.as<MPButton>()->tabStop);
}

using sv::dialogs::test::LockHolder;

TEST_F(Buttons, TheDialogsRefusedLockKeepsTheTypingOnScreen) {
  // The dialog is bound to the area selected while it is made, here area 2 with "Berg" as its
  // current record.
  rt::db::areas().select(2);
  auto dialog = sv::dialogs::OZDialog::make({.pos = Point{0, 0}, .size = Size{400, 300}});
  dialog->create();
  owner = nullptr;
  EntryArgs a;
  a.parent = dialog->drawingArea();
  a.pos = {10, 100};
  a.size = {150, 22};
  a.field = 1;
  a.length = 10;
  a.area = Value(2);
  auto name = std::make_shared<MGetX>(a);
  name->create();
  dialog->addEditControl(name);
  name->setData(Value("Geändert"));
  // setData is not typing, so the entry is marked by hand as one that the write-back must store.
  name->changed = true;
  MPButton::Init i;
  i.parent = dialog->drawingArea();
  i.dialog = dialog;
  i.caption = "OK";
  auto ok = std::make_shared<MPButton>(i);
  i.caption = "Weiter";
  i.program = "Zaehle()";
  auto next = std::make_shared<MPButton>(i);
  ok->create();
  next->create();
  // Two answers, one for each of the two presses that meet the lock.
  boxes->answer(rt::ui::mb::AnsOk).answer(rt::ui::mb::AnsOk);
  {
    // Locks record 2, the dialog's current one, until the end of this block; the last press comes
    // after it and must succeed.
    LockHolder other(dir + "/kunden.dbf", 2);
    ASSERT_TRUE(other.locked());
    press(ok);
    EXPECT_EQ(rt::ui::pendingAppEvents(), 0u);  // not closed
    press(next);
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(boxes->asked.size(), 2u);
  // The entry keeps the typed text while the record still has the old name, so nothing was stored
  // and nothing reloaded over the typing.
  EXPECT_EQ(rt::trim(name->editBuffer().text()), Text("Geändert"));
  EXPECT_EQ(wa().fieldGet(1).text(), Text("Berg      "));
  // Once the other workstation lets go, OK stores and closes.
  press(ok);
  EXPECT_TRUE(closePosted());
  EXPECT_EQ(wa().fieldGet(1).text(), Text("Geändert  "));
  dialog->destroy();
}

}  // namespace
}  // namespace sv::controls::test
