#pragma once
// What one call of a runtime function may ask for. A size, width, count, position or decimals
// argument beyond these is the argument error: a program text can never make the process work
// for minutes or take gigabytes. docs/values.md lists them.
#include <cmath>
#include <optional>

namespace rt::limits {

constexpr long kMaxText = 64L * 1024 * 1024;  // bytes of one text
constexpr long kMaxArray = 1'000'000;         // elements of one array dimension
constexpr int kMaxDecimals = 15;              // decimals of a number shown or rounded
constexpr long kMaxCoordinate = 1'000'000;    // a window position or size, in pixels

// n truncated towards zero when it is finite and the result lies in [lo, hi].
inline std::optional<long> whole(double n, long lo, long hi) {
  if (!std::isfinite(n)) return std::nullopt;
  const double t = std::trunc(n);
  if (t < static_cast<double>(lo) || t > static_cast<double>(hi)) return std::nullopt;
  return static_cast<long>(t);
}

// n as an int, held to the int range (NaN: 0): for codes such as key numbers, not sizes.
inline int saturatedInt(double n) {
  if (std::isnan(n)) return 0;
  if (n <= -2147483648.0) return -2147483647 - 1;
  if (n >= 2147483647.0) return 2147483647;
  return static_cast<int>(n);
}

}  // namespace rt::limits
