#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "controls/xbpdisp.h"
#include "controls/xbpgetspin.h"
#include "rt/lang/lang.h"
#include "rt/ui/errors.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/ozdialogv.h"
#include "fixture.h"

namespace sv::controls::test {
namespace {

namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

Value block(std::function<Value(Args&)> f) { return Value(rt::makeBlock(std::move(f))); }

// A dialog built in code and run by a focus controller; its close slot destroys it, as the
// program's dialogs do.
class CtrlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    dlg->setSlot("close", Value(rt::makeBlock([](Args& a) {
      if (auto d = a[2].as<rt::ui::Window>()) d->destroy();
      return Value();
    })));
  }
  void TearDown() override {
    if (ctl && !ctl->isDestroyed()) ctl->destroy();
    ControlsTest::TearDown();
  }

  template <class T>
  std::shared_ptr<T> add(const WindowPtr& parent, bool tabStop = true, bool visible = true) {
    auto w = rt::ui::make<T>(parent, parent, Point{10, 300 - 30 * next_++}, Size{160, 24});
    w->tabStop = tabStop;
    w->setVisibleOnCreate(visible);
    w->create();
    return w;
  }
  // An edit field bound to a value of its own.
  std::shared_ptr<XbpGet> get(const WindowPtr& parent, Value initial = Value("abc"), bool tabStop = true) {
    auto f = rt::ui::make<XbpGet>(parent, parent, Point{10, 300 - 30 * next_++}, Size{160, 24});
    auto v = std::make_shared<Value>(std::move(initial));
    vars.push_back(v);
    f->dataLink = Value(rt::makeBlock([v](Args& a) {
      if (a.count() > 0) *v = a[0];
      return *v;
    }));
    f->tabStop = tabStop;
    f->create();
    return f;
  }
  XbpGetControllerPtr control() {
    ctl = std::make_shared<XbpGetController>(dlg);
    ctl->create();
    return ctl;
  }
  static std::vector<ObjectPtr> objects(const rt::ArrayPtr& a) {
    std::vector<ObjectPtr> out;
    if (a)
      for (const auto& v : *a) out.push_back(v.object());
    return out;
  }
  int exitState() const { return ctl->exitState.isNumber() ? int(ctl->exitState.num()) : -1; }

  XbpGetControllerPtr ctl;
  std::vector<std::shared_ptr<Value>> vars;
  int next_ = 0;
};


// ---------------------------------------------------------------- collecting

TEST_F(CtrlTest, CollectsTheListsInWalkOrder) {
  auto e1 = get(area);
  auto g2 = get(area, Value("x"), false);                  // data-bound, no tab stop
  auto b1 = add<rt::ui::PushButton>(area);
  auto box = rt::ui::make<rt::ui::Static>(area, area, Point{200, 10}, Size{200, 200});
  box->type = rt::ui::statictype::GroupBox;
  box->create();
  auto e3 = add<rt::ui::Sle>(box);                        // inside the group box
  auto b2 = add<rt::ui::PushButton>(box, false);          // no tab stop
  auto hidden = add<rt::ui::Sle>(area, true, false);
  auto dd = add<XbpDispData>(area);
  auto ds = rt::ui::make<XbpDispStatic>(area, area, Point{300, 300}, Size{60, 20});
  ds->create();
  auto label = add<rt::ui::Static>(area, false);

  control();
  EXPECT_EQ(objects(ctl->aGetList), (std::vector<ObjectPtr>{e1, g2, e3, hidden}));
  EXPECT_EQ(objects(ctl->aControls), (std::vector<ObjectPtr>{e1, b1, e3, hidden}));
  EXPECT_EQ(objects(ctl->aDispList), (std::vector<ObjectPtr>{dd}));
  EXPECT_EQ(objects(ctl->aStaticList), (std::vector<ObjectPtr>{ds}));
  EXPECT_EQ(e1->controller, ctl);
  EXPECT_EQ(g2->controller, ctl);
  EXPECT_EQ(dd->dispData.object(), ctl);
  EXPECT_EQ(ds->staticData.object(), ctl);

  // getList is a copy.
  Value copy = ctl->getList();
  copy.arr().push_back(Value(label));
  EXPECT_EQ(ctl->aGetList->size(), 4u);

  // Closing gives everything back.
  rt::ui::postAppEvent(ev::Close, {}, {}, dlg);
  drain();
  EXPECT_TRUE(ctl->isDestroyed());
  EXPECT_TRUE(dlg->isDestroyed());
  EXPECT_EQ(ctl->aGetList, nullptr);
  EXPECT_EQ(ctl->aControls, nullptr);
  EXPECT_EQ(e1->controller, nullptr);
  EXPECT_EQ(g2->controller, nullptr);
  EXPECT_TRUE(dd->dispData.isNil());
  EXPECT_TRUE(ds->staticData.isNil());
}

