#include "controls/xbpgetspin.h"

#include "controls/xbpgetcn.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/keys.h"

namespace sv::controls {

using rt::Args;
using rt::Value;
namespace ui = rt::ui;
namespace key = rt::ui::key;

std::shared_ptr<XbpGetSpinbutton> XbpGetSpinbutton::fromArgs(const Args& a) {
  return std::make_shared<XbpGetSpinbutton>(ui::argWindow(a, 0), ui::argWindow(a, 1), ui::pointFrom(a[2]),
                                            ui::sizeFrom(a[3]), ui::presParamsFrom(a[4]),
                                            ui::argBool(a, 5, true));
}

const rt::ClassInfo& XbpGetSpinbutton::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("XbpGetSpinbutton", &SpinButton::staticClassInfo());
    using S = XbpGetSpinbutton;
    c->property<S>("controller", [](S& s) { return s.controller ? Value(s.controller) : Value(); },
                   [](S& s, const Value& v) { s.controller = v.isObject() ? v.object() : nullptr; });
    return c;
  }();
  return *info;
}

void XbpGetSpinbutton::keyboard(int k) {
  // Alt+Up and Alt+Down only step: the keyboard slot, which a controller fills with its own
  // forwarding, never sees them.
  if (k == key::Alt + key::Up || k == key::Alt + key::Down) {
    const int step = k == key::Alt + key::Up ? key::Up : key::Down;
    if (controller) ownHandling(step);
    else SpinButton::keyboard(step);
    return;
  }
  if (!controller) {
    SpinButton::keyboard(k);
    return;
  }
  auto keep = controller;
  bool handled;
  auto* ours = dynamic_cast<XbpGetController*>(keep.get());
  if (auto* c = dynamic_cast<GetController*>(keep.get())) {
    handled = c->keyboard(k);
  } else {
    Args a{Value(k)};
    handled = keep->callMethod("keyboard", a).logical();
  }
  if (isDestroyed()) return;
  if (!handled) {
    SpinButton::keyboard(k);
    return;
  }
  // The controller only ran this button's own keyboard callback: the key is still the button's
  // (Up and Down step the value, digits are typed).
  if (ours && !ours->isDestroyed() && !ours->keyTaken()) ownHandling(k);
}

void XbpGetSpinbutton::ownHandling(int k) {
  const Value own = setSlot("keyboard", Value());
  SpinButton::keyboard(k);
  if (!isDestroyed()) setSlot("keyboard", own);
}

void registerSpinbuttonClass() {
  rt::lang::registerClass("XbpGetSpinbutton", [](Args& a) -> rt::ObjectPtr { return XbpGetSpinbutton::fromArgs(a); });
}

}  // namespace sv::controls
