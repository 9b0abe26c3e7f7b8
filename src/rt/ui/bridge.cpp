// Turns Qt input into application events. Keys are held back: the loop reads them first and the
// window gets them only through handleEvent (Window::replayKey). Mouse input and focus changes are
// reported and also handled by Qt at once.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "rt/ui/browse.h"
#include "rt/ui/internal.h"
#include "rt/ui/menu.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/window.h"

namespace rt::ui {

int& replayDepth() {
  static int depth = 0;
  return depth;
}

Window* windowOfWidget(QObject* o) {
  for (; o; o = o->parent()) {
    const QVariant v = o->property("rt.window");
    if (v.isValid()) return reinterpret_cast<Window*>(v.value<quintptr>());
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
  }
  return nullptr;
}

namespace {

WindowPtr sharedOf(Window* w) {
  if (!w || w->isDestroyed()) return nullptr;
  return w->selfWindow();
}

// Position of a mouse event in the window's runtime coordinates.
Value runtimePos(Window* w, QWidget* receiver, const QPointF& local) {
  QWidget* main = w->widget();
  QPoint p = local.toPoint();
  if (main && receiver != main) p = receiver->mapTo(main, p);
  return toValue(Point{p.x(), w->currentSize().h - 1 - p.y()});
}

}  // namespace

class EventBridge : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType())
      return o->isWindowType() && (holdClick(static_cast<QWindow*>(o), e) || rightPressOnFrame(static_cast<QWindow*>(o), e));
    switch (e->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress: {
        if (replayDepth() > 0) return false;
        // An open menu takes its keys itself, as a menu does: Esc closes only the menu.
        if (QApplication::activePopupWidget()) return false;
        Window* w = windowOfWidget(o);
        if (!w) return false;
        if (e->type() == QEvent::ShortcutOverride) {
          e->accept();  // keys come to us as key presses, never as Qt shortcuts
          return true;
        }
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = keyFromQt(k->key(), k->modifiers(), k->text());
        if (code == 0) return false;
        if (code < 0) {  // a character the code page lacks: refused
          tone(1000);
          return true;
        }
        // A key bound to a text types it, whichever control or loop reads the keys.
        postKeyEvent(code, sharedOf(focusWindow(w)));
        return true;
      }
      case QEvent::KeyRelease:
        return replayDepth() == 0 && !QApplication::activePopupWidget() && windowOfWidget(o) != nullptr;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        Window* w = windowOfWidget(o);
        if (!w) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // A mouse event that a widget leaves unhandled climbs on to its parent widgets as a copy
        // with the same type, time, place and buttons: it is the window's it hit, and only that.
        auto* receiver = static_cast<QWidget*>(o);
        static QPointer<QWidget> lastReceiver;
        static quint64 lastStamp = 0;
        static QEvent::Type lastType = QEvent::None;
        static QPointF lastGlobal;
        static Qt::MouseButtons lastButtons;
        if (lastReceiver && receiver->isAncestorOf(lastReceiver) && m->timestamp() == lastStamp &&
            e->type() == lastType && m->globalPosition() == lastGlobal && m->buttons() == lastButtons)
          return false;
        lastReceiver = receiver;
        lastStamp = m->timestamp();
        lastType = e->type();
        lastGlobal = m->globalPosition();
        lastButtons = m->buttons();
        const Value pos = runtimePos(w, static_cast<QWidget*>(o), m->position());
        const bool left = m->button() == Qt::LeftButton, right = m->button() == Qt::RightButton;
        int ev = 0;
        if (e->type() == QEvent::MouseMove) ev = ev::Motion;
        else if (e->type() == QEvent::MouseButtonPress) ev = left ? ev::LbDown : right ? ev::RbDown : 0;
        else if (e->type() == QEvent::MouseButtonRelease) ev = left ? ev::LbUp : right ? ev::RbUp : 0;
        else ev = left ? ev::LbDblClick : 0;
        if (ev) postAppEvent(ev, pos, Value(), sharedOf(w));
        return false;
      }
      case QEvent::Wheel: {
        Window* w = windowOfWidget(o);
        if (!w) return false;
        auto* m = static_cast<QWheelEvent*>(e);
        postAppEvent(ev::Wheel, runtimePos(w, static_cast<QWidget*>(o), m->position()),
                     Value::array({Value(0), Value(m->angleDelta().y())}), sharedOf(w));
        return false;
      }
      case QEvent::ContextMenu:
        // The runtime's windows open their context menus from rbDown/rbUp callbacks.
        return windowOfWidget(o) != nullptr;
      case QEvent::Close: {
        auto* widget = static_cast<QWidget*>(o);
        // A menu closes itself; only frames ask the loop.
        if (!widget->isWindow() || widget->windowType() == Qt::Popup) return false;
        Window* w = windowOfWidget(o);
        if (!w || w->isDestroyed() || !w->isCreated()) return false;
        if (w->widget() != widget) return false;
        if (allowClose_) return false;
        e->ignore();
        postAppEvent(ev::Close, Value(), Value(), sharedOf(w));
        return true;
      }
      default:
        return false;
    }
  }

  static Window* focusWindow(Window* w) { return w; }

  // A click that comes while keys typed before it still wait is held back behind them (its release
  // with it): taken now, it would hit what is shown before those keys are taken (a page a key shows,
  // a cell a key closes). It is given to what is shown under it when its turn comes.
  static bool holdClick(QWindow* frame, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseMove)
      return false;
    auto* m = static_cast<QMouseEvent*>(e);
    static bool pressHeld = false;
    if (!e->spontaneous() || QApplication::activePopupWidget()) return false;
    // The moves of a held press go with it: a drag begun then selects when its turn comes.
    if (t == QEvent::MouseMove ? !(pressHeld && (m->buttons() & Qt::LeftButton)) : m->button() != Qt::LeftButton)
      return false;
    Window* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == frame) w = windowOfWidget(top);
    if (!w) return false;
    // A double click's second press goes where its first went: held too when the first was. The
    // toolkit, which never saw the first, does not know the second for one: the double click is
    // given here (and the toolkit's own, should it come, dropped).
    static quint64 heldPressAt = 0;
    static QPointF heldPressPos;
    static bool doubleGiven = false;
    const QPointF g = m->globalPosition();
    if (t == QEvent::MouseButtonDblClick && pressHeld && doubleGiven) return true;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const bool secondOfHeld = t == QEvent::MouseButtonPress && pressHeld && heldPressAt &&
                              m->timestamp() - heldPressAt <= quint64(hints->mouseDoubleClickInterval()) &&
                              (g - heldPressPos).manhattanLength() <= hints->mouseDoubleClickDistance();
    const bool hold = t == QEvent::MouseButtonPress ? typedInputWaiting() || secondOfHeld : pressHeld;
    if (t == QEvent::MouseButtonPress) {
      pressHeld = hold;
      doubleGiven = secondOfHeld;
      // A third press within the time is a press again, as the toolkit counts.
      heldPressAt = hold && !secondOfHeld ? m->timestamp() : 0;
      heldPressPos = g;
    }
    if (!hold) return false;
    static std::uint64_t heldArrival = 0;
    if (t == QEvent::MouseButtonPress) heldArrival = noteHeldPress();
    auto give = [&](QEvent::Type type) {
      postUserEvent(kHeldClick,
                    Value::array({Value(int(type)), Value(g.x()), Value(g.y()), Value(int(m->buttons())),
                                  Value(int(m->modifiers())), Value(double(heldArrival))}),
                    Value(), sharedOf(w));
    };
    give(t);
    if (secondOfHeld) give(QEvent::MouseButtonDblClick);
    return true;
  }

  // The right button is the runtime's windows' alone: its press is taken before Qt would give
  // the widget under it the focus (a field focused by it opens its menu only on the next right
  // click), and its release goes to the window that got the press. Open menus keep theirs.
  static bool rightPressOnFrame(QWindow* frame, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
      return false;
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() != Qt::RightButton || QApplication::activePopupWidget()) return false;
    static std::weak_ptr<Window> pressed;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != frame) continue;
      const QPoint at = m->position().toPoint();
      WindowPtr target = t == QEvent::MouseButtonRelease ? pressed.lock() : nullptr;
      QWidget* hit = target && target->widget() ? target->widget() : top->childAt(at);
      if (!hit) hit = top;
      if (!target) target = sharedOf(windowOfWidget(hit));
      if (!target) return false;
      const QPointF local(hit->mapFromGlobal(m->globalPosition().toPoint()));
      if (t == QEvent::MouseButtonPress) {
        pressed = target;
        postAppEvent(ev::RbDown, runtimePos(target.get(), hit, local), Value(), target);
      } else if (t == QEvent::MouseButtonRelease) {
        pressed.reset();
        postAppEvent(ev::RbUp, runtimePos(target.get(), hit, local), Value(), target);
      }
      return true;
    }
    return false;
  }
  bool allowClose_ = false;
};