TEST_F(CtrlTest, EverySlotHoldsWhatItHeldBeforeCreateAfterClose) {
  auto e1 = get(area);
  auto g2 = get(area, Value("x"), false);
  auto s3 = add<rt::ui::Sle>(area);
  auto b4 = add<rt::ui::PushButton>(area);
  Value own = block([](Args&) { return Value(); });
  e1->setSlot("keyboard", own);
  b4->setSlot("keyboard", own);
  dlg->setSlot("setInputFocus", own);  // killDisplayFocus and the others stay empty

  const std::vector<std::string> dialogSlots{"close", "setInputFocus", "setDisplayFocus", "killDisplayFocus"};
  auto snapshot = [&] {
    std::vector<Value> s;
    for (const auto& n : dialogSlots) s.push_back(dlg->slot(n));
    for (WindowPtr w : std::vector<WindowPtr>{e1, g2, s3, b4}) s.push_back(w->slot("keyboard"));
    return s;
  };
  const std::vector<Value> before = snapshot();

  control();
  EXPECT_TRUE(e1->slot("keyboard").isNil());         // the edit field asks the controller itself
  EXPECT_TRUE(g2->slot("keyboard").isNil());         // never had one, not a focus control
  EXPECT_TRUE(b4->slot("keyboard").isBlock());
  EXPECT_FALSE(b4->slot("keyboard").exactlyEquals(own));
  EXPECT_TRUE(s3->slot("keyboard").isBlock());
  for (const auto& n : dialogSlots) EXPECT_TRUE(dlg->slot(n).isBlock()) << n;
  EXPECT_EQ(ctl->aCallback->size(), 4u + 3u);

  ctl->close();
  const std::vector<Value> after = snapshot();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i].exactlyEquals(before[i])) << i;
}

TEST_F(CtrlTest, ANewControllerCollectsTheSameControlsAgain) {
  auto dd = add<XbpDispData>(area);
  EXPECT_EQ(dd->dispData.text(), rt::Text(""));  // uncollected: the empty text
  auto e1 = get(area);
  control();
  ctl->destroy();
  EXPECT_TRUE(dd->dispData.isNil());
  auto second = std::make_shared<XbpGetController>(dlg);
  second->create();
  EXPECT_EQ(dd->dispData.object(), second);
  EXPECT_EQ(e1->controller, second);
  second->destroy();
}

TEST_F(CtrlTest, AControllerLivesWhileItsDialogIsOpenAndIsFreedWithItOrAlone) {
  auto e1 = get(area);
  auto dd = add<XbpDispData>(area);
  std::weak_ptr<XbpGetController> weakCtl = control();
  std::vector<std::weak_ptr<rt::ui::Window>> windows{dlg, area, e1, dd};
  ctl = nullptr;
  EXPECT_FALSE(weakCtl.expired());  // the dialog's slots hold it
  dlg->destroy();                   // closed without the controller's close
  dlg = nullptr;
  area = nullptr;
  e1 = nullptr;
  dd = nullptr;
  EXPECT_TRUE(weakCtl.expired());
  for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_TRUE(windows[i].expired()) << i;

  std::weak_ptr<XbpGetController> lone;
  {
    auto c = std::make_shared<XbpGetController>();
    c->create();
    lone = c;
  }
  EXPECT_TRUE(lone.expired());
}

// ---------------------------------------------------------------- keys and focus movement

