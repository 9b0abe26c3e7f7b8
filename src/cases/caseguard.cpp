#include "cases/caseguard.h"

#include <chrono>
#include <thread>

#include "cases/orderkey.h"
#include "cases/suspension.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kCases = 1;

int orderField(WorkArea& wa) { return wa.used() ? wa.fieldPos("auftrnr") : 0; }

// The case's lock with short quiet waits, as the window's own writes wait: another workstation
// writing the case holds it only for its write. Inside a save that gives back on a conflict the
// lock is not waited for (LockConflict).
bool lockQuietly(WorkArea& best, std::uint32_t recno) {
  for (int i = 0; i < 200; ++i) {
    if (best.rlock(recno, true)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

void reportDeletedOrder(double order, const Value& oDlg1) {
  (void)oDlg1;
  rt::ui::msgBox(Text("Auftrag ") + rt::allTrim(rt::str(Value(order), 6, 0)) + Text::fromUtf8(" wurde gelöscht."),
                 Text("Auftrag"));
}

CaseHold::CaseHold(const Value& oDlg1) {
  WorkArea& best = rt::db::areas().area(kCases);
  const int nr = orderField(best);
  if (nr == 0 || best.eof()) return;
  recno_ = best.recNo();
  if (best.table().shared() && !best.isLocked(recno_)) {
    // Taking the lock reads the record afresh; a lock that stays refused still leaves a fresh read.
    taken_ = lockQuietly(best, recno_);
    if (!taken_) {
      NotifySuspension quiet(kCases);
      best.goTo(recno_);
    }
  }
  if (!best.deleted()) return;
  alive_ = false;
  const double order = best.fieldGet(nr).num();
  if (taken_) best.releaseUnwritten(recno_);
  taken_ = false;
  reportDeletedOrder(order, oDlg1);
}

CaseHold::~CaseHold() {
  if (!taken_) return;
  WorkArea* best = rt::db::areas().find(kCases);
  if (!best || !best->used() || !best->isLocked(recno_)) return;
  try {
    best->unlock(recno_);
  } catch (...) {
    best->releaseUnwritten(recno_);
  }
}

bool caseAlive(const Value& oDlg1) { return CaseHold(oDlg1).alive(); }

bool orderAlive(double order, const Value& oDlg1) {
  WorkArea& best = rt::db::areas().area(kCases);
  const int nr = orderField(best);
  if (nr == 0 || order == 0) return true;
  // Deleted records are looked at too: an order whose only case is deleted is gone, one that
  // never had a case follows the caller's own rule.
  bool seen = false, visible = false;
  {
    NotifySuspension quiet(kCases);
    const std::uint32_t here = best.recNo();
    const Value hidden = rt::sys::set(rt::sys::Setting::Deleted, Value(false));
    try {
      for (seekOrder(best, Value(order)); !best.eof() && best.fieldGet(nr).num() == order; best.skip(1)) {
        seen = true;
        if (!best.deleted()) visible = true;
      }
    } catch (...) {
      rt::sys::set(rt::sys::Setting::Deleted, hidden);
      throw;
    }
    rt::sys::set(rt::sys::Setting::Deleted, hidden);
    best.goTo(here);
  }
  if (!seen || visible) return true;
  if (!oDlg1.isNil()) reportDeletedOrder(order, oDlg1);
  return false;
}

void registerCaseGuard() {
  // A write of the entries found its record deleted (another workstation): for the case table the
  // order is named; the entries' own layer says nothing more.
  rt::lang::registerFunction("SatzGeloescht", [](rt::Args& a) {
    const int n = a.count() > 0 && a[0].isNumber() ? static_cast<int>(a[0].num()) : 0;
    WorkArea* wa = n > 0 ? rt::db::areas().find(n) : nullptr;
    if (!wa || !wa->used() || wa->eof()) return Value(false);
    const int nr = n == kCases ? orderField(*wa) : 0;
    if (nr > 0) {
      reportDeletedOrder(wa->fieldGet(nr).num(), a.count() > 1 ? a[1] : Value());
      // Heard by the case window: it holds its entries and names the deleted order, as after its
      // own deletion.
      wa->skip(0);
    } else rt::ui::msgBox(Text::fromUtf8("Der Datensatz wurde an einem anderen Platz gelöscht."), Text("Datensatz"));
    return Value(true);
  });
}

}  // namespace sv::cases
