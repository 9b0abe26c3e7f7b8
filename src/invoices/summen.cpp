// The running sums of the invoice and batch forms: counted once, then kept by before/after pairs
// around every change of a line, and the part totals written into the case record on saving.
#include "cases/suspension.h"
#include "dialogs/calls.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::invoices {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

// Recognises the cash entry by its cargo, whatever the case. A null object or one without cargo is
// an ordinary line entry.
bool isCashEntry(const rt::ObjectPtr& oXbp) {
  if (!oXbp || !oXbp->hasMember("cargo")) return false;
  const Value cargo = oXbp->getMember("cargo");
  return cargo.isText() && rt::upper(rt::trim(cargo.text())) == Text("KASS_BETR");
}

bool onInvoiceScreen() {
  const Value cDatei = rt::lang::variableOrNil("cDatei");
  return cDatei.isText() && cDatei.text() == Text("s_rech");
}

}  // namespace

// Adds the amount to, or with sign -1 takes it from, each sum whose test the line meets as it
// stands now. A line of part 0 and kind 1 enters nSumme0 and nSumme1. No line meets both the first
// and the last test, so nSumme0 + nSumme3 counts none twice.
std::array<bool, 4> RechFF::count(int nA, int sign, std::int64_t amount) {
  WorkArea& wa = areaOf(nA);
  const int part = invoicePart(fieldText(wa, "rn"));
  const int kind = lineKind(fieldText(wa, "kennz"));
  const std::array<bool, 4> meets{part == 0, kind == 1 && part < 4, kind == 2 && part < 4,
                                  part > 0 && part < partLimit()};
  std::int64_t* sums[] = {&nSumme0, &nSumme1, &nSumme2, &nSumme3};
  for (std::size_t i = 0; i < 4; ++i)
    if (meets[i]) *sums[i] += sign * amount;
  return meets;
}

// A form without an entry for the member is passed over.
void RechFF::show(const char* member) {
  const Value entry = DialogFF::XbpObjekt(SingleZeile, Value(member));
  if (entry.isObject()) sv::dialogs::send(entry.object(), "setData");
}

// Moves the area to end of file, so the caller must reposition it. Booked lines are left out;
// without a "gebucht" field all lines count, and without "kass_betr" nSummeK keeps its value.
void RechFF::recountCash() {
  WorkArea& wa = areaOf(area());
  const int cash = wa.fieldPos("kass_betr");
  if (!cash) return;
  const int booked = wa.fieldPos("gebucht");
  nSummeK = 0;
  for (wa.goTop(); !wa.eof(); wa.skip(1))
    if (!booked || rt::empty(wa.fieldGet(booked))) nSummeK += toCents(wa.fieldGet(cash).num());
}

RechFF& RechFF::SummenStart() {
  WorkArea& wa = areaOf(area());
  // Held until the function returns, so it covers both passes over the lines and the final goTop.
  sv::cases::NotifySuspension quiet(wa.number());
  cNt = Value("R");
  nSumme0 = nSumme1 = nSumme2 = nSumme3 = 0;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) count(wa.number(), 1, lineAmount(wa));
  nSumme = nSumme0 + nSumme3;
  recountCash();
  SummenSet();
  wa.goTop();
  return *this;
}

RechFF& RechFF::SummenNull() {
  nSummeK = nSumme = nSumme0 = nSumme1 = nSumme2 = nSumme3 = 0;
  return *this;
}

// Call this before the line changes: count reads part and kind from the record, and must still
// find the old ones. A line of 500 cents moving from part 0 to a part counted in nSumme3 leaves
// nSumme0 here and enters nSumme3 in SummenNach.
RechFF& RechFF::SummenVor(int nA, const rt::ObjectPtr& oXbp, std::optional<std::int64_t> nWert) {
  const std::int64_t amount = nWert ? *nWert : lineAmount(areaOf(nA));
  if (isCashEntry(oXbp)) nSummeK -= amount;
  else left_ = count(nA, -1, amount);
  return *this;
}

RechFF& RechFF::SummenNach(int nA, bool recompute, const rt::ObjectPtr& oXbp, std::optional<std::int64_t> nWert) {
  const std::int64_t amount = nWert ? *nWert : lineAmount(areaOf(nA));
  if (isCashEntry(oXbp)) {
    nSummeK += amount;
    show("nSummeK");
    left_ = {};
  } else {
    const std::array<bool, 4> changed = count(nA, 1, amount);
    static const char* names[] = {"nSumme0", "nSumme1", "nSumme2", "nSumme3"};
    // A sum the line left in SummenVor changed too: shown with the others, so no entry lags.
    if (onInvoiceScreen())
      for (std::size_t i = 0; i < 4; ++i)
        if (changed[i] || left_[i]) show(names[i]);
    // Cleared so that the next change does not inherit this line's old sums.
    left_ = {};
  }
  // Without recompute, nSumme stays as it was, even though the part sums have moved.
  if (!recompute) return *this;
  nSumme = nSumme0 + nSumme3;
  show("nSumme");
  return *this;
}

RechFF& RechFF::SummenSet() {
  for (const char* name : {"cNt", "nSumme0", "nSumme1", "nSumme2", "nSumme3"}) show(name);
  nSumme = nSumme0 + nSumme3;
  show("nSumme");
  if (isBatchTable()) show("nSummeK");
  return *this;
}

RechFF& RechFF::RechBetr(const std::array<std::int64_t, 4>& aN, int nA1, const Value& oDlg1) {
  rt::db::AreaGuard guard(nA1);
  WorkArea& wa = areaOf(nA1);
  if (!wa.used() || wa.eof()) return *this;
  const std::uint32_t rec = wa.recNo();
  // Noted before saving starts, so that a lock the caller already held survives the unlock at the
  // end.
  const bool heldBefore = wa.isLocked(rec);
  sv::startup::Satzsp(oDlg1);
  std::int64_t stored = 0;
  static const char* parts[] = {"r_b_0", "r_b_1", "r_b_2", "r_b_3"};
  for (std::size_t i = 0; i < 4; ++i)
    if (const int f = namedField(wa, parts[i])) {
      wa.fieldPut(f, Value(fromCents(aN[i])));
      // Read back from the field, so r_s is the sum of what the record really holds; a part
      // without a field adds nothing.
      stored += toCents(wa.fieldGet(f).num());
    }
  const int sum = namedField(wa, "r_s");
  if (sum) {
    wa.fieldPut(sum, Value(fromCents(stored)));
    // With r_s 120.00 and v_m 100.00, t_l becomes 20.00; without a v_m field it equals r_s.
    const int balance = namedField(wa, "t_l"), insured = namedField(wa, "v_m");
    if (balance)
      wa.fieldPut(balance, Value(fromCents(toCents(wa.fieldGet(sum).num()) -
                                          (insured ? toCents(wa.fieldGet(insured).num()) : 0))));
  }
  wa.commit();
  if (!heldBefore) wa.unlock(rec);
  return *this;
}

}  // namespace sv::invoices
