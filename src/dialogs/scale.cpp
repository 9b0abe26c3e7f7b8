/*
 * Turns a desktop size into a layout factor, unless a positive public nV overrides it.
 */
#include "dialogs/scale.h"

#include <algorithm>

#include "rt/lang/lang.h"
#include "rt/ui/window.h"

namespace sv::dialogs {

double designScale(double width, double height) {
  if (width <= 0) return 1;
  const double byWidth = width / 800.0;
  // 1920 x 1080 gives min(2.4, 1.8) = 1.8; without a height the width alone decides.
  return height > 0 ? std::min(byWidth, height / 600.0) : byWidth;
}

double desktopScale() {
  const rt::ui::Size d = rt::ui::appDesktop()->clientSize();
  return designScale(d.w, d.h);
}

double screenScale() {
  if (rt::lang::variableExists("nV")) {
    const rt::Value v = rt::lang::getVariable("nV");
    if (v.isNumber() && v.num() > 0) return v.num();
  }
  return desktopScale();
}

}  // namespace sv::dialogs
