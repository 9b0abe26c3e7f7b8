#include <QTest>
#include <QLineEdit>
#include <thread>

#include "fixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/helplabel.h"
#include "rt/ui/thread.h"
#include "rt/ui/internal.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui::test {
namespace {

class Events : public UiTest {
 protected:
  std::shared_ptr<Dialog> dialogWithSle(std::shared_ptr<Sle>& sle) {
    auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{100, 100}, Size{400, 300});
    sle = make<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{200, 24});
    sle->create();
    sle->setData(Value("abc"));
    setAppFocus(sle);
    drain();
    return dlg;
  }
};

TEST_F(Events, QueueIsFirstInFirstOutWithPeekAndLast) {
  auto obj = std::make_shared<Object>();
  postAppEvent(ev::User + 1, Value(1), Value("x"), obj);
  postAppEvent(ev::User + 2, Value(2));
  Value mp1;
  EXPECT_EQ(nextAppEvent(&mp1), ev::User + 1);
  EXPECT_EQ(mp1.num(), 1);
  EXPECT_EQ(pendingAppEvents(), 2u);

  Value mp2;
  ObjectPtr o;
  EXPECT_EQ(appEvent(mp1, mp2, o), ev::User + 1);
  EXPECT_EQ(o, obj);
  EXPECT_EQ(mp2.text(), Text("x"));
  EXPECT_EQ(lastAppEvent(), ev::User + 1);
  EXPECT_EQ(appEvent(mp1, mp2, o), ev::User + 2);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(nextAppEvent(), 0);
}

TEST_F(Events, TypedKeysReachTheLoopBeforeTheEntry) {
  std::shared_ptr<Sle> sle;
  auto dlg = dialogWithSle(sle);
  auto* edit = static_cast<QLineEdit*>(sle->widget());
  edit->setCursorPosition(3);
  QTest::keyClicks(edit, "xy");
  QTest::keyClick(edit, Qt::Key_Escape);
  // Nothing reached the entry yet: the keys wait in the queue, addressed to it.
  EXPECT_EQ(sle->text(), Text("abc"));
  std::vector<int> keys;
  while (pendingAppEvents() > 0) {
    AppEventRecord e = appEvent();
    if (e.event != ev::Keyboard) {
      dispatchAppEvent(e);
      continue;
    }
    EXPECT_EQ(e.obj, sle);
    keys.push_back(int(e.mp1.num()));
    if (e.mp1.num() != key::Esc) dispatchAppEvent(e);  // the loop keeps Esc for itself
  }
  EXPECT_EQ(keys, (std::vector<int>{'x', 'y', key::Esc}));
  EXPECT_EQ(sle->text(), Text("abcxy"));
  EXPECT_TRUE(sle->changed);
}

TEST_F(Events, PostedKeysAreTypedThroughHandleEvent) {
  std::shared_ptr<Sle> sle;
  auto dlg = dialogWithSle(sle);
  // "type these keys into whatever has the focus, then press Enter"
  for (int k : {int(key::Home), int(key::Delete), int('Z'), int(key::End), int(key::Backspace), int(key::Enter)})
    postAppEvent(ev::Keyboard, Value(k), Value(), appFocus());
  int enter = 0;
  while (pendingAppEvents() > 0) {
    AppEventRecord e = appEvent();
    if (e.event == ev::Keyboard && e.mp1.num() == key::Enter) ++enter;
    dispatchAppEvent(e);
  }
  EXPECT_EQ(enter, 1);
  EXPECT_EQ(sle->text(), Text("Zb"));
}

TEST_F(Events, ACharacterOutsideTheCodePageIsRefusedWithATone) {
  std::shared_ptr<Sle> sle;
  auto dlg = dialogWithSle(sle);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ő"));
  QApplication::sendEvent(sle->widget(), &press);
  drain();
  EXPECT_EQ(sle->text(), Text("abc"));
  ASSERT_EQ(tones().size(), 1u);
  EXPECT_EQ(tones()[0].frequency, 1000);
}

