#pragma once
// Calls on objects of any control family by the runtime's names, so that entries of every kind
// (runtime entries, picture-mask entries, memo fields) serve as edit controls.
#include <string_view>

#include "rt/value/object.h"

namespace sv::dialogs {

// A member's value, or the method's result when the object has a method of that name.
rt::Value ask(const rt::ObjectPtr& o, std::string_view name, rt::Args args = {});
bool askLogical(const rt::ObjectPtr& o, std::string_view name, rt::Args args = {});
// Calls a method; an object without such a method is left alone.
rt::Value send(const rt::ObjectPtr& o, std::string_view name, rt::Args args = {});

bool isVisible(const rt::ObjectPtr& o);
bool isEnabled(const rt::ObjectPtr& o);
void setKeyboardSlot(const rt::ObjectPtr& o, const rt::Value& block);
rt::Value captionOf(const rt::ObjectPtr& o);

}  // namespace sv::dialogs
