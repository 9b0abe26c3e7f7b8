// Turns Qt input into application events. Keys are held back: the loop reads them first and the
// window gets them only through handleEvent (Window::replayKey). Mouse input and focus changes are
// reported and also handled by Qt at once.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "rt/ui/internal.h"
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
    if (!o->isWidgetType()) return false;
    switch (e->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress: {
        if (replayDepth() > 0) return false;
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
        postAppEvent(ev::Keyboard, Value(code), Value(), sharedOf(focusWindow(w)));
        return true;
      }
      case QEvent::KeyRelease:
        return replayDepth() == 0 && windowOfWidget(o) != nullptr;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        Window* w = windowOfWidget(o);
        if (!w) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // An ignored mouse event climbs to the parent widgets as the same event object: post it once.
        static const QEvent* lastEvent = nullptr;
        static quint64 lastStamp = 0;
        static QEvent::Type lastType = QEvent::None;
        static QPointF lastGlobal;
        if (e == lastEvent && m->timestamp() == lastStamp && e->type() == lastType &&
            m->globalPosition() == lastGlobal)
          return false;
        lastEvent = e;
        lastStamp = m->timestamp();
        lastType = e->type();
        lastGlobal = m->globalPosition();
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
        if (!widget->isWindow()) return false;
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
  bool allowClose_ = false;
};

void installEventBridge() {
  auto* bridge = new EventBridge;
  bridge->setParent(qApp);
  qApp->installEventFilter(bridge);
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
    // The focus went to a window that is not ours (a standard box, another program): none of
    // ours is the active window any more.
    if (!now) {
      if (!QApplication::activeWindow()) noteActiveWindow(nullptr);
      return;
    }
    Window* w = windowOfWidget(now);
    if (!w) {
      noteActiveWindow(nullptr);
      return;
    }
    if (w->isDestroyed()) return;
    noteFocus(w->selfWindow(), true);
  });
}

}  // namespace rt::ui