void installEventBridge() {
  auto* bridge = new EventBridge;
  bridge->setParent(qApp);
  qApp->installEventFilter(bridge);
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    // The focus went to a window that is not ours (a standard box the program asks with, another
    // program) or to none: the control that had it is not left. The box gives it back when it
    // closes; counting its coming and going as leaving would check the control again behind
    // every answer (and a refusal would ask again, for ever).
    if (!now) return;
    // A menu that is open (or the menu bar) takes the keys for a while; the focus of the
    // runtime stays where it was, as it does while a menu of a frame is open.
    if (now->window()->windowType() == Qt::Popup) return;
    Window* w = windowOfWidget(now);
    if (!w) return;
    if (w->isDestroyed() || dynamic_cast<MenuBar*>(w)) return;
    noteFocus(w->selfWindow(), true);
  });
}

namespace {
// Time stamps of the mouse events we make: each its own, so that the bridge never takes one for
// the copy of another that climbs to a parent.
quint64 nextStamp() {
  static quint64 stamp = 0;
  return ++stamp;
}
}  // namespace

void sendMouseMotion(const std::shared_ptr<Window>& w, Point p) {
  QWidget* widget = w ? w->widget() : nullptr;
  if (!widget) return;
  const QPointF local(p.x, w->currentSize().h - 1 - p.y);
  QMouseEvent e(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  e.setTimestamp(nextStamp());
  QCoreApplication::sendEvent(widget, &e);
}

namespace {

void clickAt(QWidget* target, QPoint at, bool twice) {
  const QPointF local(at);
  const QPointF global(target->mapToGlobal(at));
  auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent e(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
    e.setTimestamp(nextStamp());
    QCoreApplication::sendEvent(target, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (!twice) return;
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
}

}  // namespace

void replayHeldClick(const Value& click) {
  static QPointer<QWidget> pressed;
  const Array& a = click.arr();
  if (a.size() < 5) return;
  const auto type = QEvent::Type(int(a[0].num()));
  const QPointF global(a[1].num(), a[2].num());
  QWidget* target = nullptr;
  // A double click's second press is a press of its own (its first one's release let go of it).
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    // Keys typed before the click went where the program moved the keyboard; from here on the
    // click's own move counts.
    if (a.size() > 5) noteUserFocusMove(std::uint64_t(a[5].num()));
    target = QApplication::widgetAt(global.toPoint());
    if (target && !windowOfWidget(target)) target = nullptr;  // a box of the platform came meanwhile
    pressed = target;
    // The focus as a click gives it: to the first widget from the one hit outwards that takes it.
    for (QWidget* f = target; f; f = f->parentWidget()) {
      if (f->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
        if (!f->hasFocus()) f->setFocus(Qt::MouseFocusReason);
        break;
      }
      if (f->isWindow()) break;
    }
  } else {
    target = pressed;
    if (type == QEvent::MouseButtonRelease) pressed = nullptr;
  }
  if (!target || !target->isVisible()) return;
  const QPointF local(target->mapFromGlobal(global.toPoint()));
  QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                Qt::MouseButtons(int(a[3].num())), Qt::KeyboardModifiers(int(a[4].num())));
  e.setTimestamp(nextStamp());
  QCoreApplication::sendEvent(target, &e);
}

bool sendMouseClick(const std::shared_ptr<Window>& w, bool twice) {
  QWidget* widget = w ? w->widget() : nullptr;
  if (!widget) return false;
  clickAt(widget, widget->rect().center(), twice);
  return true;
}

bool sendItemClick(const std::shared_ptr<Window>& list, int pos, bool twice) {
  if (auto b = std::dynamic_pointer_cast<Browse>(list)) {
    // A browse row as shown: the middle of its first cell.
    QWidget* widget = b->widget();
    if (!widget || pos < 1 || pos > b->rowCount()) return false;
    const Rect r = b->cellRect(pos, 1);
    clickAt(widget, QPoint(r.left + r.width() / 2, b->currentSize().h - 1 - (r.bottom + r.height() / 2)), twice);
    return true;
  }
  auto* l = list ? dynamic_cast<QListWidget*>(list->widget()) : nullptr;
  if (!l || pos < 1 || pos > l->count()) return false;
  QListWidgetItem* item = l->item(pos - 1);
  l->scrollToItem(item);
  clickAt(l->viewport(), l->visualItemRect(item).center(), twice);
  return true;
}

}  // namespace rt::ui
