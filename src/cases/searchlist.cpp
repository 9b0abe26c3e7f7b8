/*
 * Brackets a pick list: the constructor saves the caller's state and suspends both areas, and
 * finish() undoes this in reverse order. Leaving the scope without finish() counts as a pick that
 * was not cancelled.
 */
#include "cases/searchlist.h"

#include "common/names.h"
#include "dialogs/recordeditor.h"
#include "rt/db/db.h"
#include "rt/ui/events.h"

namespace sv::cases {

namespace {

int selectedArea() { return db::areas().selected(); }

std::uint32_t recordOf(int area) {
  db::WorkArea& wa = db::areas().area(area);
  return wa.used() ? wa.recNo() : 0;
}

int selecting(int area) {
  db::areas().select(area);
  return area;
}

}  // namespace

// Members initialise in declaration order, so the caller's area, record and focus are read before
// selecting() changes the area.
SearchListFrame::SearchListFrame(int listArea)
    : areaBefore_(selectedArea()),
      recBefore_(recordOf(areaBefore_)),
      focusBefore_(rt::ui::appFocus()),
      callerQuiet_(areaBefore_),
      listArea_(selecting(listArea)),
      listQuiet_(listArea) {}

void SearchListFrame::finish(bool cancelled) {
  if (finished_) return;
  finished_ = true;
  listQuiet_.resume();
  db::WorkArea& list = db::areas().area(listArea_);
  if (list.used()) list.clearFilter();
  db::areas().select(areaBefore_);
  callerQuiet_.resume();
  db::WorkArea& before = db::areas().area(areaBefore_);
  if (cancelled && before.used()) before.goTo(recBefore_);
  if (before.used()) before.skip(0);
  sv::dialogs::restoreFocus(focusBefore_);
}

void seekInFirstOrder(db::WorkArea& wa, const rt::Value& key) {
  const int order = wa.ordNumber();
  wa.ordSetFocus(1);
  wa.seek(key, true);
  // Under another order the find is carried across by record number, since the key belongs to
  // order 1.
  if (order != 1) {
    const std::uint32_t found = wa.recNo();
    wa.ordSetFocus(order);
    wa.goTo(found);
  }
}

}  // namespace sv::cases
