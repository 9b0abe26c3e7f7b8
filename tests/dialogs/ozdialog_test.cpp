/*
 * Checks how dialogs choose their font and place, close, react to becoming the active window and
 * pass the focus on with Enter, and how texts bound to function keys are typed into controls. Most
 * tests build a dialog with make(), open it with create() and put controls on its drawing area.
 * Focus changes and posted events are followed by runPendingEvents() before the result is read.
 * The selected work area and the function key texts outlast a dialog, so the tests that change
 * them put them back at the end.
 */
#include "dialogs/ozdialogv.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "guifixture.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"

namespace sv::dialogs::test {
namespace {

using rt::Value;
using namespace rt::ui;

class DialogWindow : public GuiTest {};

TEST_F(DialogWindow, FontFollowsTheDesktopWidth) {
  // The widths lie on both sides of each limit: 1200 still gets the 10 point font and 1201 the 12
  // point one, and the other steps are just above 1000 and just above 750.
  const std::pair<int, const char*> cases[] = {{1201, "12.Arial"}, {1200, "10.Arial"},
                                               {1001, "10.Arial"}, {1000, "8.Arial"},
                                               {751, "8.Arial"},   {750, "7.Arial"}};
  for (auto [width, font] : cases) {
    setDesktopSize(width, 600);
    // A new frame for each width, so a font stored by the previous pass cannot make the check
    // succeed.
    rt::lang::PrivateFrame frame;
    frame.declare("cFont");
    auto d = OZDialog::make({.size = Size{300, 200}});
    EXPECT_EQ(d->presParam(pp::Font).text(), rt::Text(font)) << width;
    EXPECT_EQ(rt::lang::getVariable("cFont").text(), rt::Text(font)) << width;
    EXPECT_TRUE(d->cFont.isNil());  // the member stays empty
  }
  // Without a visible cFont the choice creates no variable.
  setDesktopSize(800, 600);
  auto d = OZDialog::make({});
  EXPECT_FALSE(rt::lang::variableExists("cFont"));
}

// The size counts only together with a position. Without one the 300 by 200 is ignored and a
// square of 100 is centred: on a desktop of 800 by 600 that is (800 - 100) / 2 = 350 and (600 -
// 100) / 2 = 250.
TEST_F(DialogWindow, WithoutPositionItIsHundredSquareAndCentred) {
  auto d = OZDialog::make({.size = Size{300, 200}});
  EXPECT_EQ(d->currentSize(), (Size{100, 100}));
  EXPECT_EQ(d->currentPos(), (Point{350, 250}));

  auto parent = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{500, 400});
  auto child = OZDialog::make({.parent = parent, .size = Size{300, 200}});
  // A child is centred in the parent's client area and not in its outer size, which includes the
  // frame, so the expected place is computed from what the parent reports.
  Size client = parent->clientSize();
  EXPECT_EQ(child->currentPos(), (Point{(client.w - 100) / 2, (client.h - 100) / 2}));

