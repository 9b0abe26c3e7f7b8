/*
 * Gives each runtime window its Qt widget and keeps the two in step, while program texts work
 * through callback slots and the methods registered in the class info. create() makes the parent
 * first, then the widget, then links the window into the parent's child list and applies geometry,
 * colours and font; destroy() undoes this from the children upwards. Positions are stored with the
 * origin at the bottom left and turned into Qt's top-left coordinates on the way out and back.
 * Events arrive through handleEvent(), go to a virtual callback method, and from there through
 * notify() to the slot's block. A window that runs its own loop takes a close only from that loop;
 * a close from elsewhere is held until the loop asks for its next event.
 */
#include "rt/ui/window.h"

#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <atomic>

#include "rt/ui/binding.h"
#include "rt/ui/controls.h"
#include "rt/ui/internal.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/widgets.h"
#include "rt/value/limits.h"

namespace rt::ui {

// The painter is opened only when a hook is set, and it ends with this call, so the hook must not
// keep a reference to it.
void HostWidget::paintEvent(QPaintEvent* e) {
  if (!extraPaint) return;
  QPainter p(this);
  extraPaint(p, e->rect());
}

void HostWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (onResize) onResize(e->size());
}

// QPointer turns null when Qt deletes the widget by itself, for example along with its Qt parent,
// so widget() then answers null instead of a dangling pointer. Callers have to test it.
struct Window::Impl {
  QPointer<QWidget> widget;
};

namespace {
// Next serial to hand out, beginning at 1. The constructor takes the value and steps it in one
// atomic operation, so two windows never share a number.
std::atomic<std::uint64_t> gSerial{1};

// Counts a nesting level for the life of a scope. The counter is held by reference and goes down
// in the destructor, so an early return or an exception cannot leave it raised.
struct DepthGuard {
  int& d;
  explicit DepthGuard(int& x) : d(x) { ++d; }
  ~DepthGuard() { --d; }
};

// The closed list of callback names. setSlot() refuses a name outside it, and getMember() and
// setMember() use it to tell slots from ordinary members, so a new callback needs its name here
// before a program text can set it.
const std::vector<std::string> kSlotNames = {
    "close",       "setInputFocus", "killInputFocus", "setDisplayFocus", "killDisplayFocus",
    "keyboard",    "tabActivate",   "activate",       "lbDown",          "lbUp",
    "lbClick",     "lbDblClick",    "rbDown",         "rbUp",            "rbClick",
    "rbDblClick",  "motion",        "wheel",          "itemSelected",    "itemMarked",
    "itemRbDown",  "endSpin",       "spinUp",         "spinDown",        "paint",
    "move",        "resize",        "helpRequest",    "scroll",          "selected",
    "enter",       "leave",         "quit",           "drawItem",        "beginMenu",
    "endMenu",     "navigate",      "stableBlock",    "hScroll",         "vScroll",
    "dragEnter",   "dragLeave",     "dragDrop",       "hiliteRow",       "itemClicked"};
}  // namespace

Value windowList(const std::vector<WindowPtr>& v) {
  Array a;
  a.reserve(v.size());
  for (const auto& w : v) a.push_back(Value(ObjectPtr(w)));
  return Value::array(std::move(a));
}

Window::Window(WindowPtr parent, WindowPtr owner, Point pos, Size size, PresParams pp, bool visible)
    : parent_(parent), owner_(owner), pos_(pos), size_(size), pp_(std::move(pp)), visible_(visible),
      serial_(gSerial++), impl_(std::make_unique<Impl>()) {}

// During application exit the widget is left alone. Otherwise the back pointer in the property is
// cleared before the delete, so that nothing running while Qt tears the widget down can reach this
// half-destroyed object through it. After destroy() the pointer is already null and nothing is
// left to do.
Window::~Window() {
  if (appExiting()) return;
  if (QWidget* w = impl_->widget) {
    w->setProperty("rt.window", QVariant());
    delete w;
  }
}

// Reads the counter without stepping it: after windows 1, 2 and 3 it answers 4, and the next
// window constructed gets 4.
std::uint64_t Window::nextSerial() { return gSerial.load(); }

QWidget* Window::widget() const { return impl_->widget; }

