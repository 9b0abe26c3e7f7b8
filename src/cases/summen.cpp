#include "cases/summen.h"

#include <array>
#include <cmath>
#include <optional>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/record.h"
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

struct Sums {
  double paid = 0;
  std::array<double, 4> parts{};
  bool policies = false, lines = false;
};

// Sums by order number. Order numbers are whole numbers of six digits: those are found by
// number in a table; any other number goes to a map.
class OrderSums {
 public:
  void reserve(std::uint32_t orders) { sums_.reserve(orders); }
  Sums& at(double order) {
    if (!dense(order)) return others_[order];
    if (slot_.empty()) slot_.resize(kDense);
    std::int32_t& slot = slot_[static_cast<std::size_t>(order)];
    if (slot == 0) {
      sums_.emplace_back();
      slot = static_cast<std::int32_t>(sums_.size());
    }
    return sums_[static_cast<std::size_t>(slot - 1)];
  }
  // The sums of an order, given once.
  std::optional<Sums> take(double order) {
    if (!dense(order)) {
      const auto it = others_.find(order);
      if (it == others_.end()) return std::nullopt;
      const Sums s = it->second;
      others_.erase(it);
      return s;
    }
    if (slot_.empty()) return std::nullopt;
    std::int32_t& slot = slot_[static_cast<std::size_t>(order)];
    if (slot == 0) return std::nullopt;
    const Sums& s = sums_[static_cast<std::size_t>(slot - 1)];
    slot = 0;
    return s;
  }

 private:
  static constexpr std::size_t kDense = 1000000;
  static bool dense(double order) { return order >= 0 && order < kDense && order == std::floor(order); }
  std::vector<std::int32_t> slot_;  // by order number: 1 + the index in sums_, 0 for none
  std::vector<Sums> sums_;
  std::unordered_map<double, Sums> others_;
};

void reopenShared() {
  rt::db::areas().select(kCases);
  sv::startup::DBaufmachenOderSagen(Value("best"), Value(kCaseIndexes[0]), Value("S"),
                                    rt::Text::fromUtf8("Die Fälle sind bis zum nächsten Öffnen nicht zu sehen."));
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
  // Needs every other workstation's program closed: while one runs, said and back to the window.
  sv::startup::DBaufmachenOderSagen(Value("best"), Value(kCaseIndexes[0]), Value("E"),
                                    rt::Text::fromUtf8("Die Summen brauchen sie für sich allein: bitte das Programm an den "
                                                   "anderen Arbeitsplätzen beenden. Die Summen wurden nicht erzeugt."));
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
    OrderSums sums;
    sums.reserve(best.lastRec());

    all.select(kPolicies);
    const int vvOrder = fieldOf(vv, "auftrnr"), vvPaid = fieldNamedBy(vv, "b_b_g");
    vv.eval([&] {
      Sums& s = sums.at(vv.fieldGet(vvOrder).num());
      s.paid += vv.fieldGet(vvPaid).num();
      s.policies = true;
    });

    all.select(kLines);
    const int lnOrder = fieldOf(auftr, "auftrnr"), lnPart = fieldOf(auftr, "rn"), lnAmount = fieldNamedBy(auftr, "b_g");
    auftr.eval([&] {
      Sums& s = sums.at(auftr.fieldGet(lnOrder).num());
      s.lines = true;
      const int part = invoicePart(auftr.fieldGet(lnPart));
      if (part >= 0) s.parts[static_cast<std::size_t>(part)] += auftr.fieldGet(lnAmount).num();
    });

    all.select(kCases);
    const int caseOrder = fieldOf(best, "auftrnr");
    best.eval([&] {
      // The first case of a number takes its sums, as a seek would find it.
      const std::optional<Sums> s = sums.take(best.fieldGet(caseOrder).num());
      if (!s) return;
      // A field whose bytes stand is not written: a case whose sums stand is not rewritten (each
      // written record recomputes the keys of every order).
      const auto put = [&best](int field, double v) {
        v = round2(v);  // as the two-decimal field keeps it
        const rt::db::FieldDesc& d = best.field(field);
        const std::string bytes = d.type == 'N' ? rt::db::formatNumber(v, d.len, d.dec) : std::string();
        if (bytes.empty() || best.recordBytes().compare(static_cast<std::size_t>(d.offset), bytes.size(), bytes) != 0)
          best.fieldPut(field, Value(v));
      };
      const double paid = s->policies ? round2(s->paid) : best.fieldGet(f.paid).num();
      if (s->policies) put(f.paid, paid);
      double invoiced = 0;
      if (s->lines) {
        for (std::size_t i = 0; i < 4; ++i) {
          const double part = round2(s->parts[i]);
          put(f.parts[i], part);
          invoiced += part;
        }
        put(f.invoiced, invoiced);
      } else {
        invoiced = best.fieldGet(f.invoiced).num();
      }
      put(f.balance, invoiced - paid);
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
