/*
 * After a move in a browse, redraws the browses and, for the policy work table alone, totals the
 * paid column afresh into nVSum and shows it.
 */
#include "insurance/versff.h"

#include <cmath>

#include "cases/suspension.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
namespace db = rt::db;
namespace ui = rt::ui;

void VersFF::notify(int event, const Value& mp1, const Value&) {
  if (!followsMove(event, mp1)) return;
  const int area = static_cast<int>(VArea.num());
  // Paired with the -1 at the end; a return added in between would leave the count raised.
  sv::cases::countSuspension(area, 1);
  refreshBrowses();
  if (area == kPolicyWorkArea && rt::lang::variableExists("nVSum")) {
    const auto focus = ui::appFocus();
    rt::lang::setVariable("nVSum", Value(paidSum(area)));
    showSum();
    sv::dialogs::restoreFocus(focus);
  }
  sv::cases::countSuspension(area, -1);
}

double paidSum(int area) {
  const Value field = rt::lang::variableOrNil("b_b_g");
  db::WorkArea& wa = db::areas().area(area);
  // An unset or non-text b_b_g, or an unused area, gives position 0 and so a sum of 0.
  const int pos = field.isText() && wa.used() ? wa.fieldPos(rt::allTrim(field.text()).bytes()) : 0;
  if (pos <= 0) return 0;
  // Every row counts (a deleted row's amount is 0); nobody hears of the walk.
  wa.suspendNotifications();
  const std::uint32_t rec = wa.recNo();
  std::int64_t cents = 0;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    const Value v = wa.fieldGet(pos);
    // Rounding each row to whole cents keeps binary fractions from piling up: 0.10 and 0.20 add as
    // 10 + 20 = 30, returned as 0.30.
    if (v.isNumber()) cents += static_cast<std::int64_t>(std::llround(v.num() * 100));
  }
  // Back to the caller's row before notifications resume, so this jump goes unheard too.
  wa.goTo(rec);
  wa.resumeNotifications();
  return static_cast<double>(cents) / 100.0;
}

void showSum() {
  if (auto shown = rt::lang::variableOrNil("oSle1").as<ui::DataWindow>())
    shown->setData();  // through its link: the picture it opened with
}

void registerVersFF() {
  VersFF::registerByName();
}

}  // namespace sv::insurance