  auto placed = OZDialog::make({.pos = Point{20, 30}, .size = Size{300, 200}});
  EXPECT_EQ(placed->currentSize(), (Size{300, 200}));
  EXPECT_EQ(placed->currentPos(), (Point{20, 30}));
  EXPECT_TRUE(placed->taskList);
  EXPECT_FALSE(placed->maxButton);
  EXPECT_EQ(placed->borderStyle, 10);
  parent->destroy();
}

TEST_F(DialogWindow, DestroyIsHarmlessBeforeCreateAndTwice) {
  auto d = OZDialog::make({.pos = Point{0, 0}, .size = Size{200, 100}});
  // Before create() there is no window to take down, so the dialog does not count as destroyed and
  // can still be created afterwards.
  d->destroy();
  EXPECT_FALSE(d->isDestroyed());
  d->create();
  // Gives destroy() something to clear, so that the check for an empty list of edit controls means
  // something.
  d->addEditControl(makeCreated<Sle>(d->drawingArea(), nullptr, Point{5, 5}, Size{80, 20}));
  d->destroy();
  EXPECT_TRUE(d->isDestroyed());
  EXPECT_EQ(d->area(), 0);
  EXPECT_TRUE(d->editControls().empty());
  d->destroy();
}

TEST_F(DialogWindow, CloseEventDestroysTheDialog) {
  auto d = OZDialog::make({.pos = Point{0, 0}, .size = Size{200, 100}});
  d->create();
  postAppEvent(ev::Close, {}, {}, d);
  runPendingEvents();
  EXPECT_TRUE(d->isDestroyed());
}

TEST_F(DialogWindow, TabPageHoldsABorderlessDialog) {
  auto d = OZDialog::make({.pos = Point{0, 0}, .size = Size{400, 300}});
  d->create();
  auto page = OZTabPage::make(d->drawingArea(), nullptr, Point{10, 10}, Size{300, 200});
  page->create();
  const auto& f = page->fenster();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->parent(), page);
  EXPECT_EQ(f->currentPos(), (Point{0, 0}));
  // The inner dialog takes the full width of the page but is 15 lower than its 200.
  EXPECT_EQ(f->currentSize(), (Size{300, 185}));
  EXPECT_FALSE(f->minButton || f->maxButton || f->sysMenu || f->titleBar);
  EXPECT_FALSE(f->isCreated());  // whoever fills the page creates it
  // The page hands out the drawing area of its inner dialog, so controls given the page's drawing
  // area as parent end up in that dialog.
  EXPECT_EQ(page->drawingArea(), f->drawingArea());
  f->create();
  auto e = makeCreated<Sle>(page->drawingArea(), nullptr, Point{5, 5}, Size{80, 20});
  EXPECT_TRUE(e->isCreated());
  d->destroy();
}

// ---------------------------------------------------------------- becoming the active window

// The window menu as the dialog sees it: checkItem with the dialog that became active.
class WindowMenu final : public rt::Object {
 public:
  static const rt::ClassInfo& info() {
    // Built on the first call and kept for the life of the process; later calls return the same
    // object. Registering checkItem by name is what lets the dialog call it on a menu it holds
    // only as a Value.
    static rt::ClassInfo* c = [] {
      auto* i = new rt::ClassInfo("TestWindowMenu", &rt::Object::staticClassInfo());
      i->method<WindowMenu>("checkItem", [](WindowMenu& m, rt::Args& a) {
        m.checked.push_back(a[0].object());
        return Value(true);
      });
      return i;
    }();
    return *c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
  std::vector<rt::ObjectPtr> checked;
};

// Dialog a is opened with area 2 selected and b with area 3, and each selects its own area again
// when it becomes active.
TEST_F(DialogWindow, TheDialogThatBecomesActiveSelectsItsAreaAndFocusesItsCurrentControl) {
  rt::db::areas().select(2);
  auto a = OZDialog::make({.pos = Point{0, 0}, .size = Size{300, 200}});
  a->create();
  rt::db::areas().select(3);
  auto b = OZDialog::make({.pos = Point{320, 0}, .size = Size{300, 200}});
  b->create();
  auto a1 = makeCreated<Sle>(a->drawingArea(), nullptr, Point{5, 5}, Size{80, 20});
  auto a2 = makeCreated<Sle>(a->drawingArea(), nullptr, Point{5, 35}, Size{80, 20});
  auto b1 = makeCreated<Sle>(b->drawingArea(), nullptr, Point{5, 5}, Size{80, 20});
  auto menu = std::make_shared<WindowMenu>();
  a->windowMenu = Value(rt::ObjectPtr(menu));
  a->currentControl = Value(rt::ObjectPtr(a2));
  runPendingEvents();  // both are shown

  setAppFocus(b1);  // b becomes the active window
  runPendingEvents();
  EXPECT_EQ(activeWindow(), b);
  EXPECT_EQ(rt::db::areas().selected(), 3);
  // Area 1 belongs to neither dialog, so finding area 2 later proves that activating a selected
  // it. The list is emptied for the same reason: entries from the first showing would blur the
  // count.
  rt::db::areas().select(1);
  menu->checked.clear();
  // The program asks for a1, but a's currentControl is a2, and that one ends up with the focus.
  setAppFocus(a1);  // then a, by the program
  runPendingEvents();
  EXPECT_EQ(activeWindow(), a);
  EXPECT_EQ(rt::db::areas().selected(), 2);
  EXPECT_EQ(appFocus(), a2);
  EXPECT_EQ(menu->checked, (std::vector<rt::ObjectPtr>{a}));
  a->destroy();
  b->destroy();
  rt::db::areas().select(1);
}

// ---------------------------------------------------------------- Enter through the key controls

class EnterCycle : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    dlg = OZDialog::make({.pos = Point{0, 0}, .size = Size{400, 300}});
    dlg->create();
    for (int i = 0; i < 4; ++i) {
      e[i] = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{5, 5 + 30 * i}, Size{80, 20});
      dlg->addKeyControl(e[i]);
    }
    e[2]->disable();
  }
  void TearDown() override {
    dlg->destroy();
    GuiTest::TearDown();
  }
  // Calls keyHandler() directly, without the control's keyboard slot. The first run of events
  // settles the starting focus, the second carries out the move before the focus is read.
  WindowPtr focusAfter(int key, const WindowPtr& from) {
    setAppFocus(from);
    runPendingEvents();
    dlg->keyHandler(key, from);
    runPendingEvents();
    return appFocus();
  }
  std::shared_ptr<OZDialog> dlg;
  std::shared_ptr<Sle> e[4];
};

