#include "controls/flexstatic.h"

#include <algorithm>

#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"

namespace sv::controls {

using rt::Args;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;

namespace {
constexpr int kBorder = 3;  // the frame stands this much outside the control on every side

Value windowValue(const WindowPtr& w) { return w ? Value(rt::ObjectPtr(w)) : Value(); }

// Along one axis: the grip moves the frame's origin (left or bottom edge) or its far edge.
enum class Follow { None, Origin, Far };

Follow followX(int t) {
  switch (t) {
    case grip::BottomLeft: case grip::Left: case grip::TopLeft: return Follow::Origin;
    case grip::TopRight: case grip::Right: case grip::BottomRight: return Follow::Far;
    default: return Follow::None;
  }
}
Follow followY(int t) {
  switch (t) {
    case grip::BottomLeft: case grip::Bottom: case grip::BottomRight: return Follow::Origin;
    case grip::TopLeft: case grip::Top: case grip::TopRight: return Follow::Far;
    default: return Follow::None;
  }
}

// One axis of a border drag. d = press point minus mouse. A frame already below the minimum
// is not shrunk further but not forced bigger either.
void axisStep(Follow f, int d, int& pos, int& len, int& press, int mouse) {
  const int lower = std::min(len, kMinFrameSide);
  if (f == Follow::Origin) {
    // The origin follows the mouse, so the press point stays where it is in the frame.
    int n = std::max(len + d, lower);
    pos += len - n;
    len = n;
  } else if (f == Follow::Far) {
    // The far edge follows the mouse and keeps its distance to it, also past the minimum.
    const int offset = len - press;
    int n = len - d;
    if (n < lower) {
      n = lower;
      press = n - offset;
    } else {
      press = mouse;
    }
    len = n;
  }
}
}  // namespace

GripHit gripAt(Point p, Size s) {
  const int x = p.x, y = p.y, w = s.w, h = s.h;
  using namespace rt::ui::pointer;
  if (x <= kBorder && y >= h - kBorder) return {grip::TopLeft, SizeNWSE};
  if (x >= w - kBorder && y >= h - kBorder) return {grip::TopRight, SizeNESW};
  if (x >= w - kBorder && y <= kBorder) return {grip::BottomRight, SizeNWSE};
  if (y <= kBorder && x <= kBorder) return {grip::BottomLeft, SizeNESW};
  if (x >= w - kBorder) return {grip::Right, SizeWE};
  if (x <= kBorder) return {grip::Left, SizeWE};
  if (y >= h - kBorder) return {grip::Top, SizeNS};
  if (y <= kBorder) return {grip::Bottom, SizeNS};
  return {grip::None, Arrow};
}

FlexGeometry resizeStep(int sizetype, Point pos, Size size, Point mPos, Point aPos) {
  FlexGeometry g{pos, size, mPos};
  axisStep(followX(sizetype), mPos.x - aPos.x, g.pos.x, g.size.w, g.mPos.x, aPos.x);
  axisStep(followY(sizetype), mPos.y - aPos.y, g.pos.y, g.size.h, g.mPos.y, aPos.y);
  return g;
}

// ---------------------------------------------------------------- the frame

FlexStatic::FlexStatic() = default;

std::shared_ptr<FlexStatic> FlexStatic::make(const WindowPtr& child, bool selectGroup) {
  auto f = std::make_shared<FlexStatic>();
  f->init(child, selectGroup);
  return f;
}

void destroyFrames(const WindowPtr& w) {
  if (!w) return;
  std::vector<std::shared_ptr<FlexStatic>> frames;
  for (const auto& c : w->childList())
    if (auto f = std::dynamic_pointer_cast<FlexStatic>(c)) frames.push_back(f);
  for (auto& f : frames) f->destroy();
}

void FlexStatic::init(const WindowPtr& child, bool selectGroup) {
  if (!child || !child->isAlive()) {
    rt::ui::msgBox(rt::Text("ERROR- No Child object defined!"));
    return;
  }
  child_ = child;
  auto parent = child->parent();
  parentWin_ = parent;
  if (!selectGroup) destroyFrames(parent);
  setParent(parent);
  setOwner(nullptr);
  const Point p = child->currentPos();
  const Size s = child->currentSize();
  setPosAndSize({p.x - kBorder, p.y - kBorder}, {s.w + 2 * kBorder, s.h + 2 * kBorder});
  type = rt::ui::statictype::BgndFrame;
  lbIsDown_ = false;
  sizetype_ = grip::None;
  mPos_ = {0, 0};
}

void FlexStatic::create() {
  if (!child_ || isCreated()) return;
  auto self = std::static_pointer_cast<FlexStatic>(shared_from_this());
  const Point p = child_->currentPos();
  const Size s = child_->currentSize();
  setParent(child_->parent());
  setPosAndSize({p.x - kBorder, p.y - kBorder}, {s.w + 2 * kBorder, s.h + 2 * kBorder});
  Static::create();

  child_->setParent(self);
  child_->setPos({kBorder, kBorder});

  // The control's own mouse handlers now drive the frame; what it had before is gone for good.
  std::weak_ptr<FlexStatic> weak = self;
  auto handler = [weak](void (*call)(FlexStatic&, Point)) {
    return Value(rt::makeBlock([weak, call](Args& a) -> Value {
      if (auto f = weak.lock()) call(*f, rt::ui::pointFrom(a[0]));
      return {};
    }));
  };
  child_->setSlot("motion", handler([](FlexStatic& f, Point q) { f.flexMotion(q, true); }));
  child_->setSlot("lbDown", handler([](FlexStatic& f, Point q) { f.flexLbDown(q, true); }));
  child_->setSlot("lbUp", handler([](FlexStatic& f, Point q) { f.flexLbUp(q); }));
  child_->setSlot("lbDblClick", Value());
  invalidateRect();
}

void FlexStatic::destroy() {
  if (!isCreated()) return;
  auto guard = shared_from_this();
  if (child_ && !child_->isDestroyed()) {
    auto back = parentWindow();
    const Point p = currentPos();
    if (back && back->isAlive()) {
      child_->setParent(back);
      child_->setPos({p.x + kBorder, p.y + kBorder});
    }
    child_->setSlot("motion", Value());
    child_->setSlot("lbDown", Value());
    child_->setSlot("lbUp", Value());
    // A double click frames the control again.
    child_->setSlot("lbDblClick", Value(rt::makeBlock([](Args& a) -> Value {
      if (auto c = a[2].as<rt::ui::Window>()) SelectPart(c);
      return {};
    })));
  }
  captureMouse(false);
  Static::destroy();
}

void FlexStatic::flexLbDown(Point p, bool onChild) {
  if (!child_ || !isCreated()) return;
  lbIsDown_ = true;
  mPos_ = p;
  if (!onChild) {
    captureMouse(true);
    const GripHit hit = gripAt(p, currentSize());
    if (hit.sizetype != grip::None) sizetype_ = hit.sizetype;
  } else {
    child_->captureMouse(true);
  }
}

void FlexStatic::flexLbUp(Point) {
  lbIsDown_ = false;
  captureMouse(false);
  if (child_) child_->captureMouse(false);
}

void FlexStatic::flexMotion(Point p, bool onChild) {
  if (!child_ || !isCreated()) return;
  const Point pos = currentPos();
  const Size size = currentSize();
  if (!lbIsDown_) {
    setPointer(gripAt(p, size).pointer, rt::ui::pointer::KindSystem);
    return;
  }
  if (onChild) {
    // The control moves with the frame, so the press point stays under the mouse.
    setPos({pos.x - (mPos_.x - p.x), pos.y - (mPos_.y - p.y)});
    return;
  }
  const FlexGeometry g = resizeStep(sizetype_, pos, size, mPos_, p);
  mPos_ = g.mPos;
  if (!(g.pos == pos) || !(g.size == size)) setPosAndSize(g.pos, g.size);
  child_->setSize({g.size.w - 2 * kBorder, g.size.h - 2 * kBorder});
}

// ---------------------------------------------------------------- program texts

const rt::ClassInfo& FlexStatic::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("FlexStatic", &rt::ui::Static::staticClassInfo());
    using F = FlexStatic;
    // Assigned values take effect at the next Create, drag or Destroy; anything but a window
    // leaves the frame without control or without a window to give it back to.
    c->property<F>("Child", [](F& f) { return windowValue(f.child()); },
                   [](F& f, const Value& v) { f.setChild(v.as<rt::ui::Window>()); })
        .property<F>("Parent", [](F& f) { return windowValue(f.parentWindow()); },
                     [](F& f, const Value& v) { f.setParentWindow(v.as<rt::ui::Window>()); });
    c->method<F>("Init", [](F& f, Args& a) {
      f.init(a[0].as<rt::ui::Window>(), a[1].logical());
      return f.self();
    });
    c->method<F>("Create", [](F& f, Args&) { f.create(); return f.self(); });
    c->method<F>("Destroy", [](F& f, Args&) { f.destroy(); return f.self(); });
    // lNotchild .F. marks an event that came from the control; NIL one on the frame itself.
    c->method<F>("lbDown", [](F& f, Args& a) {
      f.flexLbDown(rt::ui::pointFrom(a[0]), a[1].isLogical());
      return f.self();
    });
    c->method<F>("lbUp", [](F& f, Args& a) { f.flexLbUp(rt::ui::pointFrom(a[0])); return f.self(); });
    c->method<F>("Motion", [](F& f, Args& a) {
      f.flexMotion(rt::ui::pointFrom(a[0]), a[1].isLogical());
      return f.self();
    });
    return c;
  }();
  return *info;
}

void SelectPart(const WindowPtr& control) {
  auto f = FlexStatic::make(control, false);
  f->create();
}

void ClearFlex(const WindowPtr& window) { destroyFrames(window); }

void registerFlexStatic() {
  rt::lang::registerFunction("SelectPart", [](Args& a) -> Value {
    SelectPart(a[0].as<rt::ui::Window>());
    return {};
  });
  rt::lang::registerFunction("ClearFlex", [](Args& a) -> Value {
    ClearFlex(a[0].as<rt::ui::Window>());
    return {};
  });
  rt::lang::registerClass("FlexStatic", [](Args& a) -> rt::ObjectPtr {
    return FlexStatic::make(a[0].as<rt::ui::Window>(), a[1].logical());
  });
}

}  // namespace sv::controls