// The property holds the raw address of this window, which keeps nothing alive. Whoever ends the
// window must clear it first, as destroy() and the destructor do.
void Window::setWidget(QWidget* w) {
  impl_->widget = w;
  if (w) w->setProperty("rt.window", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
}

// A null qtParent is the normal case for a window on the desktop, whose childHost() is null. Such
// a widget becomes a frameless tool window of its own.
QWidget* Window::createWidget(QWidget* qtParent) {
  auto* w = new HostWidget(qtParent);
  if (!qtParent) w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  return w;
}

QWidget* Window::keyTarget() const {
  QWidget* w = widget();
  if (!w) return nullptr;
  // Qt may name a widget that belongs to a child window here. The key is passed to the inner
  // widget only if it is part of this same runtime window, such as an inner editor; otherwise this
  // window's own widget gets it.
  QWidget* f = w->focusWidget();
  if (f && f != w && w->isAncestorOf(f) && windowOfWidget(f) == this) return f;
  return w;
}

// ---------------------------------------------------------------- life

void Window::create() {
  if (created_) return;
  ensureApplication();
  // Holds a reference for the whole call, since the hooks below may drop the last one held
  // outside.
  auto guard = weak_from_this().lock();
  auto p = parent();
  if (!p) {
    p = appDesktop();
    parent_ = p;
  }
  // The parent's widget must exist before childHost() is asked for it, so creating a child also
  // creates its missing ancestors, outermost first.
  if (!p->created_) p->create();
  QWidget* w = createWidget(p->childHost());
  setWidget(w);
  // Set before the steps below, so code they call already sees a created window. Clearing
  // destroyed_ as well lets a destroyed window be created again.
  created_ = true;
  destroyed_ = false;
  attachToParent();
  w->setMouseTracking(true);
  applyGeometry();
  applyPresParams();
  w->setEnabled(enabled_);
  afterCreate();
  // The explicit hide matters: Qt shows a child along with its parent unless the child itself was
  // hidden.
  if (visible_) show();
  else w->hide();
  p->childrenChanged();
}

void Window::destroy() {
  if (!created_) return;
  // Detaching from the parent may release the last shared reference; the guard keeps this object
  // valid until the end of the call.
  auto guard = weak_from_this().lock();
  destroying_ = true;
  beforeDestroy();
  // Each child takes itself out of children_ while it is destroyed, so the loop runs over a copy.
  auto kids = children_;
  for (auto& c : kids) c->destroy();
  if (appFocus().get() == this) noteFocus(nullptr, false);
  auto p = parent();
  detachFromParent();
  QWidget* w = impl_->widget;
  // Forgotten before it is hidden and deleted, so methods called back during the teardown find no
  // widget and return early.
  impl_->widget = nullptr;
  if (w) {
    w->setProperty("rt.window", QVariant());
    w->hide();
    delete w;
  }
  created_ = false;
  destroyed_ = true;
  destroying_ = false;
  // Comes last, so that beforeDestroy() and the children's teardown could still use the slots and
  // cargo.
  releaseReferences();
  if (p) p->childrenChanged();
}

namespace {
// Only these kinds can lead back to a window. A plain cargo such as a number or a text stays
// readable after destroy().
bool mayReferToWindows(const Value& v) { return v.isArray() || v.isBlock() || v.isObject(); }
}  // namespace

void Window::releaseReferences() {
  slots_.clear();
  if (mayReferToWindows(cargo)) cargo = Value();
  if (mayReferToWindows(helpLink)) helpLink = Value();
}

void Window::attachToParent() {
  auto p = parent();
  if (!p) return;
  auto self = selfWindow();
  auto& list = p->children_;
  // Attaching twice must not list the window twice.
  if (std::find(list.begin(), list.end(), self) != list.end()) return;
  // The list is kept sorted by serial, which is what makes it creation order. With siblings 3, 7
  // and 9, a window with serial 5 that is moved here goes in front of 7. The search relies on that
  // order, so nothing may be appended out of turn.
  auto at = std::lower_bound(list.begin(), list.end(), self,
                             [](const WindowPtr& a, const WindowPtr& b) { return a->serial() < b->serial(); });
  list.insert(at, self);
}

// Only the list entry goes; parent_ stays set, so a destroyed window can still name its parent and
// create() can attach it there again.
void Window::detachFromParent() {
  auto p = parent();
  if (!p) return;
  auto& list = p->children_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const WindowPtr& c) { return c.get() == this; }),
             list.end());
}

// ---------------------------------------------------------------- tree

void Window::setParent(const WindowPtr& np) {
  // No parent given means the desktop, as in create().
  WindowPtr newP = np ? np : std::static_pointer_cast<Window>(appDesktop());
  auto old = parent();
  if (old == newP) return;
  // The old parent's list may hold the only strong reference, so the window must be kept alive
  // between detaching and attaching.
  auto guard = weak_from_this().lock();
  // Without a widget there is nothing to move; create() does the attaching later.
  if (!created_) {
    parent_ = newP;
    return;
  }
  detachFromParent();
  parent_ = newP;
  if (!newP->created_) newP->create();
  attachToParent();
  if (QWidget* w = widget()) {
    // QWidget::setParent hides the widget and resets its window flags. The shown state is
    // therefore read beforehand and restored at the end, and a window that goes to the desktop
    // needs its top-level flags again.
    const bool shown = !w->isHidden();
    QWidget* host = newP->childHost();
    w->setParent(host);
    if (!host) w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // The position numbers stay as they were, but the Qt y depends on the height of the new parent
    // and must be worked out afresh.
    applyGeometry();
    if (shown) w->show();
  }
  if (old) old->childrenChanged();
  newP->childrenChanged();
}