class Keys : public CtrlTest {
 protected:
  void SetUp() override {
    CtrlTest::SetUp();
    e1 = get(area);
    s2 = add<rt::ui::Sle>(area);
    h3 = add<rt::ui::Sle>(area, true, false);  // hidden
    b4 = add<rt::ui::PushButton>(area);
    e5 = get(area);
    b4->setSlot("activate", block([this](Args&) {
      ++activated;
      return Value();
    }));
    control();
    ctl->read(Value(0), Value(false));
    drain();
  }
  void start(int i) {
    ctl->setCurrent(i);
    ctl->activate();
    drain();
    ASSERT_EQ(rt::ui::appFocus(), ctl->focusControl(i));
  }
  std::shared_ptr<XbpGet> e1, e5;
  std::shared_ptr<rt::ui::Sle> s2, h3;
  std::shared_ptr<rt::ui::PushButton> b4;
  int activated = 0;
};

TEST_F(Keys, KeyTableMovesTheFocus) {
  struct Case {
    int from, key, to, exit;
  } cases[] = {
      {1, key::Tab, 2, 2},      {2, key::Tab, 4, 2},       // the hidden one is passed over
      {4, key::Tab, 5, 2},      {5, key::Tab, 1, 2},       // round to the first
      {4, key::ShiftTab, 2, 1}, {1, key::ShiftTab, 5, 1},  // round to the last
      {2, key::Enter, 4, 2},    {1, key::Enter, 2, 2},
      {2, key::Down, 4, 2},     {2, key::Up, 1, 1},       {5, key::Up, 4, 1},
      {2, key::CtrlEnd, 5, 4},  {5, key::CtrlHome, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::ui::key::name(c.key) + " from " + std::to_string(c.from));
    start(c.from);
    press(c.key);
    EXPECT_EQ(rt::ui::appFocus(), ctl->focusControl(c.to));
    EXPECT_EQ(ctl->nCurrent, c.to);
    EXPECT_EQ(ctl->thisXbp, ctl->focusControl(c.to));
    EXPECT_EQ(exitState(), c.exit);
  }
  EXPECT_EQ(activated, 0);
}

TEST_F(Keys, KeysLeftToTheControl) {
  start(4);
  press(key::Enter);  // a button: its activate event, no movement
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(rt::ui::appFocus(), b4);
  EXPECT_EQ(exitState(), 0);

  start(4);
  EXPECT_FALSE(ctl->keyboard(key::Down, {}, b4));  // arrows move only out of single-line entries
  EXPECT_FALSE(ctl->keyboard('a', {}, b4));
  drain();
  EXPECT_EQ(rt::ui::appFocus(), b4);
  EXPECT_EQ(exitState(), 0);
}

TEST_F(Keys, TabWrapsPastAFirstControlThatRefuses) {
  e1->preBlock = block([](Args&) { return Value(false); });
  start(5);
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), s2);
  EXPECT_EQ(ctl->nCurrent, 2);
}

TEST_F(Keys, NoControlToGoToLeavesTheFocus) {
  e1->preBlock = block([](Args&) { return Value(false); });
  start(5);
  s2->hide();
  b4->hide();
  press(key::Tab);  // round once: the first refuses, the others are hidden, e5 itself remains
  EXPECT_EQ(rt::ui::appFocus(), e5);
  e5->hide();
  e1->hide();
  EXPECT_TRUE(ctl->keyboard(key::Tab));
  EXPECT_EQ(ctl->nCurrent, 5);
  EXPECT_EQ(ctl->thisXbp, e5);
  EXPECT_TRUE(ctl->keyboard(key::ShiftTab));
  EXPECT_EQ(ctl->nCurrent, 5);
  EXPECT_TRUE(ctl->keyboard(key::CtrlHome));
  EXPECT_TRUE(ctl->keyboard(key::CtrlEnd));
  EXPECT_EQ(ctl->nCurrent, 5);
}

TEST_F(Keys, EscAndAltF4CloseTheDialog) {
  for (int k : {key::Esc, key::AltF4}) {
    SCOPED_TRACE(rt::ui::key::name(k));
    TearDown();
    SetUp();
    start(2);
    press(k);
    EXPECT_TRUE(ctl->isDestroyed());
    EXPECT_TRUE(dlg->isDestroyed());
    EXPECT_EQ(ctl->readExit.logical(), true);
  }
}

