/*
 * Aggregates and prints across cases, and derives a date from an order's invoice lines, for calls
 * made through the BestFF form object. Input texts are compiled and field names resolved before a
 * record pointer moves, so a bad name or expression fails early. Scope objects then silence
 * notifications, set a filter and put the selected area back, also when an error is thrown. The
 * sum has to finish and release its filter before a commission is booked, because the booking
 * takes its order number from the current case.
 */
#include "cases/monatssumme.h"

#include <cstdint>
#include <optional>
#include <string>

#include "cases/bestff.h"
#include "cases/orderkey.h"
#include "cases/suspension.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/events.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kCases = 1, kLines = 3;
// In Xbase syntax [jJ] is a string literal and $ tests for containment, so a traeger of "j" or "J"
// meets the condition.
const char* const kDefaultCondition = "1->traeger$[jJ]";

WorkArea& areaOf(int n) { return rt::db::areas().area(n); }

// Field positions start at 1, so 0 stands both for an unknown field and for an area without a
// table; both end in the same error.
int fieldOrError(WorkArea& wa, const std::string& name, const char* op) {
  const int pos = wa.used() ? wa.fieldPos(name) : 0;
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "field '" + name + "' not in table", op, {},
                    wa.used() ? wa.table().path() : std::string());
  return pos;
}

Value publicOr(const char* name) { return rt::lang::variableExists(name) ? rt::lang::getVariable(name) : Value(); }

// The selected area again on every way out.
class SelectionKeeper {
 public:
  SelectionKeeper() : area_(rt::db::areas().selected()) {}
  ~SelectionKeeper() { rt::db::areas().select(area_); }
  SelectionKeeper(const SelectionKeeper&) = delete;
  SelectionKeeper& operator=(const SelectionKeeper&) = delete;
  int area() const { return area_; }

 private:
  int area_;
};

// The filter cleared and the record taken up again on every way out.
class FilterScope {
 public:
  // The record number is read before the filter is set, so the destructor returns to where the
  // caller stood.
  FilterScope(WorkArea& wa, rt::db::Expr filter, const Text& text) : wa_(wa), rec_(wa.recNo()) {
    wa_.setFilter(std::move(filter), text);
  }
  ~FilterScope() {
    wa_.clearFilter();
    try {
      wa_.goTo(rec_);
    } catch (...) {
      // Unwinding already: the error that brought us here is the one to report.
    }
  }
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;

 private:
  WorkArea& wa_;
  std::uint32_t rec_;
};

// Expects area 1 to stand on the case that gets the line. The order's first line is reused, or one
// is appended when the order has none.
void bookCommission(double sum, double rate, const Value& from, const Value& to) {
  WorkArea& best = areaOf(kCases);
  WorkArea& auftr = areaOf(kLines);
  const char* op = "MonatsSumme";
  // b_g holds the name of the amount field, not an amount.
  const std::string amountName = rt::allTrim(publicOr("b_g").text()).toUtf8();
  const int amount = fieldOrError(auftr, amountName, op);
  const int text = fieldOrError(auftr, "bezeich", op);
  const Value order = best.fieldGet(fieldOrError(best, "auftrnr", op));
  const double vat = publicOr("zschl_voll").num();

  rt::db::areas().select(kLines);
  NotifySuspension quiet(kLines);
  if (!seekOrder(auftr, order) && !auftr.append()) return;  // a refused plain append books nothing
  const Text first = rt::trim(auftr.fieldGet(text).text());
  const Text label = Text("Trägerprovision");
  // A first line with any other text is left untouched and nothing is booked. One that starts with
  // the label is overwritten, so a repeated run replaces the earlier commission.
  if (!first.empty() && rt::left(first, static_cast<long>(label.size())) != label) {
    auftr.unlock(auftr.recNo());
    return;
  }
  sv::startup::Satzsp(publicOr("oBEDA"));
  try {
    const double net = sum * rate;
    rt::db::replaceFields(auftr, {{"auftrnr", order},
                                  {"zeile", Value(" 1")},
                                  {"kennz", Value("1")},
                                  {"mwst_schl", Value("3")},
                                  {"zugr_z_st", Value("1")},
                                  {"bezeich", Value(label + Text(" vom ") + from.text() + Text(" - ") + to.text())}});
    // The rate is a factor and the VAT a percentage: sum 1000, rate 0.05 and VAT 19 give 50 + 9.50
    // = 59.50. Rounding comes once, after the tax is added.
    auftr.fieldPut(amount, Value(rt::roundDecimal(net + net * vat / 100, 2)));
    auftr.commit();
  } catch (...) {
    auftr.unlock();
    throw;
  }
  auftr.unlock();
}

Value lockOwner() { return publicOr("oBEDA"); }

}  // namespace