// Numbers match by value, other names by exact equality. If several children share a name, the one
// created first is found.
WindowPtr Window::childFromName(const Value& id) const {
  for (const auto& c : children_) {
    const Value& n = c->name_;
    if (n.isNumber() && id.isNumber() ? n.num() == id.num() : n.exactlyEquals(id)) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- geometry

void Window::toQtRect(Point p, Size s, int& qx, int& qy) const {
  auto par = parent();
  const int h = par ? par->clientSize().h : desktopSizeSetting().h;
  qx = p.x;
  // Flips the vertical axis: Qt wants the distance from the parent's top to the window's top. In a
  // parent 400 high, a window at y 50 with height 100 gets 400 - 50 - 100 = 250.
  qy = h - p.y - s.h;
}

void Window::applyGeometry() {
  QWidget* w = widget();
  if (!w) return;
  int qx, qy;
  toQtRect(pos_, size_, qx, qy);
  w->setGeometry(qx, qy, std::max(0, size_.w), std::max(0, size_.h));
  // The children's Qt y is measured from this window's top, so a change of height moves them in Qt
  // even though their own numbers stay the same.
  for (auto& c : children_) c->applyGeometry();
}

// The reverse of toQtRect(). Dragging only the bottom edge also changes the position: in a parent
// 400 high with qy 250, growing from 100 to 120 takes y from 50 to 30, so a Resize and then a Move
// are posted. Both are queued rather than handled here, which keeps program blocks from running
// inside Qt's own handler.
void Window::syncFromQtGeometry(int qx, int qy, int qw, int qh) {
  auto par = parent();
  const int h = par ? par->clientSize().h : desktopSizeSetting().h;
  const Point oldPos = pos_;
  const Size oldSize = size_;
  pos_ = {qx, h - qy - qh};
  size_ = {qw, qh};
  if (!(oldSize == size_)) {
    for (auto& c : children_) c->applyGeometry();
    postAppEvent(ev::Resize, toValue(oldSize), toValue(size_), selfWindow());
  }
  if (!(oldPos == pos_)) postAppEvent(ev::Move, toValue(oldPos), toValue(pos_), selfWindow());
}

void Window::setPos(Point p) {
  pos_ = reachablePos(p, size_);
  applyGeometry();
}

void Window::setSize(Size s) {
  // The size is settled first because the allowed positions depend on it; a kept window that grows
  // near an edge is pushed back inside its parent.
  size_ = usableSize(s);
  pos_ = reachablePos(pos_, size_);
  applyGeometry();
}

void Window::setPosAndSize(Point p, Size s) {
  size_ = usableSize(s);
  pos_ = reachablePos(p, size_);
  applyGeometry();
}

namespace {
// Room enough for a title, a few controls and a frame to take with the mouse.
constexpr Size kUsable{320, 200};
}  // namespace

// A lower limit only; a larger size passes unchanged. The limit itself shrinks with the parent: in
// a room of 300 x 600 a request for 100 x 100 becomes 300 x 200, since 320 would not fit the
// width.
Size Window::usableSize(Size s) const {
  auto par = parent();
  if (!keptForUser() || !par) return s;
  const Size room = par->clientSize();
  return {std::max(s.w, std::min(kUsable.w, room.w)), std::max(s.h, std::min(kUsable.h, room.h))};
}

Point Window::reachablePos(Point p, Size s) const {
  auto par = parent();
  if (!keptForUser() || !par) return p;
  // Inside the parent where it fits; one taller or wider than it keeps its top left corner (the
  // title) in view.
  const Size room = par->clientSize();
  // In a room of 800 x 600, a window of 200 x 100 asked for at (700, -50) lands at (600, 0). One
  // 700 high has -100 as both limits for y, which puts its top exactly at the room's top edge. The
  // inner min and max keep the lower limit from exceeding the upper one, which std::clamp
  // requires.
  return {std::clamp(p.x, 0, std::max(0, room.w - s.w)), std::clamp(p.y, std::min(0, room.h - s.h), room.h - s.h)};
}

// Adds up positions and client offsets of the ancestors below the desktop. A child at (10, 20) in
// a top-level window at (100, 50) with client offset (4, 4) is at (114, 74).
Point Window::desktopPos() const {
  Point p = pos_;
  for (auto par = parent(); par && !dynamic_cast<Desktop*>(par.get()); par = par->parent()) {
    const Point o = par->clientOffset();
    p.x += par->pos_.x + o.x;
    p.y += par->pos_.y + o.y;
  }
  return p;
}

// ---------------------------------------------------------------- state

bool Window::show() {
  // Recorded even without a widget: a show() before create() answers false, but create() then
  // shows the window.
  visible_ = true;
  QWidget* w = widget();
  if (!w) return false;
  w->show();
  if (w->isWindow()) {
    w->raise();
    // A tip window shows without taking activation (and so the focus) from the dialog.
    if (!w->testAttribute(Qt::WA_ShowWithoutActivating)) w->activateWindow();
  }
  return true;
}

bool Window::hide() {
  visible_ = false;
  if (QWidget* w = widget()) w->hide();
  return true;
}

bool Window::isVisible() const {
  QWidget* w = widget();
  if (!w || w->isHidden()) return false;
  // As the user sees it: the windows it lies in are shown (a minimized tab page hides its body)
  // and none of them has no width or height.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (p->isHidden()) return false;
    // Qt's walk ends at the first top-level widget, because a window's visibility does not depend
    // on what lies beyond it.
    if (p->isWindow()) break;
  }
  // Sizes are checked along the runtime tree, where clientSize() is known; the desktop itself is
  // not tested.
  for (auto p = parent(); p && !dynamic_cast<const Desktop*>(p.get()); p = p->parent()) {
    const Size s = p->clientSize();
    if (s.w <= 0 || s.h <= 0) return false;
  }
  return true;
}

// Also forgets that a program text had disabled the window, so loopTakesNext() has nothing left to
// undo.
bool Window::enable() {
  textDisabled_ = false;
  enabled_ = true;
  if (QWidget* w = widget()) w->setEnabled(true);
  return true;
}

// Leaves textDisabled_ alone. A disable from C++ code thus lasts, while the program-text method
// sets the mark itself before it calls this.
bool Window::disable() {
  enabled_ = false;
  if (QWidget* w = widget()) w->setEnabled(false);
  return true;
}

// Unlike show(), this does not touch visible_, so a hidden window stays hidden.
bool Window::toFront() {
  QWidget* w = widget();
  if (!w) return false;
  w->raise();
  if (w->isWindow() && !w->testAttribute(Qt::WA_ShowWithoutActivating)) w->activateWindow();
  return true;
}

bool Window::invalidateRect(std::optional<Rect> r) {
  QWidget* w = widget();
  if (!w) return false;
  // Qt needs the distance from the widget's top: with a height of 200 and a rectangle whose top is
  // at 150, the update starts at y 50.
  if (r) w->update(r->left, size_.h - r->top, r->width(), r->height());
  else w->update();
  return true;
}

bool Window::setPointer(int id, int kind) {
  QWidget* w = widget();
  if (!w) return false;
  // For other kinds the widget gives up its own cursor and takes its parent's, and the call still
  // counts as done. An unknown system id falls back to the arrow.
  if (kind != pointer::KindSystem) {
    w->unsetCursor();
    return true;
  }
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (id) {
    case pointer::Text: shape = Qt::IBeamCursor; break;
    case pointer::Wait: shape = Qt::WaitCursor; break;
    case pointer::Size:
    case pointer::Move: shape = Qt::SizeAllCursor; break;
    case pointer::SizeNWSE: shape = Qt::SizeFDiagCursor; break;
    case pointer::SizeNESW: shape = Qt::SizeBDiagCursor; break;
    case pointer::SizeWE: shape = Qt::SizeHorCursor; break;
    case pointer::SizeNS: shape = Qt::SizeVerCursor; break;
    case pointer::Hand: shape = Qt::PointingHandCursor; break;
    case pointer::Forbidden: shape = Qt::ForbiddenCursor; break;
    default: break;
  }
  w->setCursor(shape);
  return true;
}

// Qt sends mouse events to this widget until it is released, so a capture needs its matching call
// with false.
bool Window::captureMouse(bool on) {
  QWidget* w = widget();
  if (!w) return false;
  if (on) w->grabMouse();
  else w->releaseMouse();
  return true;
}

// Goes by the runtime's own focus record, not by Qt's, which may name an inner widget.
bool Window::hasInputFocus() const { return appFocus().get() == this; }

bool Window::setInputFocusToSelf() {
  QWidget* w = widget();
  if (!w || destroyed_) return false;
  // Never unseen: the tab pages behind which it lies come to the front first, through their own
  // activation (outermost first); a control that stays behind a page, or lies in a container of
  // no width or height, takes no focus.
  std::vector<std::shared_ptr<TabPage>> pages;
  for (auto p = parent(); p && !dynamic_cast<const Desktop*>(p.get()); p = p->parent()) {
    const Size size = p->clientSize();
    if (p->isCreated() && (size.w <= 0 || size.h <= 0)) return false;
    // The walk goes from the inside out, so inserting at the front leaves the outermost page
    // first.
    if (auto page = std::dynamic_pointer_cast<TabPage>(p); page && page->isMinimized()) pages.insert(pages.begin(), page);
  }
  // Asked again for each page, since activating an outer one may already have changed those inside
  // it.
  for (const auto& page : pages)
    if (page->isMinimized()) page->handleEvent(ev::TabActivate, {}, {});
  // Activation goes through the page's event handler and need not succeed; a page that is still
  // minimized means no focus is taken.
  for (const auto& page : pages)
    if (page->isMinimized()) return false;
  // The page handlers may have destroyed this window in the meantime.
  if (!widget() || destroyed_) return false;
  // The runtime's record changes before Qt's focus does, so whatever reacts to Qt's focus change
  // finds the new window already noted.
  noteFocus(selfWindow(), true);
  if (QWidget* top = w->window(); top && top->isVisible()) top->activateWindow();
  if (QWidget* t = keyTarget()) t->setFocus(Qt::OtherFocusReason);
  return true;
}

// ---------------------------------------------------------------- presentation

Value Window::presParam(int id) const {
  for (const auto& [k, v] : pp_)
    if (k == id) return v;
  return {};
}

// An existing entry is overwritten in place, so repeated calls do not make the list grow. Before
// create() the value is only stored; afterwards the whole set is applied again, because the
// palette is rebuilt from scratch.
Value Window::setPresParam(int id, const Value& v) {
  Value old;
  bool found = false;
  for (auto& [k, val] : pp_)
    if (k == id) {
      old = val;
      val = v;
      found = true;
      break;
    }
  if (!found) pp_.emplace_back(id, v);
  if (created_) applyPresParams();
  return old;
}

void Window::applyPresParams() {
  QWidget* w = widget();
  if (!w) return;
  // Starts from the surrounding palette and not from the widget's own, so a colour set earlier
  // does not linger.
  QPalette pal = w->parentWidget() ? w->parentWidget()->palette() : QApplication::palette();
  const Value fg = presParam(pp::Fg), bg = presParam(pp::Bg);
  if (fg.isNumber())
    if (auto c = qtColor(static_cast<long long>(fg.num()))) {
      for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) pal.setColor(role, *c);
    }
  bool fill = false;
  if (bg.isNumber())
    if (auto c = qtColor(static_cast<long long>(bg.num()))) {
      fill = c->alpha() != 0;
      // Children inherit the palette: a see-through area must not give its buttons a see-through
      // face, which the style draws black.
      for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        if (fill || role != QPalette::Button) pal.setColor(role, *c);
    }
  w->setPalette(pal);
  // A fully transparent background turns the fill off. When no background was given, the widget's
  // own setting is left as it is.
  if (bg.isNumber()) w->setAutoFillBackground(fill);
  const Value font = presParam(pp::Font);
  if (font.isText()) {
    // A font text that yields no font leaves the current one in place.
    if (auto f = qtFont(font.text())) w->setFont(*f);
  } else if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget());
             group && group->testAttribute(Qt::WA_SetFont) && group->parentWidget()) {
    // A group's font is its caption's: what stands in the group keeps the font around it. Each
    // part is set, or the group's would show through where the font around it sets none.
    const QFont around = group->parentWidget()->font();
    QFont f = around;
    f.setFamilies(around.families());
    // Qt reports a point size of -1 for a font that was sized in pixels, so the pixel size is
    // taken over instead.
    if (around.pointSizeF() > 0) f.setPointSizeF(around.pointSizeF());
    else f.setPixelSize(around.pixelSize());
    f.setWeight(around.weight());
    f.setItalic(around.italic());
    f.setUnderline(around.underline());
    f.setStrikeOut(around.strikeOut());
    w->setFont(f);
  }
}