TEST_F(Keys, WithNoCurrentControlOnlyKeysThatNeedNoneAreTaken) {
  struct Case {
    int key;
    bool taken;
    int to;  // focus control afterwards, 0 none
  } cases[] = {
      {key::Tab, true, 1},     {key::ShiftTab, true, 5}, {key::CtrlHome, true, 1},
      {key::CtrlEnd, true, 5}, {key::Enter, false, 0},   {key::Down, false, 0},
      {key::Up, false, 0},     {'a', false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::ui::key::name(c.key));
    TearDown();
    SetUp();
    ctl->thisXbp = nullptr;  // the state a dialog is in before any control took the focus
    ctl->nCurrent = 0;
    EXPECT_EQ(ctl->keyboard(c.key), c.taken);
    drain();
    EXPECT_EQ(ctl->nCurrent, c.to);
    if (c.to) {
      EXPECT_EQ(rt::ui::appFocus(), ctl->focusControl(c.to));
    }
  }
  for (int k : {key::Esc, key::AltF4}) {
    SCOPED_TRACE(rt::ui::key::name(k));
    TearDown();
    SetUp();
    ctl->thisXbp = nullptr;
    ctl->nCurrent = 0;
    EXPECT_TRUE(ctl->keyboard(k));
    drain();
    EXPECT_TRUE(dlg->isDestroyed());
  }
}

TEST_F(Keys, AnApplicationKeyHandlerComesFirst) {
  std::vector<Value> seen;
  rt::ui::setAppKeyHandler(key::Tab, block([&](Args& a) {
    seen = a.values();
    return Value();
  }));
  start(2);
  EXPECT_TRUE(ctl->keyboard(key::Tab, {}, s2));
  rt::ui::setAppKeyHandler(key::Tab, Value());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].num(), key::Tab);
  EXPECT_EQ(seen[2].object(), s2);
  EXPECT_EQ(rt::ui::appFocus(), s2);  // none of the controller's own keys applied
}

TEST_F(Keys, AKeyFromAnotherFocusControlMakesItCurrent) {
  start(1);
  rt::ui::setAppFocus(b4);  // a click on the button
  drain();
  EXPECT_EQ(ctl->nCurrent, 1);
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), e5);
  EXPECT_EQ(ctl->lastXbp, e5);  // entered with a passing pre-validation
}

// ---------------------------------------------------------------- validation

TEST_F(Keys, FailedPostValidationSoundsTheToneAndKeepsTheFocus) {
  bool ok = false;
  e1->postBlock = block([&](Args&) { return Value(ok); });
  start(1);
  rt::ui::clearTones();
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), e1);
  ASSERT_EQ(rt::ui::tones().size(), 1u);
  EXPECT_EQ(rt::ui::tones()[0].frequency, 1000);
  EXPECT_EQ(ctl->nCurrent, 1);

  // A click away right after the failure is refused the same way: it would leave the refused
  // value shown over one the field never stored.
  rt::ui::setAppFocus(s2);
  drain();
  EXPECT_EQ(rt::ui::appFocus(), e1);
  EXPECT_EQ(rt::ui::tones().size(), 2u);

  // A key that moves on validates again.
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), e1);
  EXPECT_EQ(rt::ui::tones().size(), 3u);
  ok = true;
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), s2);
  EXPECT_EQ(rt::ui::tones().size(), 3u);
}

TEST_F(Keys, ARefusedFieldIsPassedInTheDirectionOfTravel) {
  e5->preBlock = block([](Args&) { return Value(false); });
  start(4);
  press(key::Tab);  // e5 refuses: on to e1
  EXPECT_EQ(rt::ui::appFocus(), e1);
  press(key::ShiftTab);  // e5 refuses: on upwards to the button
  EXPECT_EQ(rt::ui::appFocus(), b4);

  e5->preBlock = Value();
  e5->setEditable(false);  // an entry that cannot be edited refuses too
  start(4);
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), e1);
}

// A click is no travel: the entry clicked keeps the focus though it cannot be edited, also when
// the entry left stops taking typing as it is left (its record found deleted by the write).
TEST_F(Keys, AClickIntoAnEntryThatCannotBeEditedKeepsTheFocusThere) {
  for (bool leftLocked : {false, true}) {
    SCOPED_TRACE(leftLocked);
    TearDown();
    SetUp();
    e5->setEditable(false);
    e1->postBlock = block([this, leftLocked](Args&) {
      if (leftLocked) e1->setEditable(false);
      return Value(true);
    });
    start(1);
    rt::ui::setAppFocus(e5);
    drain();
    EXPECT_EQ(rt::ui::appFocus(), e5);
    EXPECT_EQ(ctl->thisXbp, e5);
    EXPECT_EQ(ctl->nCurrent, 5);
  }
}

