#include "rt/ui/dialog.h"

#include <QEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QWidget>
#include <qdrawutil.h>

#include <memory>
#include <vector>

#include "rt/sys/paths.h"

#include "rt/ui/binding.h"
#include "rt/ui/menu.h"
#include "rt/ui/internal.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/widgets.h"

namespace rt::ui {

FrameMetrics& frameMetrics() {
  static FrameMetrics m;
  return m;
}

// ---------------------------------------------------------------- drawing area

const ClassInfo& IWindow::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpIWindow", &Window::staticClassInfo());
    using I = IWindow;
    c->field<I>("bitmap", &I::bitmap);
    c->method<I>("configure", [](I& w, Args&) {
      w.configure();
      return w.self();
    });
    return c;
  }();
  return *info;
}

QWidget* IWindow::createWidget(QWidget* qtParent) {
  auto* w = new HostWidget(qtParent);
  if (!qtParent) w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  w->setAutoFillBackground(true);
  return w;
}

namespace {
// Resource bitmap n: bitmaps/n.bmp, .png or .jpg in the start directory; a null pixmap when none.
QPixmap resourceBitmap(const Value& id) {
  if (!id.isNumber() || id.num() < 1) return {};
  const std::string base = "bitmaps/" + std::to_string(static_cast<long long>(id.num()));
  for (const char* ext : {".bmp", ".png", ".jpg"}) {
    std::filesystem::path file;
    try {
      file = rt::sys::resolvePath(Text::fromUtf8(base + ext), rt::sys::Base::Start);
    } catch (const Error&) {
      continue;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    QPixmap pm(QString::fromStdString(file.string()));
    if (!pm.isNull()) return pm;
  }
  return {};
}
}  // namespace

bool IWindow::configure() {
  applyBitmap();
  return hasBitmap_;
}

void IWindow::afterCreate() {
  if (!bitmap.isNil()) applyBitmap();
}

void IWindow::applyPresParams() {
  Window::applyPresParams();
  if (hasBitmap_) applyBitmap();
}

void IWindow::applyBitmap() {
  QWidget* w = widget();
  if (!w) return;
  const QPixmap pm = resourceBitmap(bitmap);
  if (pm.isNull()) return;
  QPalette pal = w->palette();
  pal.setBrush(QPalette::Window, QBrush(pm));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  hasBitmap_ = true;
}

// ---------------------------------------------------------------- own frame

namespace {

// The border and title bar over the whole widget, as a window manager would draw them around it.
void paintOwnFrame(QWidget& w, int border, int title, const QString& text) {
  QPainter p(&w);
  if (border > 0) qDrawWinPanel(&p, w.rect(), w.palette(), false);
  if (title > 0) {
    const QRect bar(border, border, w.width() - 2 * border, title - border);
    p.fillRect(bar, w.palette().color(QPalette::Highlight));
    p.setPen(w.palette().color(QPalette::HighlightedText));
    p.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
}

// Paints the frame of a toolkit dialog before the dialog paints itself (it draws nothing of its
// own there: its content lies inside the margins).
class ToolkitFrame : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::Paint) paintOwnFrame(*w, frameMetrics().border, frameMetrics().title, w->windowTitle());
    else if (e->type() == QEvent::WindowTitleChange) w->update();
    return false;
  }
};

}  // namespace

void frameToolkitDialog(QWidget* dialog) {
  if (!dialog || windowManagerRuns()) return;
  const FrameMetrics& m = frameMetrics();
  dialog->setContentsMargins(m.border, m.title, m.border, m.border);
  dialog->installEventFilter(new ToolkitFrame(dialog));
}

// ---------------------------------------------------------------- dialog widget

class DialogWidget : public QWidget {
 public:
  DialogWidget(Dialog* d, QWidget* parent) : QWidget(parent), d_(d) {}

 protected:
  // A dialog that draws its own frame (embedded, or where no window manager runs) paints it here.
  void paintEvent(QPaintEvent*) override {
    if (d_->drawsOwnFrame()) paintOwnFrame(*this, d_->borderWidth(), d_->titleHeight(), toQ(d_->title()));
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    sync();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    sync();
  }

 private:
  // The user moved or sized the frame: take the new numbers over.
  void sync() {
    if (d_->syncing_ || !d_->isCreated() || d_->drawsOwnFrame()) return;
    const QRect g = geometry();
    const int b = d_->borderWidth(), t = d_->titleHeight();
    const Size s = d_->currentSize();
    int qx, qy;
    d_->toQtRect(d_->currentPos(), s, qx, qy);
    if (g.x() - b == qx && g.y() - t == qy && g.width() + 2 * b == s.w && g.height() + t + b == s.h) return;
    d_->syncFromQtGeometry(g.x() - b, g.y() - t, g.width() + 2 * b, g.height() + t + b);
    d_->applyGeometry();
  }
  Dialog* d_;
};

