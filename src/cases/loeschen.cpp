#include "cases/loeschen.h"

#include <string>

#include "cases/articles.h"
#include "cases/orderkey.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"
#include "startup/texthelpers.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kCases = 1, kPolicies = 2, kLines = 3;

WorkArea& areaOf(int n) { return rt::db::areas().area(n); }

// Deletes the current record of wa under its lock and lets the lock go.
void deleteCurrent(WorkArea& wa) {
  rt::db::AreaGuard g(wa.number());
  sv::startup::Satzdelete();
  wa.commit();
  wa.unlock(wa.recNo());
}

rt::ui::WindowPtr windowOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<rt::ui::Window>(v.object()) : nullptr;
}

}  // namespace

Text policyWorkTable(const Value& nAuf) { return Text("v_") + rt::lTrim(sv::startup::StrX(nAuf, 6, 0)); }

void Loeschen(const Value& oDlg1, const Value& nAuf) {
  WorkArea& best = areaOf(kCases);
  const int caseNr = best.fieldPos("auftrnr");
  const double nr = nAuf.num();
  if (!nAuf.isNumber() || caseNr == 0 || best.eof() || best.fieldGet(caseNr).num() != nr) return;

  const Text title = Text("Gesamt-Auftrag Nr. ") + sv::startup::StrX(nAuf, 6, 0) + Text(" löschen?");
  if (rt::ui::confirmBox(windowOf(oDlg1), Text("Abbrechen mit <NEIN>"), title, rt::ui::mb::YesNo,
                         rt::ui::mb::IconWarning, 2) != rt::ui::mb::AnsYes)
    return;
  // A workstation editing the order would bring its lines or policies back when it saves.
  if (!sv::dialogs::waitForWorkTable(Text("r_") + rt::strZero(nAuf, 6, 0),
                        Text("Rechnung wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) "), oDlg1))
    return;
  if (!sv::dialogs::waitForWorkTable(policyWorkTable(nAuf),
                        Text("Versicherung wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) "),
                        oDlg1))
    return;

  WorkArea& vv = areaOf(kPolicies);
  const int vvNr = vv.fieldPos("auftrnr");
  rt::db::areas().select(kPolicies);
  seekOrder(vv, nAuf);
  while (vvNr && !vv.eof() && vv.fieldGet(vvNr).num() == nr) {
    deleteCurrent(vv);
    vv.skip(1);
  }

  WorkArea& auftr = areaOf(kLines);
  const int lnNr = auftr.fieldPos("auftrnr");
  rt::db::areas().select(kLines);
  seekOrder(auftr, nAuf);
  while (lnNr && !auftr.eof() && auftr.fieldGet(lnNr).num() == nr) {
    // The line goes first: a stop in between never leaves a line whose unit is back in stock.
    deleteCurrent(auftr);
    moveArticle(auftr, LineMove::Back, oDlg1);
    auftr.skip(1);
  }

  rt::db::areas().select(kCases);
  deleteCurrent(best);
  best.skip(0);
}

void registerLoeschen() {
  rt::lang::registerFunction("Loeschen", [](rt::Args& a) {
    Loeschen(a[0], a[1]);
    return Value();
  });
}

}  // namespace sv::cases