// ---------------------------------------------------------------- another dialog takes over

// A second dialog with one field, made by a program (a button, a field's pre-validation): it is
// run by a controller of its own and takes the focus, as the system's dialogs do.
class Activation : public Keys {
 protected:
  std::shared_ptr<sv::dialogs::OZDialog> openSecond() {
    second = sv::dialogs::OZDialog::make({.pos = Point{300, 100}, .size = Size{300, 200}});
    second->create();
    g = get(second->drawingArea(), Value("zwei"));
    ctl2 = std::make_shared<XbpGetController>(second);
    ctl2->create();
    ctl2->read(Value(1), Value(false));
    return second;
  }
  void TearDown() override {
    if (ctl2 && !ctl2->isDestroyed()) ctl2->destroy();
    Keys::TearDown();
  }
  std::shared_ptr<sv::dialogs::OZDialog> second;
  std::shared_ptr<XbpGet> g;
  XbpGetControllerPtr ctl2;
};

TEST_F(Activation, AFieldLeftForADialogAProgramButtonOpenedIsNotValidated) {
  for (bool valid : {true, false}) {
    SCOPED_TRACE(valid);
    TearDown();
    SetUp();
    int checked = 0;
    e1->postBlock = block([&](Args&) {
      ++checked;
      return Value(valid);
    });
    b4->setSlot("activate", block([this](Args&) {
      openSecond();
      return Value();
    }));
    start(1);
    rt::ui::clearTones();
    rt::ui::postAppEvent(ev::Activate, {}, {}, b4);  // the button's program, as Enter or Alt+key run it
    drain();
    EXPECT_EQ(rt::ui::appFocus(), g);  // an invalid field does not pull the focus back
    EXPECT_EQ(checked, 0);
    EXPECT_TRUE(rt::ui::tones().empty());
    EXPECT_EQ(exitState(), 10);
    EXPECT_FALSE(ctl->doPostValidate);
    EXPECT_EQ(rt::ui::activeWindow(), second);

    // The second dialog closes; the program gives the first one the focus again: it goes back to
    // the field it was in, which is validated again from then on.
    rt::ui::postAppEvent(ev::Close, {}, {}, second);
    drain();
    ASSERT_TRUE(second->isDestroyed());
    rt::ui::setAppFocus(s2);
    drain();
    EXPECT_EQ(rt::ui::activeWindow(), dlg);
    EXPECT_EQ(rt::ui::appFocus(), e1);
    EXPECT_TRUE(ctl->doPostValidate);
    EXPECT_EQ(checked, 0);
    press(key::Tab);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(rt::ui::appFocus(), valid ? WindowPtr(s2) : WindowPtr(e1));
  }
}

// A pre-validation that opens a dialog (the first one goes inactive) sends the focus back to the
// last field, and the field is not entered; when the events it leaves behind close the first
// dialog, nothing is used after it is gone.
TEST_F(Activation, APreValidationThatOpensADialog) {
  for (bool closeToo : {false, true}) {
    SCOPED_TRACE(closeToo);
    TearDown();
    SetUp();
    e5->preBlock = block([&, closeToo](Args&) {
      // A modal dialog: its own loop runs until it closes.
      openSecond();
      drain();
      EXPECT_EQ(rt::ui::appFocus(), g);
      rt::ui::postAppEvent(ev::Close, {}, {}, second);
      if (closeToo) rt::ui::postAppEvent(ev::Close, {}, {}, dlg);
      while (!second->isDestroyed()) rt::ui::dispatchAppEvent(rt::ui::appEvent());
      return Value(true);
    });
    start(4);
    press(key::Tab);
    EXPECT_EQ(ctl->isDestroyed(), closeToo);
    EXPECT_EQ(dlg->isDestroyed(), closeToo);
    if (closeToo) {
      EXPECT_EQ(e5->controller, nullptr);
    } else {
      EXPECT_EQ(exitState(), 0);
      drain();
      EXPECT_EQ(rt::ui::activeWindow(), dlg);
      ASSERT_TRUE(rt::ui::appFocus());
      EXPECT_EQ(rt::ui::appFocus()->parent(), area);
    }
  }
}