// ---------------------------------------------------------------- slots

const std::vector<std::string>& Window::slotNames() { return kSlotNames; }

bool Window::isSlotName(std::string_view name) {
  for (const auto& n : kSlotNames)
    if (namesEqual(n, name)) return true;
  return false;
}

Value Window::slot(std::string_view name) const {
  auto it = slots_.find(name);
  return it == slots_.end() ? Value() : it->second;
}

// NIL empties the slot. Other values are stored without a type check, but runSlot() runs only code
// blocks, so anything else acts like an empty slot.
Value Window::setSlot(std::string_view name, const Value& block) {
  if (!isSlotName(name))
    throw Error(ErrorCode::NoMethod, "unknown callback slot", std::string(name));
  Value old = slot(name);
  if (block.isNil()) slots_.erase(std::string(name));
  else slots_[std::string(name)] = block;
  return old;
}

// The local copy keeps the block alive during the call, even if the block replaces or clears its
// own slot. A runtime Error is reported and ends here with NIL as the result, so one failing
// callback does not break the event loop; other exceptions pass through.
Value Window::runSlot(std::string_view name, const Value& mp1, const Value& mp2) {
  Value b = slot(name);
  if (!b.isBlock()) return {};
  Args a{mp1, mp2, Value(ObjectPtr(selfWindow()))};
  try {
    return b.block()->call(a);
  } catch (const Error& e) {
    reportError(e);
    return {};
  }
}