double MonatsSumme(const Value& cFeld, const Value& cDatum1, const Value& cDatum2, const Value& cBedingung,
                   const Value& nPP) {
  const char* op = "MonatsSumme";
  WorkArea& best = areaOf(kCases);
  const Text condition = cBedingung.isText() && !rt::allTrim(cBedingung.text()).empty() ? cBedingung.text()
                                                                                         : Text(kDefaultCondition);
  // Compiled before anything moves: a text that does not compile leaves everything as it was.
  const rt::lang::CodePtr cond = rt::lang::compile(condition);
  // A cFeld that is not text is turned into text first, so the number 1 counts the matching cases.
  const rt::lang::CodePtr value = rt::lang::compile(cFeld.isText() ? cFeld.text() : rt::str(cFeld));
  const int burial = fieldOrError(best, "beerd_dat", op);
  const rt::Date first = rt::cToD(cDatum1.text()), last = rt::cToD(cDatum2.text());

  SelectionKeeper selection;
  NotifySuspension quietSelected(selection.area());
  rt::db::areas().select(kCases);
  double sum = 0;
  {
    // This block ends before the booking: the filter goes and the caller's case is current again
    // while notifications are still suspended.
    NotifySuspension quietCases(kCases);
    FilterScope filter(
        best,
        [&best, burial, first, last] {
          const rt::Date d = best.fieldGet(burial).date();
          // Both limits belong to the period.
          return Value(d >= first && d <= last);
        },
        Text("beerd_dat >= CToD(cDatum1) .AND. beerd_dat <= CToD(cDatum2)"));
    // The first block adds up, the second decides whether a record counts; cFeld is evaluated just
    // for cases that pass.
    best.eval([&] { sum += rt::lang::run(value, kCases).num(); }, [&] { return rt::lang::run(cond, kCases); });
  }
  // The returned sum contains neither rate nor VAT, whether or not a line was booked.
  if (!rt::empty(nPP) && nPP.isNumber()) bookCommission(sum, nPP.num(), cDatum1, cDatum2);
  return sum;
}

void DruckAlle(const Value& cBlDatei, const Value& bFilter) {
  if (!rt::lang::functionExists("BlattDRG")) {
    rt::ui::tone(800, 1);
    return;
  }
  WorkArea& wa = rt::db::areas().current();
  if (!wa.used()) return;
  const rt::BlockPtr filter = bFilter.isBlock() ? bFilter.block() : nullptr;
  NotifySuspension quiet(wa.number());
  FilterScope scope(
      wa, [filter] { return filter ? (*filter)() : Value(true); },
      filter ? filter->source() : Text());
  const Value owner = lockOwner();
  // Each record is unlocked before the skip, so the loop holds no lock on cases already printed.
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    sv::startup::Satzsp(owner);
    try {
      rt::Args args;
      args.push(cBlDatei);
      args.push(Value());
      args.push(owner);
      args.push(Value());
      args.push(Value());
      args.push(Value("P"));
      args.push(Value("O"));
      // The case window's variables, by reference as its print key passes them.
      for (const char* byRef : {"nAnz", "nt"}) {
        if (!rt::lang::variableExists(byRef)) {
          // NIL keeps the place of a missing variable, so nt stays the ninth argument even without
          // nAnz.
          args.push(Value());
          continue;
        }
        const rt::RefPtr ref = rt::lang::variableRef(byRef);
        args.push(ref->get(), ref);
      }
      rt::lang::callFunction("BlattDRG", args);
    } catch (...) {
      wa.unlock();
      throw;
    }
    wa.unlock();
  }
}

// Takes day and month from ttmm and supplies the year itself. Area 3 is left on the order's first
// line when the order has lines.
rt::Date RDatum(const Value& nt) {
  const char* op = "RDatum";
  WorkArea& best = areaOf(kCases);
  WorkArea& auftr = areaOf(kLines);
  const rt::Date today = rt::today();
  const int part = static_cast<int>(nt.num());
  const Value order = best.fieldGet(fieldOrError(best, "auftrnr", op));
  const rt::Date burial = best.fieldGet(fieldOrError(best, "beerd_dat", op)).date();
  const int ttmm = fieldOrError(auftr, "ttmm", op), rn = fieldOrError(auftr, "rn", op);
  const int lnNr = fieldOrError(auftr, "auftrnr", op);

  SelectionKeeper selection;
  rt::db::areas().select(kLines);
  if (!seekOrder(auftr, order)) return today;
  const std::uint32_t firstLine = auftr.recNo();
  // A blank ttmm on the first line settles the answer for every part: part 0 gets the burial date
  // if there is one, other parts get today.
  if (rt::allTrim(auftr.fieldGet(ttmm).text()).empty()) return part == 0 && !burial.empty() ? burial : today;

  std::optional<NotifySuspension> quiet;
  if (part != 0) {
    quiet.emplace(kLines);
    while (!auftr.eof() && auftr.fieldGet(lnNr).num() == order.num() &&
           static_cast<int>(rt::val(auftr.fieldGet(rn).text()).num()) != part)
      auftr.skip(1);
    // The search ran past the order without finding the part, so the first line's date is used.
    if (auftr.eof() || auftr.fieldGet(lnNr).num() != order.num()) auftr.goTo(firstLine);
  }
  const Text dm = auftr.fieldGet(ttmm).text();
  const int month = static_cast<int>(rt::val(rt::subStr(dm, 3, 2)).num());
  int year;
  if (!burial.empty()) year = rt::year(burial);
  else year = rt::month(today) >= month ? rt::year(today) : rt::year(today) - 1;
  // With ttmm "1503" and year 2024 the text is "15.03.2024"; width 4 keeps blanks out of the year.
  const rt::Date d = rt::cToD(rt::left(dm, 2) + Text(".") + rt::subStr(dm, 3, 2) + Text(".") + rt::str(Value(year), 4, 0));
  if (part != 0) auftr.goTo(firstLine);
  return d;
}

void addMonatsSummeMethods(rt::ClassInfo& c) {
  using rt::Args;
  c.method<BestFF>("MonatsSumme", [](BestFF&, Args& a) { return MonatsSumme(a[0], a[1], a[2], a[3], a[4]); });
  // Returns the form itself, as DruckAlle has no result of its own.
  c.method<BestFF>("DruckAlle", [](BestFF& f, Args& a) {
    DruckAlle(a[0], a[1]);
    return f.self();
  });
  c.method<BestFF>("RDatum", [](BestFF&, Args& a) { return Value(RDatum(a[0])); });
}

}  // namespace sv::cases