// ---------------------------------------------------------------- read

TEST_F(CtrlTest, ReadLoadsTheFieldsAndFocusesTheStartControl) {
  auto e1 = get(area, Value("eins"));
  auto g2 = get(area, Value("zwei"), false);  // data-bound, not a focus control
  auto e3 = get(area, Value("drei"));
  auto b4 = add<rt::ui::PushButton>(area);
  struct Case {
    int pos;
    WindowPtr focus;
    int current;
  } cases[] = {{1, e1, 1}, {3, e3, 2}, {99, e1, 1}, {2, e1, 1}, {0, nullptr, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos);
    rt::ui::setAppFocus(nullptr);
    control();
    ctl->read(Value(c.pos), Value(false));
    drain();
    EXPECT_EQ(e1->text(), rt::Text("eins"));
    EXPECT_EQ(g2->text(), rt::Text("zwei"));
    if (c.focus) EXPECT_EQ(rt::ui::appFocus(), c.focus);
    else EXPECT_FALSE(ctl->thisXbp);
    EXPECT_EQ(ctl->nCurrent, c.current);
    ctl->destroy();
  }
}

TEST_F(CtrlTest, ModalReadRunsUntilTheDialogCloses) {
  auto e1 = get(area);
  auto e2 = get(area);
  control();
  rt::ui::postAppEvent(ev::Keyboard, Value(key::Tab), {}, e1);
  rt::ui::postAppEvent(ev::Close, {}, {}, dlg);
  ctl->read(Value(1), Value(true));
  EXPECT_TRUE(ctl->isDestroyed());
  EXPECT_TRUE(ctl->readExit.logical());
  EXPECT_TRUE(dlg->isDestroyed());
}

TEST_F(CtrlTest, KillReadWithoutWindowOnlyEndsTheRead) {
  auto c = std::make_shared<XbpGetController>();
  c->create();
  c->killRead();
  EXPECT_TRUE(c->readExit.logical());
  EXPECT_FALSE(c->isDestroyed());
}

// ---------------------------------------------------------------- the other controls

// Tab pages with group boxes, a scroll bar, list box, memo fields and a spin button.
class Pages : public CtrlTest {
 protected:
  void SetUp() override {
    CtrlTest::SetUp();
    e1 = get(area);
    page1 = rt::ui::make<rt::ui::TabPage>(area, area, Point{0, 0}, Size{440, 300});
    page1->tabStop = true;  // still no focus control
    page1->create();
    box = rt::ui::make<rt::ui::Static>(page1, page1, Point{10, 10}, Size{400, 250});
    box->type = rt::ui::statictype::GroupBox;
    box->create();
    e2 = get(box);
    list = add<rt::ui::ListBox>(box);
    list->addItem(rt::Text("eins"));
    list->addItem(rt::Text("zwei"));
    list->addItem(rt::Text("drei"));
    page2 = rt::ui::make<rt::ui::TabPage>(area, area, Point{0, 0}, Size{440, 300});
    page2->create();
    page2->minimize();
    memo = rt::ui::make<tqrXbpMle>(page2, page2, Point{10, 100}, Size{200, 80});
    memo->tabStop = true;
    memo->create();
    mle = add<rt::ui::Mle>(page2);
    spin = add<XbpGetSpinbutton>(page2);
    spin->setNumLimits(0, 5);
    bar = add<rt::ui::ScrollBar>(area);
    inner = add<rt::ui::Sle>(bar);  // inside the scroll bar: never collected
    own = block([this](Args& a) {
      pagesActivated.push_back(a[2].object());
      return Value();
    });
    page1->setSlot("tabActivate", own);
    page2->setSlot("tabActivate", own);
    control();
    ctl->read(Value(1), Value(false));
    drain();
  }
  void focus(const WindowPtr& w) {
    ctl->setCurrent(ctl->focusIndex(w));
    ctl->activate();
    drain();
    ASSERT_EQ(rt::ui::appFocus(), w);
  }
  std::shared_ptr<XbpGet> e1, e2;
  std::shared_ptr<rt::ui::TabPage> page1, page2;
  std::shared_ptr<rt::ui::Static> box;
  std::shared_ptr<rt::ui::ListBox> list;
  std::shared_ptr<tqrXbpMle> memo;
  std::shared_ptr<rt::ui::Mle> mle;
  std::shared_ptr<XbpGetSpinbutton> spin;
  std::shared_ptr<rt::ui::ScrollBar> bar;
  std::shared_ptr<rt::ui::Sle> inner;
  Value own;
  std::vector<ObjectPtr> pagesActivated;
};