// A keyboard callback may take its key (consumeKey): replayKey then leaves it out. The depth
// keeps a callback's nested loops from taking the key of the callback around them.
namespace {
// Example: a key callback at depth 1 opens a nested loop, whose key callback at depth 2 takes its
// key. gKeyTakenAt is then 2, the inner replay is skipped, and leaving depth 2 resets it to 0, so
// the outer callback still replays its own key. If the outer one had taken its key first, the
// value 1 would survive the inner callback, since 1 is less than 2.
int gKeySlotDepth = 0;
int gKeyTakenAt = 0;
bool gSkipReplay = false;
}  // namespace

// Outside a keyboard callback the depth is 0 and the call has no effect.
void consumeKey() {
  if (gKeySlotDepth > 0) gKeyTakenAt = gKeySlotDepth;
}

bool Window::notify(std::string_view slotName, const Value& mp1, const Value& mp2) {
  const bool key = slotName == "keyboard";
  // Cleared before the slot is looked at, so an earlier decision cannot swallow a key for a window
  // without a keyboard block.
  if (key) gSkipReplay = false;
  if (!slot(slotName).isBlock()) return false;
  if (!key) {
    runSlot(slotName, mp1, mp2);
    return true;
  }
  struct Depth {
    int n = ++gKeySlotDepth;
    ~Depth() {
      if (gKeyTakenAt >= n) gKeyTakenAt = 0;
      --gKeySlotDepth;
    }
  } d;
  runSlot(slotName, mp1, mp2);
  // Must be read while d is still alive, because its destructor resets gKeyTakenAt.
  gSkipReplay = gKeyTakenAt == d.n;
  return true;
}

// ---------------------------------------------------------------- events

void Window::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (destroyed_) return;
  // A callback may destroy this window; the object must outlast the method that is still running
  // on it.
  auto guard = weak_from_this().lock();
  switch (event) {
    case ev::Keyboard: keyboard(limits::saturatedInt(mp1.num())); break;
    case ev::Close: close(); break;
    // The counter stays raised while the handler runs, so code asking focusHandlerDepth() can tell
    // that a focus handler is active. The other focus events do the same.
    case ev::SetInputFocus: { DepthGuard g(focusHandlerDepth()); setInputFocus(); break; }
    case ev::KillInputFocus: { DepthGuard g(focusHandlerDepth()); killInputFocus(); break; }
    case ev::SetDisplayFocus: { DepthGuard g(focusHandlerDepth()); setDisplayFocus(); break; }
    case ev::KillDisplayFocus: { DepthGuard g(focusHandlerDepth()); killDisplayFocus(); break; }
    case kFocusRequest: setAppFocus(selfWindow()); break;
    case ev::LbDown: lbDown(pointFrom(mp1)); break;
    case ev::LbUp: lbUp(pointFrom(mp1)); break;
    case ev::LbClick: lbClick(pointFrom(mp1)); break;
    case ev::LbDblClick: lbDblClick(pointFrom(mp1)); break;
    case ev::RbDown: rbDown(pointFrom(mp1)); break;
    case ev::RbUp: rbUp(pointFrom(mp1)); break;
    case ev::RbClick: rbClick(pointFrom(mp1)); break;
    case ev::Motion: motion(pointFrom(mp1)); break;
    // The rotation is the second element of mp2; a missing or shorter array counts as 0.
    case ev::Wheel: wheel(pointFrom(mp1), mp2.isArray() && mp2.arr().size() > 1 ? int(mp2.arr()[1].num()) : 0); break;
    case ev::Paint: paint(rectFrom(mp1)); break;
    case ev::HelpRequest: helpRequest(); break;
    case ev::Move: move(pointFrom(mp1), pointFrom(mp2)); break;
    case ev::Resize: resize(sizeFrom(mp1), sizeFrom(mp2)); break;
    case ev::DbNotify:
      // Queued database notifications reach the window's notify method, as direct ones do.
      if (hasMethod("notify")) {
        Args a{Value(ev::DbNotify), mp1, mp2};
        callMethod("notify", a);
      }
      break;
    default: break;
  }
}