TEST_F(Events, NestedModalLoopsEachEndOnTheirOwnClose) {
  auto outer = makeCreated<Dialog>(nullptr, nullptr, Point{50, 50}, Size{500, 400});
  auto button = make<PushButton>(outer->drawingArea(), nullptr, Point{10, 10}, Size{80, 24});
  button->setCaption(Value("~Neu"));
  button->create();
  std::vector<std::string> trace;
  std::shared_ptr<Dialog> inner;
  // The button opens a modal dialog and runs its loop inside the callback, as entry functions do.
  button->setSlot("activate", Value(makeBlock([&](Args&) {
    inner = makeCreated<Dialog>(nullptr, outer, Point{100, 100}, Size{200, 150});
    inner->setModalState(modal::Application);
    trace.push_back("inner open");
    for (;;) {
      AppEventRecord e = appEvent();
      if (e.event == ev::Close && e.obj == inner) break;
      dispatchAppEvent(e);
    }
    trace.push_back("inner closed");
    inner->setModalState(modal::None);
    inner->destroy();
    return Value();
  })));
  // Queued before any loop runs. The inner dialog exists only once the button ran, so keys
  // (handled application-wide) ask for the closes: F10 closes the inner, F11 the outer dialog.
  setAppKeyHandler(key::F10, Value(makeBlock([&](Args&) {
    postAppEvent(ev::Close, {}, {}, inner);
    return Value();
  })));
  setAppKeyHandler(key::F11, Value(makeBlock([&](Args&) {
    postAppEvent(ev::Close, {}, {}, outer);
    return Value();
  })));
  postAppEvent(ev::Activate, {}, {}, button);
  postAppEvent(ev::Keyboard, Value(key::F10), {}, nullptr);
  postAppEvent(ev::Keyboard, Value(key::F11), {}, nullptr);
  int innerCloseAt = -1;
  int reads = 0;
  for (;;) {
    AppEventRecord e = appEvent();
    ++reads;
    if (e.event == ev::Close && e.obj == outer) {
      trace.push_back("outer closed");
      break;
    }
    dispatchAppEvent(e);
    if (innerCloseAt < 0 && inner && inner->isDestroyed()) innerCloseAt = reads;
  }
  setAppKeyHandler(key::F10, Value());
  setAppKeyHandler(key::F11, Value());
  EXPECT_EQ(trace, (std::vector<std::string>{"inner open", "inner closed", "outer closed"}));
  EXPECT_EQ(innerCloseAt, 1);  // the whole inner loop ran inside the outer loop's first dispatch
  outer->destroy();
}

TEST_F(Events, InkeyAndTimeoutsGoThroughTheClock) {
  EXPECT_EQ(inkey(0.5), 0);
  EXPECT_DOUBLE_EQ(waited(), 0.5);
  Value mp1, mp2;
  ObjectPtr o;
  EXPECT_EQ(appEvent(mp1, mp2, o, 2.0), 0);
  EXPECT_DOUBLE_EQ(waited(), 2.5);

  postAppEvent(ev::User, Value(7));
  postAppEvent(ev::Keyboard, Value(int('q')));
  EXPECT_EQ(inkey(5.0), 'q');  // a key ends the wait at once and other events stay
  EXPECT_DOUBLE_EQ(waited(), 2.5);
  EXPECT_EQ(nextAppEvent(), ev::User);
  EXPECT_EQ(inkey(), 0);
  EXPECT_DOUBLE_EQ(waited(), 2.5);
}

// The program's own pause (a retry in a moment) takes no key typed meanwhile and is not cut short.
TEST_F(Events, APauseWaitsItsTimeAndLeavesTheKeys) {
  const double before = waited();
  postAppEvent(ev::Keyboard, Value(int('x')));
  postAppEvent(ev::Keyboard, Value(int('y')));
  pauseKeepingInput(0.5);
  EXPECT_DOUBLE_EQ(waited(), before + 0.5);
  EXPECT_EQ(inkey(), 'x');
  EXPECT_EQ(inkey(), 'y');
}

