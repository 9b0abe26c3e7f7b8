#pragma once
// Small helpers shared by the files of rt/sys.
#include <string>

#include "rt/value/value.h"

namespace rt::sys {

inline std::string twoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace rt::sys