void Window::keyboard(int key) {
  notify("keyboard", Value(key));
  // The block runs first and may have destroyed the window; only a living one gets the key's
  // default work.
  if (!destroyed_) replayKey(key);
}

void Window::replayKey(int key) {
  // The mark counts for one replay only and is cleared as it is used, so the next key is not lost
  // as well.
  if (gSkipReplay) {
    gSkipReplay = false;
    return;
  }
  QWidget* t = keyTarget();
  if (!t) return;
  auto s = keyToQt(key);
  if (!s) return;
  // Raised while the made-up press and release are sent, so they can be told from keys the user
  // typed.
  DepthGuard g(replayDepth());
  QKeyEvent press(QEvent::KeyPress, s->key, s->mods, s->text);
  QCoreApplication::sendEvent(t, &press);
  QKeyEvent release(QEvent::KeyRelease, s->key, s->mods, s->text);
  if (QPointer<QWidget> alive = t) QCoreApplication::sendEvent(alive, &release);
}

namespace {
// The window whose own loop hands a close on to it now.
thread_local const Window* gOwnClose = nullptr;
}  // namespace

// A close goes on when no own loop runs, or when that loop is handing it over right now. Otherwise
// it is kept as a single flag, so several closes arriving before the next event become one.
bool Window::holdClose() {
  if (ownLoops_ == 0 || gOwnClose == this) return false;
  closeHeld_ = true;
  return true;
}

void Window::close() {
  if (holdClose()) return;
  notify("close");
}

// A count rather than a flag, since loops for the same window may nest. A null window is allowed
// and makes a loop without these rules.
OwnLoop::OwnLoop(std::shared_ptr<Window> w) : w_(std::move(w)) {
  if (w_) ++w_->ownLoops_;
}

OwnLoop::~OwnLoop() {
  // Only the end of the outermost loop drops a held close; with no loop left, nobody would fetch
  // it.
  if (w_ && --w_->ownLoops_ == 0) w_->closeHeld_ = false;
}

bool Window::laidInKept() const {
  if (!laidByParent_) return false;
  auto par = parent();
  return par && par->keptForUser();
}

void Window::loopTakesNext() {
  // The mark is cleared in either case. A window that was disabled without the mark, by C++ code,
  // stays disabled.
  if (std::exchange(textDisabled_, false) && !enabled_) enable();
}

AppEventRecord OwnLoop::next() {
  if (w_) w_->loopTakesNext();
  // Runs before the queue is read, so a held close overtakes waiting events. It is rebuilt as an
  // event addressed to this window, which lets dispatch() recognise it as the loop's own. For a
  // destroyed window it is simply dropped.
  if (w_ && std::exchange(w_->closeHeld_, false) && !w_->isDestroyed()) {
    AppEventRecord e;
    e.event = ev::Close;
    e.obj = w_;
    return e;
  }
  return appEvent();
}

void OwnLoop::dispatch(const AppEventRecord& e) const {
  // The permission to close lasts for this one dispatch. Other events set it to null, which also
  // hides an outer loop's permission: if window A's close handler opens a box with its own loop
  // and that loop passes on another close for A, it is held. The destructor restores the outer
  // value, also after an exception.
  struct Own {
    const Window* saved = gOwnClose;
    explicit Own(const Window* w) { gOwnClose = w; }
    ~Own() { gOwnClose = saved; }
  } own(e.event == ev::Close && e.obj == w_ ? w_.get() : nullptr);
  dispatchAppEvent(e);
}
// The plain defaults only run the slot and ignore whether one was set. Points, sizes and
// rectangles are turned back into Values, so a block gets them in the runtime's form.
void Window::setInputFocus() { notify("setInputFocus"); }
void Window::killInputFocus() { notify("killInputFocus"); }
void Window::setDisplayFocus() { notify("setDisplayFocus"); }
void Window::killDisplayFocus() { notify("killDisplayFocus"); }
void Window::lbDown(Point p) { notify("lbDown", toValue(p)); }
void Window::lbUp(Point p) { notify("lbUp", toValue(p)); }
void Window::lbClick(Point p) { notify("lbClick", toValue(p)); }
void Window::lbDblClick(Point p) { notify("lbDblClick", toValue(p)); }
void Window::rbDown(Point p) { notify("rbDown", toValue(p)); }
void Window::rbUp(Point p) { notify("rbUp", toValue(p)); }
void Window::rbClick(Point p) { notify("rbClick", toValue(p)); }
void Window::motion(Point p) { notify("motion", toValue(p)); }
// Packs the rotation as the second element, the same place from which handleEvent() reads it.
void Window::wheel(Point p, int delta) { notify("wheel", toValue(p), Value::array({Value(0), Value(delta)})); }
void Window::paint(const Rect& r) { notify("paint", toValue(r)); }
void Window::helpRequest() { notify("helpRequest"); }
void Window::move(Point o, Point n) { notify("move", toValue(o), toValue(n)); }
void Window::resize(Size o, Size n) { notify("resize", toValue(o), toValue(n)); }