TEST_F(Events, TheTypistIsAskedOnlyByAWaitWithoutATimeLimit) {
  std::shared_ptr<Sle> sle;
  auto dlg = dialogWithSle(sle);
  int asked = 0;
  setTypist([&] {
    ++asked;
    postKeyEvent('x', appFocus());
    return true;
  });
  // A pause is no wait for the user.
  EXPECT_EQ(appEvent(0.5).event, ev::None);
  EXPECT_EQ(asked, 0);
  AppEventRecord e = appEvent();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(e.event, ev::Keyboard);
  EXPECT_EQ(e.mp1.num(), 'x');
  EXPECT_EQ(e.obj, sle);
  // A key bound to a text types the text, as from the keyboard; the rest is queued, so the typist
  // is not asked for it.
  setKeyText(key::F9, Text("12"));
  setTypist([&] {
    ++asked;
    postKeyEvent(key::F9, appFocus());
    return true;
  });
  EXPECT_EQ(appEvent().mp1.num(), '1');
  EXPECT_EQ(appEvent().mp1.num(), '2');
  EXPECT_EQ(asked, 2);
  // Inkey waiting without a limit is a wait for the user too; with one it is not.
  EXPECT_EQ(inkey(0.5), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(inkey(0), '1');
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(inkey(0), '2');
  setKeyText(key::F9, Text());
  setTypist({});
  dlg->destroy();
}

TEST_F(Events, ApplicationKeyHandlers) {
  EXPECT_TRUE(appKeyHandler(key::F5).isNil());
  int calls = 0;
  Value h = Value(makeBlock([&](Args& a) {
    ++calls;
    EXPECT_EQ(a[0].num(), key::F5);
    return Value();
  }));
  EXPECT_TRUE(setAppKeyHandler(key::F5, h).isNil());
  EXPECT_TRUE(appKeyHandler(key::F5).exactlyEquals(h));
  dispatchAppEvent({ev::Keyboard, Value(key::F5), {}, nullptr});
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(setAppKeyHandler(key::F5, Value()).exactlyEquals(h));
  EXPECT_TRUE(appKeyHandler(key::F5).isNil());
}

TEST_F(Events, FocusChangeDuringAFocusEventIsQueued) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
  auto a = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto b = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 50}, Size{100, 24});
  setAppFocus(a);
  drain();
  std::vector<std::string> seen;
  a->setSlot("killInputFocus", Value(makeBlock([&](Args&) {
    seen.push_back("kill a");
    setAppFocus(a);  // back to a: must wait until this handler is done
    seen.push_back(appFocus() == b ? "still b" : "moved");
    return Value();
  })));
  b->setSlot("setInputFocus", Value(makeBlock([&](Args&) { seen.push_back("set b"); return Value(); })));
  setAppFocus(b);
  drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"kill a", "still b", "set b"}));
  EXPECT_EQ(appFocus(), a);
}

TEST_F(Events, AModalDialogKeepsTheFocusFromTheFramesItWasOpenedOver) {
  auto owner = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
  auto field = makeCreated<Sle>(owner->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto other = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{200, 100});
  auto elsewhere = makeCreated<Sle>(other->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto modalDlg = makeCreated<Dialog>(nullptr, owner, Point{50, 50}, Size{200, 150});
  auto inside = makeCreated<Sle>(modalDlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  modalDlg->setModalState(modal::Application);
  setAppFocus(inside);
  drain();
  // A request left over from the owner (its field's failed validation) is refused, however often.
  for (int i = 0; i < 3; ++i) {
    setAppFocus(field);
    drain();
    EXPECT_EQ(appFocus(), inside);
  }
  setAppFocus(elsewhere);  // a frame the dialog was not opened over is not its business
  drain();
  EXPECT_EQ(appFocus(), elsewhere);
  modalDlg->setModalState(modal::None);
  setAppFocus(field);
  drain();
  EXPECT_EQ(appFocus(), field);
  modalDlg->destroy();
  other->destroy();
  owner->destroy();
}

// Keys typed ahead of a step the program posts for the key before them (a browse cell's Enter
// taken as Tab, which closes the cell and opens the next): the step runs first, and the keys
// bound to the closed cell go where the keyboard is then, not into the cell left behind.
TEST_F(Events, KeysTypedAheadWaitForTheStepTheKeyBeforeThemSetGoing) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
  auto a = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto b = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 50}, Size{100, 24});
  setAppFocus(a);
  drain();
  a->setSlot("keyboard", Value(makeBlock([&](Args& args) {
    const int k = int(args[0].num());
    if (k == key::Enter) {
      postAppEvent(ev::Keyboard, Value(int(key::Tab)), {}, a);
      consumeKey();
    } else if (k == key::Tab) {
      a->hide();
      setAppFocus(b);
      consumeKey();
    }
    return Value();
  })));
  postKeyEvent(key::Enter, a);
  postKeyEvent('q', a);
  postKeyEvent('r', a);
  drain();
  EXPECT_EQ(a->text().toUtf8(), "");
  EXPECT_EQ(b->text().toUtf8(), "qr");
  EXPECT_EQ(appFocus(), b);

  // A Tab typed ahead that moves on from a shown entry takes the keys after it along; a click
  // into another entry (the user's own move, as it arrives) leaves the keys typed before it.
  auto c = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 90}, Size{100, 24});
  b->setSlot("keyboard", Value(makeBlock([&](Args& args) {
    if (int(args[0].num()) == key::Tab) {
      setAppFocus(c);
      consumeKey();
    }
    return Value();
  })));
  postKeyEvent(key::Tab, b);
  postKeyEvent('s', b);
  drain();
  EXPECT_EQ(c->text().toUtf8(), "s");
  postKeyEvent('t', c);
  ++arrivalDepth();
  setAppFocus(b);
  --arrivalDepth();
  drain();
  EXPECT_EQ(c->text().toUtf8(), "st");
  EXPECT_EQ(b->text().toUtf8(), "qr");

  // A click held back behind the keys moves nothing until its turn: the keys before it still
  // follow the Tab typed ahead of them, the keys after it go where it clicked.
  auto d = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 130}, Size{100, 24});
  drain();
  postKeyEvent(key::Tab, b);
  postKeyEvent('u', b);
  QWidget* dw = d->widget();
  QTest::mouseClick(dw->window()->windowHandle(), Qt::LeftButton, {}, dw->mapTo(dw->window(), dw->rect().center()));
  postKeyEvent('v', b);
  drain();
  EXPECT_EQ(b->text().toUtf8(), "qr");
  EXPECT_EQ(c->text().toUtf8(), "stu");
  EXPECT_EQ(d->text().toUtf8(), "v");
  dlg->destroy();
}

