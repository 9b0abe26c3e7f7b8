/*
 * Turns work-table fields, sheet names and amounts into the values the invoice functions share.
 * Field position 0 means the field is absent, so it is tested before each read. lineAmount finds
 * its field through a public variable, then converts the amount to cents.
 */
#include "invoices/tables.h"

#include <cmath>

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/value/functions.h"

namespace sv::invoices {

using rt::Text;
using rt::Value;

rt::db::WorkArea& areaOf(int n) { return rt::db::areas().area(n); }

// A field that exists but isn't character type also gives "", as nothing is converted.
Text fieldText(rt::db::WorkArea& wa, std::string_view name) {
  const int p = wa.fieldPos(name);
  const Value v = p ? wa.fieldGet(p) : Value();
  return v.isText() ? v.text() : Text();
}

Text workTableName(const Value& n) { return Text("r_") + rt::strZero(n, 6, 0); }

int partLimit() {
  return rt::at(rt::upper(rt::sys::editionName()), Text("FENTIX.EXE-OMBRAX.EXE")) > 0 ? 5 : 4;
}

int invoicePart(const Text& rn) { return static_cast<int>(rt::val(rn).num()); }

int lineKind(const Text& kennz) { return static_cast<int>(rt::val(kennz).num()); }

int firstTextField(const rt::db::WorkArea& wa) {
  const int p = wa.fieldPos("BEZEICH2");
  return p > 0 ? p - 1 : 0;
}

Text lineNumber(double n) { return rt::str(n, 2, 0); }

// The whole trimmed name must match, so "bl_vr " leaves stock alone but "BL_VR2" moves it.
bool movesStock(const Text& cDruck) { return rt::upper(rt::trim(cDruck)) != Text("BL_VR"); }

std::int64_t toCents(double amount) {
  // Thousandths first: the binary neighbour of a decimal such as 2.675 lies below it.
  const long long milli = std::llround(amount * 1000.0);
  // Division truncates toward zero, so the 5 takes the sign: 2675 becomes 2680, then 268; -2675
  // becomes -268.
  return (milli + (milli < 0 ? -5 : 5)) / 10;
}

int namedField(const rt::db::WorkArea& wa, std::string_view var) {
  const Value name = rt::lang::variableOrNil(var);
  return name.isText() ? wa.fieldPos(rt::trim(name.text()).view()) : 0;
}

std::int64_t lineAmount(rt::db::WorkArea& wa) {
  const int f = namedField(wa, "b_g");
  return f ? toCents(wa.fieldGet(f).num()) : 0;
}

}  // namespace sv::invoices