// ---------------------------------------------------------------- program texts

bool Window::hasMember(std::string_view name) const { return isSlotName(name) || Object::hasMember(name); }

// A slot name wins over a class member of the same name: reading "close" gives its block, although
// close is also registered as a method below.
Value Window::getMember(std::string_view name) {
  if (isSlotName(name)) return slot(name);
  return Object::getMember(name);
}

void Window::setMember(std::string_view name, const Value& v) {
  if (isSlotName(name)) {
    setSlot(name, v);
    return;
  }
  Object::setMember(name, v);
}

const ClassInfo& Window::staticClassInfo() {
  // Built on first use, once, and never freed, so references to it stay valid until the process
  // ends.
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpWindow", &Object::staticClassInfo());
    using W = Window;
    // These members change the object's state only. Setting visible on a created window does not
    // show or hide its widget; create() is what reads it.
    c->field<W>("cargo", &W::cargo)
        .field<W>("helpLink", &W::helpLink)
        .property<W>("tabStop", [](W& w) { return w.tabStop; }, [](W& w, const Value& v) { w.tabStop = v.logical(); })
        .property<W>("group", [](W& w) { return w.group; }, [](W& w, const Value& v) { w.group = int(v.num()); })
        .property<W>("clipSiblings", [](W& w) { return w.clipSiblings; },
                     [](W& w, const Value& v) { w.clipSiblings = v.logical(); })
        .property<W>("visible", [](W& w) { return w.visible_; }, [](W& w, const Value& v) { w.visible_ = v.logical(); });
    c->method<W>("create", [](W& w, Args& a) {
      // Created already, it stays where its own code put it.
      if (w.keptForUser() || w.laidInKept()) return w.self();
      // Arguments passed here replace what the constructor was given; those left out keep the
      // earlier values.
      if (auto p = argWindow(a, 0)) w.parent_ = p;
      if (auto o = argWindow(a, 1)) w.owner_ = o;
      if (a.given(2)) w.pos_ = pointFrom(a[2], w.pos_);
      if (a.given(3)) w.size_ = sizeFrom(a[3], w.size_);
      if (a.given(4)) w.pp_ = presParamsFrom(a[4]);
      if (a.given(5)) w.visible_ = a[5].logical();
      w.create();
      return w.self();
    });
    c->method<W>("destroy", [](W& w, Args&) {
      if (!w.ownLoopRuns() && !w.laidInKept()) w.destroy();
      return w.self();
    });
    c->method<W>("show", [](W& w, Args&) { return w.show(); });
    // A window the user works in under its own code stays shown and where it is for a program text.
    c->method<W>("hide", [](W& w, Args&) { return !w.keptForUser() && !w.laidInKept() && w.hide(); });
    c->method<W>("isVisible", [](W& w, Args&) { return w.isVisible(); });
    c->method<W>("enable", [](W& w, Args&) { return w.enable(); });
    c->method<W>("disable", [](W& w, Args&) {
      if (w.laidInKept()) return false;
      // Marks the disable as one that loopTakesNext() may undo. For a window not kept for the user
      // no mark is set, and it stays disabled until something enables it.
      if (w.keptForUser()) w.textDisabled_ = true;
      return w.disable();
    });
    c->method<W>("isEnabled", [](W& w, Args&) { return w.isEnabled(); });
    c->method<W>("setPos", [](W& w, Args& a) {
      if (w.laidInKept()) return false;
      w.setPos(pointFrom(a[0], w.currentPos()));
      return true;
    });
    c->method<W>("setSize", [](W& w, Args& a) {
      if (w.laidInKept()) return false;
      w.setSize(sizeFrom(a[0], w.currentSize()));
      return true;
    });
    c->method<W>("setPosAndSize", [](W& w, Args& a) {
      if (w.laidInKept()) return false;
      w.setPosAndSize(pointFrom(a[0], w.currentPos()), sizeFrom(a[1], w.currentSize()));
      return true;
    });
    c->method<W>("currentPos", [](W& w, Args&) { return toValue(w.currentPos()); });
    c->method<W>("currentSize", [](W& w, Args&) { return toValue(w.currentSize()); });
    c->method<W>("setParent", [](W& w, Args& a) {
      auto old = w.parent();
      // A refused move is silent: the answer is the old parent whether or not the window went
      // anywhere.
      if (auto p = argWindow(a, 0); p && !w.keptForUser() && !w.laidInKept()) w.setParent(p);
      return windowValue(old);
    });
    c->method<W>("setOwner", [](W& w, Args& a) {
      auto old = w.owner();
      if (auto p = argWindow(a, 0)) w.setOwner(p);
      return windowValue(old);
    });
    c->method<W>("childList", [](W& w, Args&) { return windowList(w.childList()); });
    c->method<W>("setName", [](W& w, Args& a) {
      Value old = w.name();
      // Without an argument this only reads the name.
      if (a.count() > 0) w.setName(a[0]);
      return old;
    });
    c->method<W>("childFromName", [](W& w, Args& a) { return windowValue(w.childFromName(a[0])); });
    c->method<W>("toFront", [](W& w, Args&) { return w.toFront(); });
    c->method<W>("invalidateRect", [](W& w, Args& a) {
      return a.given(0) ? w.invalidateRect(rectFrom(a[0])) : w.invalidateRect();
    });
    // The pointer id is the second argument and the kind the third; the first is not read. Left
    // out, they mean the system arrow.
    c->method<W>("setPointer", [](W& w, Args& a) { return w.setPointer(argInt(a, 1, 1), argInt(a, 2, pointer::KindSystem)); });
    c->method<W>("captureMouse", [](W& w, Args& a) { return w.captureMouse(argBool(a, 0)); });
    c->method<W>("setColorFG", [](W& w, Args& a) { return w.setColorFG(a[0]); });
    c->method<W>("setColorBG", [](W& w, Args& a) { return w.setColorBG(a[0]); });
    c->method<W>("setFontCompoundName", [](W& w, Args& a) { return w.setFontCompoundName(a[0].text()); });
    c->method<W>("setPresParam", [](W& w, Args& a) {
      // Three forms: an array sets several entries and answers the full set as it was before, no
      // argument answers the current set, and an id with a value sets one entry and answers its
      // previous value.
      if (a[0].isArray()) {
        Value old = toValue(w.presParams());
        for (const auto& [id, v] : presParamsFrom(a[0])) w.setPresParam(id, v);
        return old;
      }
      if (a.count() == 0) return toValue(w.presParams());
      return w.setPresParam(argInt(a, 0), a[1]);
    });
    // A close a program text sends to a window under its own loop is not the user's: the window
    // stays with what is typed (only the loop's own close, from the user, ends it).
    c->method<W>("handleEvent", [](W& w, Args& a) {
      if (!(argInt(a, 0) == ev::Close && w.ownLoopRuns())) w.handleEvent(argInt(a, 0), a[1], a[2]);
      return w.self();
    });
    c->method<W>("hasInputFocus", [](W& w, Args&) { return w.hasInputFocus(); });
    c->method<W>("isDerivedFrom", [](W& w, Args& a) {
      // Accepts either an object, whose class name is used, or the name itself as a text.
      if (auto o = a[0].as<Object>()) return w.isDerivedFrom(o->className());
      return w.isDerivedFrom(a[0].text().toUtf8());
    });
    c->method<W>("className", [](W& w, Args&) { return Value(Text::fromUtf8(w.className())); });
    // Callback methods: called by program texts as the runtime calls them on events.
    c->method<W>("keyboard", [](W& w, Args& a) { w.keyboard(argInt(a, 0)); return w.self(); });
    c->method<W>("close", [](W& w, Args&) {
      if (!w.ownLoopRuns()) w.close();
      return w.self();
    });
    // These calls run the callback method at once, without going through the event queue, and
    // answer the window so that calls can be chained.
    c->method<W>("setInputFocus", [](W& w, Args&) { w.setInputFocus(); return w.self(); });
    c->method<W>("killInputFocus", [](W& w, Args&) { w.killInputFocus(); return w.self(); });
    c->method<W>("setDisplayFocus", [](W& w, Args&) { w.setDisplayFocus(); return w.self(); });
    c->method<W>("killDisplayFocus", [](W& w, Args&) { w.killDisplayFocus(); return w.self(); });
    c->method<W>("lbDown", [](W& w, Args& a) { w.lbDown(pointFrom(a[0])); return w.self(); });
    c->method<W>("lbUp", [](W& w, Args& a) { w.lbUp(pointFrom(a[0])); return w.self(); });
    c->method<W>("lbDblClick", [](W& w, Args& a) { w.lbDblClick(pointFrom(a[0])); return w.self(); });
    c->method<W>("rbDown", [](W& w, Args& a) { w.rbDown(pointFrom(a[0])); return w.self(); });
    c->method<W>("rbUp", [](W& w, Args& a) { w.rbUp(pointFrom(a[0])); return w.self(); });
    c->method<W>("motion", [](W& w, Args& a) { w.motion(pointFrom(a[0])); return w.self(); });
    c->method<W>("paint", [](W& w, Args& a) { w.paint(rectFrom(a[0])); return w.self(); });
    return c;
  }();
  return *info;
}

// ---------------------------------------------------------------- desktop

Desktop::Desktop() : Window(nullptr, nullptr, {0, 0}, {}, {}, true) {}

const ClassInfo& Desktop::staticClassInfo() {
  static ClassInfo info("XbpDesktop", &Window::staticClassInfo());
  return info;
}

// The desktop has no widget; being marked as created is enough for children to be made on it. Its
// childHost() is null, which is why their widgets become top-level.
void Desktop::create() {
  created_ = true;
  destroyed_ = false;
  size_ = desktopSizeSetting();
}

// Read from the setting on each call, so a later change counts for placing windows, while size_
// keeps the value from create().
Size Desktop::clientSize() const { return desktopSizeSetting(); }

// QWidget::grab draws the widget and its children into a pixmap, so the window need not be on the
// screen. A null window or one without a widget answers false, as does a file that cannot be
// written.
bool saveWindowImage(const WindowPtr& w, const std::string& pngFile) {
  QWidget* q = w ? w->widget() : nullptr;
  if (!q) return false;
  return q->grab().save(QString::fromStdString(pngFile), "PNG");
}

}  // namespace rt::ui
