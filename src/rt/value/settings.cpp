/*
 * Holds the process-wide number and date settings. The single values are atomics, so each can be
 * read without a lock; the date format is a Text and sits behind a mutex, and readers get a copy.
 * setDateFormat also overwrites the century flag, so a setCentury meant to differ from the format
 * has to follow it.
 */
#include "rt/value/settings.h"

#include <atomic>
#include <mutex>

namespace rt::settings {
namespace {
std::atomic<char> gDecimal{','};
std::atomic<char> gThousands{'.'};
std::atomic<bool> gCentury{true};
std::atomic<int> gEpoch{1900};
std::atomic<int> gDecimals{2};
std::mutex gFormatMutex;
Text gFormat = "dd.mm.yyyy";

std::size_t countYears(const std::string& f) {
  std::size_t n = 0;
  for (char c : f) n += (c == 'y' || c == 'Y');
  return n;
}
}  // namespace

char decimalSign() { return gDecimal.load(std::memory_order_relaxed); }
void setDecimalSign(char c) { gDecimal = c; }
char thousandsSign() { return gThousands.load(std::memory_order_relaxed); }
void setThousandsSign(char c) { gThousands = c; }

Text dateFormat() {
  std::lock_guard lock(gFormatMutex);
  return gFormat;
}
void setDateFormat(const Text& format) {
  std::lock_guard lock(gFormatMutex);
  gFormat = format;
  gCentury = countYears(format.bytes()) >= 4;
}
bool century() { return gCentury.load(std::memory_order_relaxed); }
void setCentury(bool on) { gCentury = on; }

Text effectiveDateFormat() {
  std::string f = dateFormat().bytes();
  // Only the first run of y is replaced: with century off, dd.mm.yyyy becomes dd.mm.yy. A format
  // without y stays as it is.
  std::size_t first = f.find_first_of("yY");
  if (first == std::string::npos) return Text::fromBytes(f);
  std::size_t last = first;
  while (last < f.size() && (f[last] == 'y' || f[last] == 'Y')) ++last;
  f.replace(first, last - first, century() ? "yyyy" : "yy");
  return Text::fromBytes(f);
}

int epoch() { return gEpoch.load(std::memory_order_relaxed); }
void setEpoch(int year) { gEpoch = year; }
int decimals() { return gDecimals.load(std::memory_order_relaxed); }
void setDecimals(int n) { gDecimals = n < 0 ? 0 : n; }

void resetToDefaults() {
  setDecimalSign(',');
  setThousandsSign('.');
  // This also turns century back on, as the format has four y.
  setDateFormat("dd.mm.yyyy");
  setEpoch(1900);
  setDecimals(2);
}

}  // namespace rt::settings