// A click from the display while keys typed before it still wait is taken after them: it hits
// what they show (a button the key brings), not what was shown when it came.
TEST_F(Events, AClickWaitsForTheKeysTypedBeforeIt) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
  auto field = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto button = makeCreated<PushButton>(dlg->drawingArea(), nullptr, Point{10, 50}, Size{80, 24});
  button->hide();
  field->setSlot("keyboard", Value(makeBlock([&](Args& a) {
    if (int(a[0].num()) == 'x') button->show();
    return Value();
  })));
  int activated = 0;
  button->setSlot("activate", Value(makeBlock([&](Args&) {
    ++activated;
    return Value();
  })));
  setAppFocus(field);
  drain();
  QWidget* b = button->widget();
  const QPoint at = b->mapTo(b->window(), b->rect().center());
  postKeyEvent('x', field);
  QTest::mouseClick(b->window()->windowHandle(), Qt::LeftButton, {}, at);
  drain();
  EXPECT_EQ(field->text().toUtf8(), "x");
  EXPECT_EQ(activated, 1);
  // With nothing waiting a click is taken at once.
  QTest::mouseClick(b->window()->windowHandle(), Qt::LeftButton, {}, at);
  drain();
  EXPECT_EQ(activated, 2);
  // The held click posted by a program, not the display, presses nothing.
  const QPoint g = b->mapToGlobal(b->rect().center());
  for (int type : {int(QEvent::MouseButtonPress), int(QEvent::MouseButtonRelease)})
    postAppEvent(kHeldClick, Value::array({Value(type), Value(g.x()), Value(g.y()), Value(type == 2 ? 1 : 0), Value(0)}), {}, dlg);
  drain();
  EXPECT_EQ(activated, 2);
  dlg->destroy();
}

// A double click and a drag made while a key typed before them still waits come after it whole:
// the double click selects the word under it, the drag the text it went over.
TEST_F(Events, ADoubleClickAndADragHeldBehindTypedKeysStayWhole) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
  auto first = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto second = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 50}, Size{200, 24});
  auto* edit = static_cast<QLineEdit*>(second->widget());
  QWindow* frame = edit->window()->windowHandle();
  auto inFrame = [&](int x) { return edit->mapTo(edit->window(), QPoint(x, edit->height() / 2)); };
  for (const bool drag : {false, true}) {
    SCOPED_TRACE(drag ? "drag" : "double click");
    second->setData(Value("Muster mann"));
    first->setData(Value(""));
    setAppFocus(first);
    drain();
    postKeyEvent('x', first);
    if (drag) {
      // From behind the text's end to the entry's left edge: all of it.
      QTest::mousePress(frame, Qt::LeftButton, {}, inFrame(edit->width() - 4));
      QTest::mouseMove(frame, inFrame(edit->width() / 2));
      QTest::mouseMove(frame, inFrame(1));
      QTest::mouseRelease(frame, Qt::LeftButton, {}, inFrame(1));
    } else {
      QTest::mouseDClick(frame, Qt::LeftButton, {}, inFrame(4 + edit->fontMetrics().horizontalAdvance("Mus")));
    }
    drain();
    EXPECT_EQ(first->text().toUtf8(), "x");
    EXPECT_EQ(edit->selectedText().toStdString(), drag ? "Muster mann" : "Muster");
  }
  dlg->destroy();
}

