/*
 * Rounds numbers on their decimal digits rather than in binary, and supplies decimals and width
 * for values that come without them. toFixed yields the digit strings; fixedToDouble joins such
 * strings again and parses them. The two default functions are plain arithmetic, apart from the
 * decimals setting read for fractions.
 */
#include "rt/value/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "rt/value/settings.h"

namespace rt::detail {

Fixed toFixed(double n, int dec) {
  Fixed f;
  if (!std::isfinite(n)) {
    f.finite = false;
    return f;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(n), std::chars_format::scientific);
  std::string s(buf, r.ptr);  // "d.ddde+XX" or "de-XX"
  std::size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  int point = exponent + 1;  // digits before the decimal point
  // 0.05 arrives as the digit 5 with point -1; two zeros in front give 005 with point 1, so one
  // integer digit exists.
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  // 2.675 at 2 decimals keeps 3 digits of 2675, and the dropped 5 makes 268. 50 at -2 keeps none,
  // yet its 5 carries to 100; at -3 keep is negative and the result is zero.
  int keep = point + dec;  // digits that stay
  bool zero = keep < 0;
  if (!zero) {
    if (static_cast<int>(digits.size()) < keep) digits.append(keep - digits.size(), '0');
    bool up = keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[i];
      }
    }
    if (dec < 0) digits.append(static_cast<std::size_t>(-dec), '0');
  }
  if (zero) {
    digits.assign(1 + (dec > 0 ? dec : 0), '0');
    point = 1;
  }
  std::string ip = digits.substr(0, point);
  std::size_t nz = ip.find_first_not_of('0');
  f.intDigits = nz == std::string::npos ? "0" : ip.substr(nz);
  f.fracDigits = dec > 0 ? digits.substr(point) : "";
  f.negative = std::signbit(n) && digits.find_first_not_of('0') != std::string::npos;
  return f;
}

double fixedToDouble(const Fixed& f) {
  if (!f.finite) return 0.0;
  std::string s = (f.negative ? "-" : "") + f.intDigits;
  if (!f.fracDigits.empty()) s += "." + f.fracDigits;
  return std::strtod(s.c_str(), nullptr);
}

int defaultDecimals(double n, int dec) {
  if (dec >= 0) return dec;
  return std::isfinite(n) && n == std::trunc(n) ? 0 : settings::decimals();
}

int defaultWidth(int dec) { return 10 + (dec > 0 ? dec + 1 : 0); }

}  // namespace rt::detail