TEST_F(EnterCycle, EnterMovesOnSkippingDisabledAndWraps) {
  EXPECT_EQ(focusAfter(key::Enter, e[0]), e[1]);
  EXPECT_EQ(focusAfter(key::Enter, e[1]), e[3]);  // e[2] is disabled
  EXPECT_EQ(focusAfter(key::Enter, e[3]), e[0]);  // wraps
  EXPECT_EQ(focusAfter(key::Tab, e[0]), e[0]);    // only Enter moves
}

TEST_F(EnterCycle, EnterInAMemoOrAListBoxIsTheControls) {
  auto memo = makeCreated<Mle>(dlg->drawingArea(), nullptr, Point{200, 5}, Size{150, 60});
  auto list = makeCreated<ListBox>(dlg->drawingArea(), nullptr, Point{200, 100}, Size{150, 60});
  dlg->addKeyControl(memo);
  dlg->addKeyControl(list);
  for (const WindowPtr& w : {WindowPtr(memo), WindowPtr(list)}) {
    setAppFocus(w);
    runPendingEvents();
    // Sent as an event to the control itself, because the question is whether a memo or list box
    // keeps Enter or lets the dialog move on.
    postAppEvent(ev::Keyboard, Value(key::Enter), {}, w);
    runPendingEvents();
    EXPECT_EQ(appFocus(), w);
  }
  // The memo was registered after e[3], so it now follows where the order used to wrap to e[0].
  EXPECT_EQ(focusAfter(key::Enter, e[3]), memo);  // from an entry, Enter still moves on
}

// With e[2] disabled by SetUp, only e[3] is left. The search must end after one round and not go
// on looking for another control.
TEST_F(EnterCycle, OnlyEnabledControlKeepsTheFocus) {
  e[0]->disable();
  e[1]->disable();
  EXPECT_EQ(focusAfter(key::Enter, e[3]), e[3]);
}

TEST_F(EnterCycle, ControlOutsideTheListIsLeftAlone) {
  // Never registered with addKeyControl(), so it has no place in the order and Enter has no next
  // control to go to.
  auto other = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{200, 5}, Size{80, 20});
  EXPECT_EQ(focusAfter(key::Enter, other), other);
}

TEST_F(EnterCycle, TheKeyboardSlotOfAKeyControlCallsTheHandler) {
  EXPECT_TRUE(e[0]->slot("keyboard").isBlock());
  setAppFocus(e[0]);
  runPendingEvents();
  // Takes the way a real key takes: from the event queue through the block that addKeyControl()
  // put into the slot to the dialog's handler.
  postAppEvent(ev::Keyboard, Value(key::Enter), {}, e[0]);
  runPendingEvents();
  EXPECT_EQ(appFocus(), e[1]);
}

