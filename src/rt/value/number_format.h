#pragma once
// Decimal rounding and digit strings shared by Str, Round and Transform (internal).
#include <string>

namespace rt::detail {

// |n| as decimal digits rounded half away from zero at dec decimals (dec may be negative), taken
// from the shortest decimal text that reads back as n, so 2.675 rounds up like the 2.675 it
// shows as. intDigits has no leading zeros ("0" for zero); fracDigits has max(dec, 0) digits.
struct Fixed {
  bool negative = false;  // false when the rounded value is zero
  bool finite = true;
  std::string intDigits;
  std::string fracDigits;
};
Fixed toFixed(double n, int dec);
// The rounded value back as a double (the nearest one to the decimal text).
double fixedToDouble(const Fixed& f);
// Decimals that a number shows with when nothing says otherwise.
int defaultDecimals(double n, int dec);
// 10 integer positions plus the decimals.
int defaultWidth(int dec);

}  // namespace rt::detail