// ---------------------------------------------------------------- dialog

Dialog::Dialog(WindowPtr parent, WindowPtr owner, Point pos, Size size, PresParams pp, bool visible)
    : Window(std::move(parent), std::move(owner), pos, size, std::move(pp), visible) {}

Dialog::~Dialog() = default;

const ClassInfo& Dialog::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpDialog", &Window::staticClassInfo());
    using D = Dialog;
    c->property<D>("title", [](D& d) { return d.title(); }, [](D& d, const Value& v) { d.setTitle(v.text()); })
        .property<D>("taskList", [](D& d) { return d.taskList; }, [](D& d, const Value& v) { d.taskList = v.logical(); })
        .property<D>("minButton", [](D& d) { return d.minButton; }, [](D& d, const Value& v) { d.minButton = v.logical(); })
        .property<D>("maxButton", [](D& d) { return d.maxButton; }, [](D& d, const Value& v) { d.maxButton = v.logical(); })
        .property<D>("sysMenu", [](D& d) { return d.sysMenu; }, [](D& d, const Value& v) { d.sysMenu = v.logical(); })
        .property<D>("titleBar", [](D& d) { return d.titleBar; }, [](D& d, const Value& v) { d.titleBar = v.logical(); })
        .property<D>("border", [](D& d) { return d.borderStyle; }, [](D& d, const Value& v) { d.borderStyle = int(v.num()); })
        .getter<D>("drawingArea", [](D& d) { return Value(ObjectPtr(d.drawingArea())); });
    c->method<D>("drawingArea", [](D& d, Args&) { return Value(ObjectPtr(d.drawingArea())); });
    c->method<D>("setTitle", [](D& d, Args& a) { d.setTitle(a[0].text()); return true; });
    c->method<D>("getTitle", [](D& d, Args&) { return d.title(); });
    c->method<D>("setModalState", [](D& d, Args& a) { return d.setModalState(argInt(a, 0, modal::None)); });
    c->method<D>("getModalState", [](D& d, Args&) { return d.modalState(); });
    // A window kept for the user is not put out of sight as an icon by a program text.
    c->method<D>("setFrameState", [](D& d, Args& a) {
      const int state = argInt(a, 0, frame::Normal);
      return state == frame::Minimized && d.keptForUser() ? d.frameState() : d.setFrameState(state);
    });
    c->method<D>("getFrameState", [](D& d, Args&) { return d.frameState(); });
    return c;
  }();
  return *info;
}

const std::shared_ptr<IWindow>& Dialog::drawingArea() {
  if (!drawingArea_) {
    drawingArea_ = std::make_shared<IWindow>(selfWindow(), nullptr, Point{0, 0}, clientSize());
    drawingArea_->setLaidByParent();
    if (isCreated()) drawingArea_->create();
  }
  return drawingArea_;
}

int Dialog::borderWidth() const { return borderStyle == border::None ? 0 : frameMetrics().border; }
int Dialog::titleHeight() const { return titleBar ? frameMetrics().title : 0; }
int Dialog::menuHeight() const { return menuWidget_ ? frameMetrics().menu : 0; }

Size Dialog::clientSize() const {
  const Size s = currentSize();
  return {std::max(0, s.w - 2 * borderWidth()), std::max(0, s.h - titleHeight() - borderWidth() - menuHeight())};
}

Point Dialog::clientOffset() const { return {borderWidth(), borderWidth()}; }

QWidget* Dialog::childHost() const { return client_; }