// The shortcut uses up the key: its block runs once, and the focus goes neither to e[1], the next
// in order, nor to e[3], the control given with the shortcut.
TEST_F(EnterCycle, AnAcceleratorNeverMovesTheFocus) {
  int ran = 0;
  dlg->addShortCut(key::Enter, e[3], Value(rt::makeBlock([&ran](rt::Args&) {
                     ++ran;
                     return Value{};
                   })));
  EXPECT_EQ(focusAfter(key::Enter, e[0]), e[0]);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace sv::dialogs::test

namespace sv::dialogs::test {
namespace {

// F1 stands apart with 28; from F2 on the number is one less than the key's, made negative, so F9
// gives -8.
TEST(FunctionKeys, RuntimeNumbersOfTheKeys) {
  EXPECT_EQ(functionKeyNumber(1), 28);
  EXPECT_EQ(functionKeyNumber(2), -1);
  EXPECT_EQ(functionKeyNumber(9), -8);
  EXPECT_EQ(functionKeyNumber(10), -9);
}

class SetFunction : public GuiTest {
 protected:
  // Key texts belong to the program and not to a dialog, so they would carry over into the next
  // test. F10 is cleared as well because the last test counts on it having no text.
  void TearDown() override {
    for (int k : {key::F1, key::F2, key::F9, key::F10}) setKeyText(k, {});
    GuiTest::TearDown();
  }
};

TEST_F(SetFunction, BindsTheKeyAndAnswersThePreviousBinding) {
  __SETFUNCTION(1, "Hilfe");
  Value bound = functionKeyBinding(28);
  EXPECT_TRUE(bound.isBlock());
  // Binding F1 again returns the very block that was in place before, so a caller can keep it, and
  // leaves a different one behind.
  Value previous = __SETFUNCTION(1, "Noch mal");
  EXPECT_TRUE(previous.exactlyEquals(bound));
  EXPECT_FALSE(functionKeyBinding(28).exactlyEquals(bound));
  __SETFUNCTION(9, "   123");
  EXPECT_TRUE(functionKeyBinding(-8).isBlock());
}

// The key pressed on the keyboard types its text into whatever has the focus: a plain entry, a
// key control of the dialog, a memo, a list box (which looks for the letter).
TEST_F(SetFunction, ThePressedKeyTypesItsTextInEveryControlThatTakesText) {
  __SETFUNCTION(9, "   123");
  __SETFUNCTION(2, "B");
  auto dlg = OZDialog::make({.pos = Point{0, 0}, .size = Size{400, 300}});
  dlg->create();
  const WindowPtr da = dlg->drawingArea();
  auto plain = makeCreated<Sle>(da, nullptr, Point{5, 5}, Size{120, 20});
  auto keyed = makeCreated<Sle>(da, nullptr, Point{5, 35}, Size{120, 20});
  dlg->addKeyControl(keyed);
  auto memo = makeCreated<Mle>(da, nullptr, Point{5, 65}, Size{120, 60});
  auto list = make<ListBox>(da, nullptr, Point{200, 5}, Size{120, 100});
  for (const char* t : {"Abel", "Berg", "Clausen"}) list->addItem(rt::Text(t));
  list->create();
  auto press = [](const WindowPtr& w, Qt::Key k) {
    setAppFocus(w);
    runPendingEvents();
    // Clicks the key on the Qt widget, so the whole way from the toolkit to the control is covered
    // and not just the runtime's own event queue.
    QTest::keyClick(w->widget(), k);
    runPendingEvents();
  };
  for (const auto& e : {plain, keyed}) {
    press(e, Qt::Key_F9);
    // The leading blanks must arrive too. The keyed entry also shows that the dialog's key handler
    // lets the typed text through.
    EXPECT_EQ(e->text(), rt::Text("   123"));
  }
  press(memo, Qt::Key_F9);
  EXPECT_EQ(memo->editBuffer().text(), rt::Text("   123"));
  press(list, Qt::Key_F2);
  // The typed "B" finds "Berg", the second item; marked() counts from 1.
  EXPECT_EQ(list->marked(), std::vector<int>{2});
  // An unbound key types nothing.
  press(plain, Qt::Key_F10);
  EXPECT_EQ(plain->text(), rt::Text("   123"));
  dlg->destroy();
}

}  // namespace
}  // namespace sv::dialogs::test
