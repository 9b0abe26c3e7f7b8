#pragma once
// Inside rt/ui only: helpers for the class infos that program texts use.
#include "rt/ui/window.h"

namespace rt::ui {

inline int argInt(const Args& a, std::size_t i, int dflt = 0) {
  return a.given(i) && a[i].isNumber() ? static_cast<int>(a[i].num()) : dflt;
}
inline bool argBool(const Args& a, std::size_t i, bool dflt = false) {
  return a.given(i) && a[i].isLogical() ? a[i].logical() : dflt;
}
inline WindowPtr argWindow(const Args& a, std::size_t i) {
  return a.given(i) ? a[i].as<Window>() : nullptr;
}
inline Value windowValue(const WindowPtr& w) { return w ? Value(ObjectPtr(w)) : Value(); }
Value windowList(const std::vector<WindowPtr>& v);

}  // namespace rt::ui