QWidget* Dialog::createWidget(QWidget* qtParent) {
  embedded_ = qtParent != nullptr;
  ownFrame_ = embedded_;
  if (embedded_) {
    auto* w = new DialogWidget(this, qtParent);
    client_ = new HostWidget(w);
    return w;
  }
  auto* w = new DialogWidget(this, nullptr);
  // Without a window manager nobody draws title and border: the strips would show what lies beneath.
  ownFrame_ = (titleBar || borderStyle != border::None) && !windowManagerRuns();
  Qt::WindowFlags f = Qt::Window;
  if (!taskList) f = Qt::Tool;
  if (titleBar) f |= Qt::WindowTitleHint;
  if (sysMenu) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (minButton) f |= Qt::WindowMinimizeButtonHint;
  if (maxButton) f |= Qt::WindowMaximizeButtonHint;
  if (borderStyle == border::None || !titleBar) f |= Qt::FramelessWindowHint;
  f |= Qt::CustomizeWindowHint;
  // Qt drops the frameless hint beside button hints; a frame of our own wants none of them.
  if (ownFrame_) f = (taskList ? Qt::Window : Qt::Tool) | Qt::FramelessWindowHint;
  w->setWindowFlags(f);
  w->setWindowTitle(toQ(title_));
  // Made modal before it exists, it is mapped modal once: a hide and show before the window
  // manager has taken the first map can leave the window never mapped.
  if (modal_ != modal::None) w->setWindowModality(Qt::ApplicationModal);
  client_ = new HostWidget(w);
  return w;
}

void Dialog::create() {
  if (isCreated()) return;
  Window::create();
  drawingArea()->create();
  if (menuBar_) menuBar_->create();
  if (modal_ != modal::None) {
    const int m = modal_;
    modal_ = modal::None;
    setModalState(m);
  }
}

void Dialog::destroy() {
  if (!isCreated()) return;
  if (QWidget* w = widget()) w->setWindowModality(Qt::NonModal);
  Window::destroy();
  client_ = nullptr;
  menuWidget_ = nullptr;
}

void Dialog::applyGeometry() {
  QWidget* w = widget();
  if (!w) return;
  syncing_ = true;
  int qx, qy;
  const Size s = currentSize();
  toQtRect(currentPos(), s, qx, qy);
  const int b = borderWidth(), t = titleHeight();
  const Size c = clientSize();
  // A top-level widget is the client part (the window manager frames it); one that draws its own
  // frame covers the whole dialog and holds its client part inside that frame.
  const int ox = ownFrame_ ? b : 0, oy = ownFrame_ ? t : 0;
  if (ownFrame_) w->setGeometry(qx, qy, std::max(0, s.w), std::max(0, s.h));
  else w->setGeometry(qx + b, qy + t, std::max(0, s.w - 2 * b), std::max(0, s.h - t - b));
  if (menuWidget_) menuWidget_->setGeometry(ox, oy, c.w, menuHeight());
  if (client_) client_->setGeometry(ox, oy + menuHeight(), c.w, c.h);
  if (drawingArea_) drawingArea_->setPosAndSize({0, 0}, c);
  for (auto& ch : childList())
    if (ch != drawingArea_ && ch != menuBar_) ch->applyGeometry();
  syncing_ = false;
}

void Dialog::childrenChanged() {}

void Dialog::setTitle(const Text& t) {
  title_ = t;
  if (QWidget* w = widget()) w->setWindowTitle(toQ(t));
}

namespace {
std::vector<std::weak_ptr<Dialog>>& modalOrder() {
  static std::vector<std::weak_ptr<Dialog>> order;
  return order;
}
}  // namespace

std::shared_ptr<Dialog> lastModalDialog() {
  auto& order = modalOrder();
  std::erase_if(order, [](const std::weak_ptr<Dialog>& d) { return d.expired(); });
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (auto d = it->lock(); d && d->isCreated() && !d->isDestroyed() && d->modalState() != modal::None) return d;
  return nullptr;
}

int Dialog::setModalState(int state) {
  const int old = modal_;
  modal_ = state;
  if (auto self = std::dynamic_pointer_cast<Dialog>(weak_from_this().lock()); self && state != modal::None) {
    auto& order = modalOrder();
    std::erase_if(order, [&](const std::weak_ptr<Dialog>& d) { return d.lock() == self; });
    order.push_back(self);
  }
  QWidget* w = widget();
  // Qt's modality is a matter of top-level windows; an embedded dialog only keeps the number.
  if (!w || old == state || embedded_) return old;
  setShownModality(w, state == modal::None ? Qt::NonModal : Qt::ApplicationModal, true);
  return old;
}

int Dialog::setFrameState(int state) {
  const int old = frameState();
  frameState_ = state;
  if (QWidget* w = widget()) {
    if (state == frame::Minimized) w->showMinimized();
    else if (state == frame::Maximized) w->showMaximized();
    else w->showNormal();
  }
  return old;
}

int Dialog::frameState() const {
  if (QWidget* w = widget()) {
    if (w->isMinimized()) return frame::Minimized;
    if (w->isMaximized()) return frame::Maximized;
    return frame::Normal;
  }
  return frameState_;
}

}  // namespace rt::ui
