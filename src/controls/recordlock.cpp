#include "controls/recordlock.h"

#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"

namespace sv::controls {

RecordLock::RecordLock(int area) {
  if (area < 0 || rt::sys::exclusive()) return;
  rt::db::WorkAreas& areas = rt::db::areas();
  area_ = area > 0 ? area : areas.selected();
  rt::db::AreaGuard guard(area_);
  rt::db::WorkArea& wa = areas.current();
  if (!wa.used()) return;
  recno_ = wa.recNo();
  if (wa.isLocked(recno_)) return;
  // Satzsp waits for the lock and tells the user while another workstation holds it; oCB, the
  // current dialog's drawing area, owns that message.
  rt::Args args{rt::lang::variableOrNil("oCB")};
  rt::lang::callFunction("Satzsp", args);
  taken_ = wa.isLocked(recno_);
}

RecordLock::~RecordLock() {
  if (!taken_) return;
  if (rt::db::WorkArea* wa = rt::db::areas().find(area_)) wa->releaseUnwritten(recno_);
}

void RecordLock::release() {
  if (!taken_) return;
  taken_ = false;
  rt::db::AreaGuard guard(area_);
  rt::db::areas().current().unlock(recno_);
}

}  // namespace sv::controls
