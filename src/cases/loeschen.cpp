#include "cases/loeschen.h"

#include <cstdint>
#include <string>
#include <vector>

#include "cases/articles.h"
#include "cases/caseguard.h"
#include "cases/orderkey.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/db/saveunit.h"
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

constexpr int kCases = 1, kPolicies = 2, kLines = 3, kArticles = 6;

WorkArea& areaOf(int n) { return rt::db::areas().area(n); }

// Deletes the current record of wa under its lock and lets the lock go.
void deleteCurrent(WorkArea& wa) {
  rt::db::AreaGuard g(wa.number());
  sv::startup::Satzdelete();
  wa.commit();
  wa.unlock(wa.recNo());
}

// The records of the order in wa, found before anything is deleted.
std::vector<std::uint32_t> recordsOf(WorkArea& wa, const Value& nAuf) {
  std::vector<std::uint32_t> recs;
  const int nr = wa.fieldPos("auftrnr");
  if (nr == 0) return recs;
  seekOrder(wa, nAuf);
  for (; !wa.eof() && wa.fieldGet(nr).num() == nAuf.num(); wa.skip(1)) recs.push_back(wa.recNo());
  return recs;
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
  const std::uint32_t caseRec = best.recNo();

  const Text title = Text("Gesamt-Auftrag Nr. ") + sv::startup::StrX(nAuf, 6, 0) + Text(" löschen?");
  if (rt::ui::confirmBox(windowOf(oDlg1), Text("Abbrechen mit <NEIN>"), title, rt::ui::mb::YesNo,
                         rt::ui::mb::IconWarning, 2) != rt::ui::mb::AnsYes)
    return;
  // A workstation editing the order would bring its lines or policies back when it saves. The
  // markers are tested again under the case's lock, which a window opening under the order takes
  // after claiming its marker: one of the two sees the other.
  const sv::dialogs::Marker markers[] = {
      {Text("r_") + rt::strZero(nAuf, 6, 0), Text("Rechnung wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ")},
      {policyWorkTable(nAuf), Text("Versicherung wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ")}};
  WorkArea& vv = areaOf(kPolicies);
  WorkArea& auftr = areaOf(kLines);
  // The articles' turnover as the deletion moves it back, checked before anything is written.
  TurnoverCheck turnover(Turnover::Both);
  {
    const std::uint32_t here = auftr.recNo();
    for (std::uint32_t rec : recordsOf(auftr, nAuf)) {
      auftr.goTo(rec);
      turnover.move(auftr, LineMove::Back);
    }
    auftr.goTo(here);
  }
  if (!turnover.confirm(oDlg1, "mit dem Löschen des Auftrags", "der Auftrag wird nicht gelöscht")) return;
  const RestartTurnovers restarting(turnover.restart());
  bool deleted = false;
  for (bool taken = true; taken;) {
    for (const auto& m : markers)
      if (!sv::dialogs::waitForWorkTable(m, oDlg1)) return;
    taken = false;
    deleted = sv::startup::RunSave(oDlg1, [&] {
      restarting.again();
      // The case first, as every save under the order takes it: deleted meanwhile elsewhere, nothing.
      best.goTo(caseRec);
      const CaseHold order(oDlg1);
      if (!order.alive()) return false;
      for (const auto& m : markers)
        if (!sv::dialogs::markerFree(m)) {
          taken = true;
          return false;
        }
      const std::vector<std::uint32_t> policies = recordsOf(vv, nAuf), lines = recordsOf(auftr, nAuf);
      // Policies, lines, their stock and the case go as one: a kill or a full disk leaves the whole
      // order or none of it (docs/db.md).
      rt::db::SaveUnit unit("loeschen");
      for (int a : {kCases, kPolicies, kLines, kArticles}) unit.cover(a);
      rt::db::areas().select(kPolicies);
      for (std::uint32_t rec : policies) {
        vv.goTo(rec);
        deleteCurrent(vv);
      }
      rt::db::areas().select(kLines);
      for (std::uint32_t rec : lines) {
        auftr.goTo(rec);
        deleteCurrent(auftr);
        moveArticle(auftr, LineMove::Back, oDlg1);
      }

      rt::db::areas().select(kCases);
      best.goTo(caseRec);
      deleteCurrent(best);
      unit.commit();
      return true;
    });
  }
  if (!deleted) best.goTo(caseRec);
  best.skip(0);
}

void registerLoeschen() {
  rt::lang::registerFunction("Loeschen", [](rt::Args& a) {
    Loeschen(a[0], a[1]);
    return Value();
  });
}

}  // namespace sv::cases
