#include "startup/hilitesle.h"

#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/presentation.h"
#include "rt/ui/window.h"

namespace sv::startup {

using rt::Args;
using rt::ObjectPtr;
using rt::Value;
namespace ui = rt::ui;

namespace {

void setColours(const ObjectPtr& entry, long long fg, long long bg) {
  if (auto w = std::dynamic_pointer_cast<ui::Window>(entry)) {
    w->setColorFG(Value(static_cast<double>(fg)));
    w->setColorBG(Value(static_cast<double>(bg)));
    return;
  }
  if (!entry) return;
  Args f{Value(static_cast<double>(fg))}, b{Value(static_cast<double>(bg))};
  if (entry->hasMethod("setColorFG")) entry->callMethod("setColorFG", f);
  if (entry->hasMethod("setColorBG")) entry->callMethod("setColorBG", b);
}

// Whether a text names a field of the selected work area.
bool isField(const Value& name) {
  if (!name.isText()) return false;
  const std::string n = rt::allTrim(name.text()).bytes();
  auto* fields = rt::lang::fieldAccess();
  return !n.empty() && fields && fields->hasField(0, n);
}

}  // namespace

void HiliteSle(const ObjectPtr& entry) {
  setColours(entry, ui::color::Blue, ui::color::Neutral);
  // The cursor starts at the beginning once the focus change is complete, before any key that
  // waits for the entry (a letter typed into a list that hands it on to this entry) is typed in.
  if (auto w = std::dynamic_pointer_cast<ui::Window>(entry))
    ui::postNextAppEvent(ui::ev::Keyboard, Value(ui::key::Home), {}, w);

  ObjectPtr focused = ui::appFocus();
  const Value focusValue = focused ? Value(focused) : Value();
  if (rt::lang::variableExists("oFocSle")) rt::lang::setVariable("oFocSle", focusValue);
  if (!focused || !focused->hasMember("cargo")) return;
  const Value cargo = focused->getMember("cargo");
  if (!cargo.isText()) return;

  Value fieldName = cargo;
  if (!cargo.text().bytes().empty() && cargo.text().bytes()[0] == '&')
    fieldName = rt::lang::guarded([&] { return rt::lang::expandMacro(cargo.text()); });
  if (!isField(fieldName)) return;
  if (!rt::lang::variableExists("oBest")) return;
  const Value best = rt::lang::getVariable("oBest");
  if (best.isObject() && best.object()->hasMember("oFocLFSle"))
    best.object()->setMember("oFocLFSle", focusValue);
}

void DeHiliteSle(const ObjectPtr& entry) { setColours(entry, ui::color::Blue, ui::color::Background); }

void registerHiliteFunctions() {
  rt::lang::registerFunction("HiliteSle", [](Args& a) {
    HiliteSle(a[0].isObject() ? a[0].object() : nullptr);
    return Value();
  });
  rt::lang::registerFunction("DeHiliteSle", [](Args& a) {
    DeHiliteSle(a[0].isObject() ? a[0].object() : nullptr);
    return Value();
  });
}

}  // namespace sv::startup