// A button pressed twice and keys typed before the modal dialog it opens was there: the second
// press never runs the button again from behind the dialog, the keys go into the dialog.
TEST_F(Events, InputQueuedForTheFramesBehindAModalDialogNeverReachesThem) {
  auto owner = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
  auto field = makeCreated<Sle>(owner->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
  auto button = makeCreated<PushButton>(owner->drawingArea(), nullptr, Point{10, 50}, Size{80, 24});
  std::shared_ptr<Sle> inside;
  int nested = 0;
  std::vector<std::string> typed;  // what the dialog's entry holds when it closes, per run
  button->setSlot("activate", Value(makeBlock([&](Args&) {
    if (inside) ++nested;  // run again while its own dialog is open
    auto dlg = makeCreated<Dialog>(nullptr, owner, Point{50, 50}, Size{200, 150});
    auto entry = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
    inside = entry;
    dlg->setModalState(modal::Application);
    setAppFocus(entry);
    while (pendingAppEvents() > 0) {
      AppEventRecord e = appEvent();
      if (e.event == ev::Keyboard && e.mp1.num() == key::Esc) break;
      dispatchAppEvent(e);
    }
    typed.push_back(entry->text().toUtf8());
    dlg->setModalState(modal::None);
    dlg->destroy();
    inside.reset();
    return Value();
  })));
  setAppFocus(field);
  drain();
  postAppEvent(ev::Activate, {}, {}, button);
  postAppEvent(ev::Activate, {}, {}, button);
  // Typed at the keyboard they go into the dialog; a key a program posts to the frame does not.
  postKeyEvent('x', field);
  postAppEvent(ev::Keyboard, Value(int('z')), {}, field);
  postKeyEvent('y', field);
  postKeyEvent(key::Esc, field);
  drain();
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(field->text().toUtf8(), "");
  // Once the dialog is gone the frame is the user's again.
  postAppEvent(ev::Activate, {}, {}, button);
  postKeyEvent(key::Esc, field);
  drain();
  EXPECT_EQ(typed, (std::vector<std::string>{"xy", ""}));
  owner->destroy();
}

TEST_F(Events, WorkerThreadsPostToTheGuiQueueAndWatchItsLastEvent) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{200, 100});
  postAppEvent(ev::User + 5, Value(1), {}, nullptr);
  appEvent();
  int seenLast = 0, workerId = 0;
  std::thread t([&] {
    seenLast = lastAppEvent(nullptr, nullptr, nullptr, true);
    workerId = currentThreadId();
    postAppEvent(ev::User + 6, Value(2), {}, dlg);  // a window's event goes to the GUI thread
  });
  t.join();
  EXPECT_EQ(seenLast, ev::User + 5);
  EXPECT_NE(workerId, 1);
  EXPECT_EQ(currentThreadId(), 1);
  EXPECT_EQ(nextAppEvent(), ev::User + 6);
}


// A help link that gives a key, as the system's links do.
struct KeyedLink : HelpLabel {
  std::optional<Text> tipKey() const override { return Text("00010290"); }
};

