#pragma once
// Inside rt/ui only: helpers for the class infos that program texts use.
#include "rt/ui/window.h"
#include "rt/value/error.h"
#include "rt/value/limits.h"

namespace rt::ui {

// A whole number that fits an int (event numbers, key codes, indexes), else the argument error.
inline int argInt(const Args& a, std::size_t i, int dflt = 0) {
  if (!a.given(i) || !a[i].isNumber()) return dflt;
  auto n = limits::whole(a[i].num(), -2'000'000'000L, 2'000'000'000L);
  if (!n) throw Error(ErrorCode::Argument, "Number out of range", "", a.values());
  return static_cast<int>(*n);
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