TEST_F(Pages, CollectsThroughPagesAndBoxesButNotScrollBars) {
  EXPECT_EQ(objects(ctl->aGetList), (std::vector<ObjectPtr>{e1, e2, list, memo, mle, spin}));
  EXPECT_EQ(objects(ctl->aControls), (std::vector<ObjectPtr>{e1, e2, list, memo, mle, spin}));
  EXPECT_EQ(memo->controller, ctl);
  EXPECT_EQ(spin->controller, ctl);
  EXPECT_FALSE(page1->slot("tabActivate").exactlyEquals(own));
  EXPECT_TRUE(inner->slot("keyboard").isNil());
  ctl->close();
  EXPECT_TRUE(page1->slot("tabActivate").exactlyEquals(own));
  EXPECT_TRUE(page2->slot("tabActivate").exactlyEquals(own));
  EXPECT_EQ(memo->controller, nullptr);
  EXPECT_EQ(spin->controller, nullptr);
}

TEST_F(Pages, ArrowsAndEnterInControlsThatUseThem) {
  focus(list);
  list->setMarked({1});
  press(key::Down);  // the list box's own
  EXPECT_EQ(rt::ui::appFocus(), list);
  // The page behind is passed over in both directions.
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), e1);
  press(key::ShiftTab);
  EXPECT_EQ(rt::ui::appFocus(), list);

  page1->minimize();
  page2->maximize();
  focus(memo);
  memo->setData(Value("Zeile"));
  press(key::Enter);  // a new line in the memo
  EXPECT_EQ(rt::ui::appFocus(), memo);
  press(key::Tab);  // moves once, and no tab character goes into the text
  EXPECT_EQ(rt::ui::appFocus(), mle);
  EXPECT_EQ(memo->editBuffer().text().bytes().find('\t'), std::string::npos);
  press(key::ShiftTab);
  EXPECT_EQ(rt::ui::appFocus(), memo);
  memo->lIgnoreKillFocus = Value(true);  // means nothing to the controller
  press(key::Tab);
  EXPECT_EQ(rt::ui::appFocus(), mle);
}

TEST_F(Pages, SpinButtonKeys) {
  // A control on a page behind takes no focus unseen: its page is in front here.
  page1->minimize();
  page2->maximize();
  focus(spin);
  spin->setData(Value(2));
  press(key::Alt + key::Up);
  EXPECT_EQ(spin->editBuffer().num(), 3);
  press(key::Alt + key::Down);
  press(key::Alt + key::Down);
  EXPECT_EQ(spin->editBuffer().num(), 1);
  press(key::Up);  // left alone by the controller: the button steps
  EXPECT_EQ(spin->editBuffer().num(), 2);
  EXPECT_EQ(rt::ui::appFocus(), spin);
  press(key::Tab);  // the controller's: round to the first field
  EXPECT_EQ(rt::ui::appFocus(), e1);
  EXPECT_EQ(spin->editBuffer().num(), 2);

  // Focused by a click while another field is the controller's current one: Alt+Down only
  // steps, it never reaches the controller as a Down that moves the focus.
  page1->minimize();
  page2->maximize();
  focus(e1);
  QTest::mouseClick(spin->widget()->window()->windowHandle(), Qt::LeftButton, {},
                    spin->widget()->mapTo(spin->widget()->window(), QPoint(4, 4)));
  drain();
  ASSERT_EQ(rt::ui::appFocus(), spin);
  ASSERT_EQ(ctl->thisXbp, e1);
  press(key::Alt + key::Down);
  EXPECT_EQ(spin->editBuffer().num(), 1);
  EXPECT_EQ(rt::ui::appFocus(), spin);
  spin->setData(Value(2));

  // A keyboard callback of its own still runs, and Up still steps.
  int calls = 0;
  ctl->destroy();
  spin->setSlot("keyboard", block([&](Args&) {
    ++calls;
    return Value();
  }));
  control();
  focus(spin);
  press(key::Up);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(spin->editBuffer().num(), 3);
}

