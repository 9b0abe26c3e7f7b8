#include "controls/xbpdisp.h"

#include "rt/lang/lang.h"
#include "rt/ui/binding.h"

namespace sv::controls {

using rt::Args;
using rt::Value;
namespace ui = rt::ui;

namespace {

// create(oParent, oOwner, aPos, aSize) for the classes that take no presentation list or
// visibility: further arguments are left out.
Value createWithFour(rt::Object& o, Args& a) {
  Args four;
  for (std::size_t i = 0; i < 4 && i < a.count(); ++i) four.push(a[i]);
  const auto* base = ui::Window::staticClassInfo().findMethod("create");
  return (*base)(o, four);
}

}  // namespace

// ---------------------------------------------------------------- XbpDispData

std::shared_ptr<XbpDispData> XbpDispData::fromArgs(const Args& a) {
  return std::make_shared<XbpDispData>(ui::argWindow(a, 0), ui::argWindow(a, 1), ui::pointFrom(a[2]),
                                       ui::sizeFrom(a[3]), ui::presParamsFrom(a[4]),
                                       ui::argBool(a, 5, true));
}

void XbpDispData::create() {
  dispData = Value(rt::Text());
  Sle::create();
}

const rt::ClassInfo& XbpDispData::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("XbpDispData", &Sle::staticClassInfo());
    using D = XbpDispData;
    c->field<D>("dispData", &D::dispData).field<D>("cDispBlock", &D::cDispBlock).field<D>("bDispBlock", &D::bDispBlock);
    return c;
  }();
  return *info;
}

// ---------------------------------------------------------------- XbpDispStatic

XbpDispStatic::XbpDispStatic(ui::WindowPtr parent, ui::WindowPtr owner, ui::Point pos, ui::Size size)
    : Static(std::move(parent), std::move(owner), pos, size) {}

std::shared_ptr<XbpDispStatic> XbpDispStatic::fromArgs(const Args& a) {
  return std::make_shared<XbpDispStatic>(ui::argWindow(a, 0), ui::argWindow(a, 1), ui::pointFrom(a[2]),
                                         ui::sizeFrom(a[3]));
}

const rt::ClassInfo& XbpDispStatic::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("XbpDispStatic", &Static::staticClassInfo());
    using D = XbpDispStatic;
    c->field<D>("staticData", &D::staticData).field<D>("cDispBlock", &D::cDispBlock).field<D>("bDispBlock", &D::bDispBlock);
    c->method<D>("create", [](D& d, Args& a) { return createWithFour(d, a); });
    return c;
  }();
  return *info;
}

// ---------------------------------------------------------------- tqrXbpMle

tqrXbpMle::tqrXbpMle(ui::WindowPtr parent, ui::WindowPtr owner, ui::Point pos, ui::Size size)
    : Mle(std::move(parent), std::move(owner), pos, size) {}

std::shared_ptr<tqrXbpMle> tqrXbpMle::fromArgs(const Args& a) {
  return std::make_shared<tqrXbpMle>(ui::argWindow(a, 0), ui::argWindow(a, 1), ui::pointFrom(a[2]),
                                     ui::sizeFrom(a[3]));
}

const rt::ClassInfo& tqrXbpMle::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("tqrXbpMle", &Mle::staticClassInfo());
    using M = tqrXbpMle;
    c->property<M>("controller", [](M& m) { return m.controller ? Value(m.controller) : Value(); },
                   [](M& m, const Value& v) { m.controller = v.isObject() ? v.object() : nullptr; })
        .field<M>("lIgnoreKillFocus", &M::lIgnoreKillFocus);
    c->method<M>("create", [](M& m, Args& a) { return createWithFour(m, a); });
    return c;
  }();
  return *info;
}

void registerDisplayClasses() {
  rt::lang::registerClass("XbpDispData", [](Args& a) -> rt::ObjectPtr { return XbpDispData::fromArgs(a); });
  rt::lang::registerClass("XbpDispStatic", [](Args& a) -> rt::ObjectPtr { return XbpDispStatic::fromArgs(a); });
  rt::lang::registerClass("tqrXbpMle", [](Args& a) -> rt::ObjectPtr { return tqrXbpMle::fromArgs(a); });
}

}  // namespace sv::controls
