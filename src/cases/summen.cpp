#include "cases/summen.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kCases = 1, kPolicies = 2, kLines = 3;
const char* const kCaseIndexes[] = {"xauftrnr", "xname", "xanspnam", "xstrasse"};

// The field that a currency field-name variable names, in wa.
int fieldNamedBy(WorkArea& wa, const char* variable) {
  const std::string name = rt::trim(rt::lang::getVariable(variable).text()).toUtf8();
  const int pos = wa.fieldPos(name);
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "field '" + name + "' named by " + variable + " not in table",
                    "SummenSetzen", {}, wa.table().path());
  return pos;
}

int fieldOf(WorkArea& wa, const char* name) {
  const int pos = wa.fieldPos(name);
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, std::string("field '") + name + "' not in table", "SummenSetzen", {},
                    wa.table().path());
  return pos;
}

double round2(double x) { return rt::roundDecimal(x, 2); }

// The case table's amount fields, primary currency.
struct CaseFields {
  int paid, parts[4], invoiced, balance;
  explicit CaseFields(WorkArea& best)
      : paid(fieldNamedBy(best, "v_m")),
        parts{fieldNamedBy(best, "r_b_0"), fieldNamedBy(best, "r_b_1"), fieldNamedBy(best, "r_b_2"),
              fieldNamedBy(best, "r_b_3")},
        invoiced(fieldNamedBy(best, "r_s")),
        balance(fieldNamedBy(best, "t_l")) {}
};

// Part of an invoice line: blank or "0" the main invoice, "1" to "3" the supplementary ones; any
// other mark (the "4" that invoice entry keeps) enters no sum.
int invoicePart(const Value& rn) {
  const rt::Text& t = rn.text();
  const unsigned char c = t.empty() ? ' ' : t.at(0);
  if (c == ' ' || c == '0') return 0;
  if (c >= '1' && c <= '3') return c - '0';
  return -1;
}

void reopenShared() {
  rt::db::areas().select(kCases);
  sv::startup::DBaufmachen(Value("best"), Value(kCaseIndexes[0]), Value("S"));
  WorkArea& best = rt::db::areas().area(kCases);
  if (!best.used()) return;
  for (std::size_t i = 1; i < std::size(kCaseIndexes); ++i)
    best.ordListAdd(rt::db::indexPath(kCaseIndexes[i], best.engine()));
  best.ordSetFocus(1);
}

}  // namespace

void SummenSetzen() {
  auto& all = rt::db::areas();
  const int selected = all.selected();
  WorkArea& best = all.area(kCases);
  WorkArea& vv = all.area(kPolicies);
  WorkArea& auftr = all.area(kLines);
  const std::uint32_t recBest = best.recNo(), recVv = vv.recNo(), recAuftr = auftr.recNo();

  all.select(kCases);
  sv::startup::DBaufmachen(Value("best"), Value(kCaseIndexes[0]), Value("E"));
  best.suspendNotifications();
  vv.suspendNotifications();
  auftr.suspendNotifications();

  // Everything back as it was, also after an error; not when the program is ending.
  auto restore = [&] {
    auftr.goTo(recAuftr);
    auftr.resumeNotifications();
    vv.goTo(recVv);
    vv.resumeNotifications();
    reopenShared();
    if (best.used()) best.goTo(recBest);
    best.resumeNotifications();
    all.select(selected);
  };

  // An open that failed otherwise than by sharing has been through the error handler already.
  if (!best.used() || best.ordCount() == 0) {
    restore();
    return;
  }
  try {
    const CaseFields f(best);
    // One pass over each table: the sums per order number are kept in memory, then the case
    // pass writes them (a seek per order would cost a search of the index each).
    struct Sums {
      double paid = 0;
      std::array<double, 4> parts{};
      bool policies = false, lines = false;
    };
    std::unordered_map<double, Sums> byOrder;
    byOrder.reserve(static_cast<std::size_t>(best.lastRec()) + 1);

    all.select(kPolicies);
    const int vvOrder = fieldOf(vv, "auftrnr"), vvPaid = fieldNamedBy(vv, "b_b_g");
    vv.eval([&] {
      Sums& s = byOrder[vv.fieldGet(vvOrder).num()];
      s.paid += vv.fieldGet(vvPaid).num();
      s.policies = true;
    });

    all.select(kLines);
    const int lnOrder = fieldOf(auftr, "auftrnr"), lnPart = fieldOf(auftr, "rn"), lnAmount = fieldNamedBy(auftr, "b_g");
    auftr.eval([&] {
      Sums& s = byOrder[auftr.fieldGet(lnOrder).num()];
      s.lines = true;
      const int part = invoicePart(auftr.fieldGet(lnPart));
      if (part >= 0) s.parts[static_cast<std::size_t>(part)] += auftr.fieldGet(lnAmount).num();
    });

    all.select(kCases);
    const int caseOrder = fieldOf(best, "auftrnr");
    best.eval([&] {
      // The first case of a number takes its sums, as a seek would find it.
      const auto it = byOrder.find(best.fieldGet(caseOrder).num());
      if (it == byOrder.end()) return;
      const Sums& s = it->second;
      // A field that keeps its value is not written: a case whose sums stand is not rewritten
      // (each written record recomputes the keys of every order).
      const auto put = [&best](int field, double v) {
        v = round2(v);  // as the two-decimal field keeps it
        if (best.fieldGet(field).num() != v) best.fieldPut(field, Value(v));
      };
      double paid = best.fieldGet(f.paid).num();
      if (s.policies) {
        paid = round2(s.paid);
        put(f.paid, paid);
        put(f.balance, best.fieldGet(f.invoiced).num() - paid);
      }
      if (s.lines) {
        double sum = 0;
        for (std::size_t i = 0; i < 4; ++i) {
          const double part = round2(s.parts[i]);
          put(f.parts[i], part);
          sum += part;
        }
        put(f.invoiced, sum);
        put(f.balance, sum - paid);
      }
      byOrder.erase(it);
    });
  } catch (const rt::sys::QuitRequest&) {
    throw;
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void registerSummen() {
  rt::lang::registerFunction("SummenSetzen", [](rt::Args&) {
    SummenSetzen();
    return Value();
  });
}

}  // namespace sv::cases
