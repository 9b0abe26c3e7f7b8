/*
 * Reaches members and methods of a runtime object by name, so callers can treat controls of
 * unrelated C++ classes alike; visibility, enabled state and the keyboard slot go straight to
 * rt::ui::Window when the object is one.
 */
#include "dialogs/calls.h"

#include "rt/ui/window.h"

namespace sv::dialogs {

using rt::ObjectPtr;
using rt::Value;

Value ask(const ObjectPtr& o, std::string_view name, rt::Args args) {
  if (!o) return {};
  // A method wins over a member of the same name, and args matter only to the method. A null
  // object or an unknown name gives an empty Value.
  if (o->hasMethod(name)) return o->callMethod(name, args);
  if (o->hasMember(name)) return o->getMember(name);
  return {};
}

bool askLogical(const ObjectPtr& o, std::string_view name, rt::Args args) {
  return ask(o, name, std::move(args)).logical();
}

Value send(const ObjectPtr& o, std::string_view name, rt::Args args) {
  if (!o || !o->hasMethod(name)) return {};
  return o->callMethod(name, args);
}

bool isVisible(const ObjectPtr& o) {
  if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(o)) return w->isVisible();
  return askLogical(o, "isVisible");
}

bool isEnabled(const ObjectPtr& o) {
  if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(o)) return w->isEnabled();
  return askLogical(o, "isEnabled");
}

void setKeyboardSlot(const ObjectPtr& o, const Value& block) {
  if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(o)) {
    w->setSlot("keyboard", block);
    return;
  }
  if (o && o->hasMember("keyboard")) o->setMember("keyboard", block);
}

Value captionOf(const ObjectPtr& o) { return ask(o, "caption"); }

}  // namespace sv::dialogs