TEST_F(Events, TheGuiThreadPublishesWhatItTakesAsPlainValuesAndIdentities) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{100, 50}, Size{400, 300});
  auto area = dlg->drawingArea();
  auto button = makeCreated<PushButton>(area, nullptr, Point{20, 30}, Size{80, 24});
  button->helpLink = Value(ObjectPtr(std::make_shared<KeyedLink>()));
  const std::uint64_t before = lastGuiEvent().sequence;

  postAppEvent(ev::Motion, toValue(Point{7, 9}), Value::array({Value(ObjectPtr(dlg)), Value(1)}), button);
  appEvent();
  EventSnapshot s = lastGuiEvent();
  EXPECT_EQ(s.sequence, before + 1);
  EXPECT_EQ(s.event, ev::Motion);
  EXPECT_EQ(pointFrom(s.mp1), (Point{7, 9}));
  ASSERT_TRUE(s.mp2.isArray());
  EXPECT_TRUE(s.mp2.arr()[0].isNil());  // no window travels with the snapshot
  EXPECT_EQ(s.mp2.arr()[1].num(), 1);
  EXPECT_TRUE(s.hasReceiver);
  EXPECT_EQ(s.window, button->serial());
  EXPECT_EQ(s.control, button->serial());
  EXPECT_EQ(s.parent, area->serial());
  // Frames counted: the drawing area lies 4 right of and 4 above the dialog's corner.
  EXPECT_EQ(s.origin, (Point{124, 84}));
  EXPECT_EQ(s.controlPos, (Point{124, 84}));
  EXPECT_EQ(s.controlSize, (Size{80, 24}));
  EXPECT_EQ(s.helpKey, std::optional<Text>(Text("00010290")));

  // The drawing area stands for its dialog, whose parent is the desktop; the runtime's own help
  // label gives no key.
  dlg->helpLink = Value(ObjectPtr(std::make_shared<HelpLabel>()));
  postAppEvent(ev::LbDown, toValue(Point{1, 2}), {}, area);
  appEvent();
  s = lastGuiEvent();
  EXPECT_EQ(s.window, area->serial());
  EXPECT_EQ(s.control, dlg->serial());
  EXPECT_EQ(s.parent, 0u);
  EXPECT_EQ(s.origin, (Point{104, 54}));
  EXPECT_EQ(s.controlPos, (Point{100, 50}));
  EXPECT_EQ(s.helpKey, std::nullopt);

  // An event without a window: a receiver but no identity, or no receiver at all.
  postAppEvent(ev::User + 1, {}, {}, std::make_shared<Object>());
  postAppEvent(ev::User + 2);
  appEvent();
  EXPECT_TRUE(lastGuiEvent().hasReceiver);
  EXPECT_EQ(lastGuiEvent().window, 0u);
  appEvent();
  EXPECT_FALSE(lastGuiEvent().hasReceiver);
  EXPECT_EQ(lastGuiEvent().sequence, before + 4);

  // Another thread sees the event but is never handed the window itself.
  postAppEvent(ev::LbUp, toValue(Point{3, 4}), {}, button);
  appEvent();
  ObjectPtr seenObj = button;
  Value seenMp1;
  int seenEvent = 0;
  std::thread([&] { seenEvent = lastAppEvent(&seenMp1, nullptr, &seenObj, true); }).join();
  EXPECT_EQ(seenEvent, ev::LbUp);
  EXPECT_EQ(seenObj, nullptr);
  EXPECT_EQ(pointFrom(seenMp1), (Point{3, 4}));
  dlg->destroy();
}

TEST_F(Events, CallsQueuedForTheGuiThreadRunThereAndAreNoEvents) {
  postAppEvent(ev::User + 7);
  appEvent();
  const std::uint64_t sequence = lastGuiEvent().sequence;
  int ranOn = 0;
  std::thread([&] { callOnGuiThread([&] { ranOn = currentThreadId(); }); }).join();
  EXPECT_EQ(ranOn, 0);  // not before the GUI thread does Qt's work
  processQtEvents();
  EXPECT_EQ(ranOn, 1);
  EXPECT_EQ(pendingAppEvents(), 0u);
  EXPECT_EQ(lastGuiEvent().sequence, sequence);
  EXPECT_EQ(lastAppEvent(), ev::User + 7);
}

TEST_F(Events, AThreadsPauseEndsWhenItsEndIsAskedFor) {
  // On the system clock: a pause of a minute ends at once at the request.
  rt::sys::setClock(nullptr);
  struct Sleeper : Thread {
    std::atomic<int> pauses{0};
    void execute() override {
      while (pause(60)) ++pauses;
    }
  };
  auto t = std::make_shared<Sleeper>();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(t->start());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  t->requestStop();
  EXPECT_TRUE(t->synchronize(5));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(t->pauses.load(), 0);

  // On a replaced clock the pause is the clock's: it advances and the work goes on.
  rt::sys::setClock(clock_);
  struct Counter : Thread {
    void execute() override {
      for (int i = 0; i < 3 && pause(0.1); ++i) {}
    }
  };
  auto c = std::make_shared<Counter>();
  const auto slept = clock_->slept();
  ASSERT_TRUE(c->start());
  EXPECT_TRUE(c->synchronize(5));
  EXPECT_EQ(clock_->slept() - slept, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace rt::ui::test
