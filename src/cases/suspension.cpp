/*
 * Pairs each hold on an area's notifications with a count that program texts can read in the array
 * cBegleit.
 */
#include "cases/suspension.h"

#include "rt/db/workarea.h"
#include "rt/lang/lang.h"

namespace sv::cases {

void countSuspension(int area, int delta) {
  if (!rt::lang::variableExists("cBegleit")) return;
  const rt::Value counts = rt::lang::getVariable("cBegleit");
  // Area 1 counts in element 0; an area outside the array goes uncounted.
  if (!counts.isArray() || area < 1 || static_cast<std::size_t>(area) > counts.arr().size()) return;
  rt::Value& n = counts.arr()[static_cast<std::size_t>(area - 1)];
  n = rt::Value(n.num() + delta);
}

NotifySuspension::NotifySuspension(int area) : area_(area) {
  rt::db::areas().area(area).suspendNotifications();
  countSuspension(area, 1);
}

void NotifySuspension::resume() {
  // A second call must not lower the count again.
  if (!held_) return;
  held_ = false;
  rt::db::areas().area(area_).resumeNotifications();
  countSuspension(area_, -1);
}

}  // namespace sv::cases
