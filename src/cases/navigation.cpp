#include "cases/navigation.h"

#include <cstdint>

#include "cases/suspension.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kCaseArea = 1;

WorkArea& areaOf(int nA) { return rt::db::areas().area(nA); }

// The empty-record rule and the lock release, before the case table moves.
void leaveCase() {
  WorkArea& wa = areaOf(kCaseArea);
  const int nr = wa.fieldPos("auftrnr");
  // At the end of the table the blank record reads 0 too, but there is nothing to delete.
  if (nr > 0 && !wa.eof() && wa.fieldGet(nr).num() == 0) {
    rt::db::AreaGuard g(kCaseArea);
    sv::startup::Satzdelete();
  }
  wa.unlock(wa.recNo());
}

}  // namespace

void resetBestMask() {
  if (!rt::lang::variableExists("oBestMaske")) return;
  const Value mask = rt::lang::getVariable("oBestMaske");
  if (!mask.isObject() || !mask.object()->isDerivedFrom("XbpDialog") || !mask.object()->hasMember("aData1")) return;
  mask.object()->setMember("aData1", SatzGetBest());
}

namespace {

void resetMask() { resetBestMask(); }

// Whether a step of n (+1 or -1) would run off the table (end of file, or beginning of file),
// answered without a move that the area's clients see; the pointer stays where it is.
bool stepRunsOff(WorkArea& wa, long n) {
  const std::uint32_t here = wa.recNo();
  bool off;
  {
    NotifySuspension quiet(wa.number());
    wa.skip(n);
    off = n > 0 ? wa.eof() : wa.bof();
    wa.goTo(here);
  }
  return off;
}

}  // namespace

bool VorSkip(int nA) {
  WorkArea& wa = areaOf(nA);
  if (wa.eof()) return true;
  // One move for the clients: on the last record that is the move to the last record.
  if (stepRunsOff(wa, 1)) wa.goBottom();
  else wa.skip(1);
  return true;
}

bool ZumAnfang(int nA) {
  WorkArea& wa = areaOf(nA);
  if (nA != kCaseArea) {
    wa.goTop();
    wa.skip(0);
    return true;
  }
  leaveCase();
  wa.goTop();
  resetMask();
  return true;
}

bool Zurueck(int nA) {
  WorkArea& wa = areaOf(nA);
  if (nA != kCaseArea) {
    wa.skip(-1);
    return true;
  }
  leaveCase();
  if (!wa.bof()) {
    if (stepRunsOff(wa, -1)) wa.goTop();
    else wa.skip(-1);
  }
  resetMask();
  return true;
}

bool Vorwaerts(int nA) {
  WorkArea& wa = areaOf(nA);
  if (nA != kCaseArea) {
    wa.skip(1);
    return true;
  }
  leaveCase();
  VorSkip(nA);
  resetMask();
  return true;
}

bool ZumEnde(int nA) {
  WorkArea& wa = areaOf(nA);
  if (nA != kCaseArea) {
    wa.goBottom();
    wa.skip(0);
    return true;
  }
  leaveCase();
  wa.goBottom();
  resetMask();
  return true;
}

Value SatzGetBest() {
  WorkArea& wa = rt::db::areas().current();
  return Value::array(rt::Array(static_cast<std::size_t>(wa.used() ? wa.fieldCount() : 0)));
}

Value SatzPutBest(const Value& aData) { return aData; }

bool BestGeaendert() { return true; }

void registerNavigation() {
  using rt::lang::registerFunction;
  auto area = [](rt::Args& a) { return static_cast<int>(a[0].num()); };
  registerFunction("ZumAnfang", [area](rt::Args& a) { return Value(ZumAnfang(area(a))); });
  registerFunction("Zurueck", [area](rt::Args& a) { return Value(Zurueck(area(a))); });
  registerFunction("Vorwaerts", [area](rt::Args& a) { return Value(Vorwaerts(area(a))); });
  registerFunction("ZumEnde", [area](rt::Args& a) { return Value(ZumEnde(area(a))); });
  registerFunction("VorSkip", [area](rt::Args& a) { return Value(VorSkip(area(a))); });
  registerFunction("SatzGetBest", [](rt::Args&) { return SatzGetBest(); });
  registerFunction("SatzPutBest", [](rt::Args& a) { return SatzPutBest(a[0]); });
  registerFunction("BestGeaendert", [](rt::Args&) { return Value(BestGeaendert()); });
}

}  // namespace sv::cases
