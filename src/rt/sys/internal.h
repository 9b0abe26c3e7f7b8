#pragma once
// Small helpers shared by the files of rt/sys.
#include <string>

#include "rt/value/value.h"

namespace rt::sys {

// Julian day number of a civil date (the day numbers of rt::Date).
inline Date dateOfYmd(int y, int m, int d) {
  int a = (14 - m) / 12;
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  long jd = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return Date{static_cast<std::int32_t>(jd)};
}

struct Ymd {
  int year, month, day;
};
inline Ymd ymdOfDate(Date dt) {
  long a = dt.jd + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
  long d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
  return {static_cast<int>(100 * b + d - 4800 + m / 10), static_cast<int>(m + 3 - 12 * (m / 10)),
          static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

inline std::string twoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace rt::sys