TEST_F(Pages, SpinButtonWithoutController) {
  auto lone = rt::ui::makeCreated<XbpGetSpinbutton>(area, area, Point{300, 10}, Size{60, 24});
  lone->setNumLimits(0, 9);
  lone->setData(Value(4));
  lone->keyboard(key::Alt + key::Up);
  EXPECT_EQ(lone->editBuffer().num(), 5);
  lone->keyboard(key::Alt + key::Down);
  lone->keyboard(key::Down);
  EXPECT_EQ(lone->editBuffer().num(), 3);
  EXPECT_EQ(lone->controller, nullptr);
}

TEST_F(Pages, TabActivation) {
  rt::ui::postAppEvent(ev::TabActivate, {}, {}, page2);
  drain();
  EXPECT_EQ(pagesActivated, (std::vector<ObjectPtr>{page2}));  // the page's own callback

  focus(e2);
  ctl->setExitState(Value(8));
  rt::ui::postAppEvent(ev::TabActivate, {}, {}, page2);
  drain();
  EXPECT_EQ(pagesActivated.size(), 1u);  // not run: the current control's page comes to front
  Value r = ctl->tabActivate({}, {}, page2);
  EXPECT_EQ(r.object(), page1);
  ctl->setExitState(Value(8));
  focus(e1);  // on the drawing area: climbing stops at the dialog
  EXPECT_EQ(ctl->tabActivate({}, {}, page2).object(), dlg);
}

TEST_F(CtrlTest, DisplayClassesFromProgramTexts) {
  rt::lang::registerBuiltins();
  rt::ui::installLanguage();
  registerControllerClasses();
  rt::lang::PrivateFrame frame;
  frame.declare("oArea", Value(area));
  auto s = rt::lang::evaluate(rt::Text(
      "XbpDispStatic():new(oArea, oArea, {10, 10}, {80, 20}, {{2, 1}}, .F.):create()"));
  auto st = s.as<XbpDispStatic>();
  ASSERT_TRUE(st);
  EXPECT_TRUE(st->isVisible());
  EXPECT_TRUE(st->presParams().empty());
  EXPECT_TRUE(st->staticData.isNil());
  auto m = rt::lang::evaluate(rt::Text(
      "tqrXbpMle():new(oArea, oArea, {10, 40}, {80, 40}):create(oArea, oArea, {10, 40}, {80, 40}, {{2, 1}}, .F.)")).as<tqrXbpMle>();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->isVisible());
  EXPECT_TRUE(m->presParams().empty());
  auto d = rt::lang::evaluate(rt::Text("XbpDispData():new(oArea, oArea, {10, 90}, {80, 20}):create()")).as<XbpDispData>();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->dispData.text(), rt::Text(""));
  auto sp = rt::lang::evaluate(rt::Text("XbpGetSpinbutton():new(oArea, oArea, {10, 120}, {80, 20}):create()")).as<XbpGetSpinbutton>();
  ASSERT_TRUE(sp);

  // The controller by name, as the system's dialogs make it.
  frame.declare("oDlg", Value(dlg));
  d->tabStop = true;
  m->tabStop = true;
  Value c = rt::lang::evaluate(rt::Text("XbpGetController():new(oDlg):create()"));
  ctl = c.as<XbpGetController>();
  ASSERT_TRUE(ctl);
  EXPECT_EQ(objects(ctl->aDispList), (std::vector<ObjectPtr>{d}));
  EXPECT_EQ(objects(ctl->aStaticList), (std::vector<ObjectPtr>{st}));
  EXPECT_EQ(objects(ctl->aControls), (std::vector<ObjectPtr>{m}));  // the display field never
  EXPECT_EQ(rt::lang::evaluate(rt::Text("Len(oDlg:drawingArea:childList())")).num(), 4);
  frame.declare("oCtl", c);
  EXPECT_EQ(rt::lang::evaluate(rt::Text("oCtl:nCurrent")).num(), 1);
  rt::lang::evaluate(rt::Text("oCtl:read(1, .F.)"));
  drain();
  EXPECT_EQ(rt::ui::appFocus(), m);
}

}  // namespace
}  // namespace sv::controls::test
