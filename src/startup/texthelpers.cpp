/*
 * Formats numbers, dates and place names as text and counts whole years between dates. The
 * functions keep no state and leave their arguments unchanged.
 */
#include "startup/texthelpers.h"

#include "rt/sys/program.h"
#include "rt/value/functions.h"

namespace sv::startup {

rt::Text StrX(const rt::Value& n, int width, int dec, bool zeroPadded) {
  return zeroPadded ? rt::strZero(n, width, dec) : rt::str(n, width, dec);
}

rt::Text StrX(const rt::Value& n, int width, int dec) {
  return StrX(n, width, dec, rt::sys::editionName().view().starts_with("ZOBRIX.EXE"));
}

rt::Text MMzuMonat(rt::Date d) {
  return rt::str(rt::day(d), 2, 0) + ". " + rt::cMonth(d) + " " + rt::str(rt::year(d), 4, 0);
}

rt::Text ORTohnePLZ(const rt::Text& plzOrt) {
  const unsigned char first = plzOrt.empty() ? 0 : plzOrt.at(0);
  if (first < '1' || first > '9') return rt::trim(plzOrt);
  // Positions count from 1: in "12345 Ort" the sixth is the blank, so the town starts at 7; in
  // "1234 Ort" it is already the O.
  if (rt::subStr(plzOrt, 6, 1) == rt::Text(" ")) return rt::trim(rt::subStr(plzOrt, 7));
  return rt::trim(rt::subStr(plzOrt, 6));
}

rt::Text BUCHST(const rt::Text& zahl) {
  static const char* const words[] = {"null-", "eins-", "zwei-",   "drei-", "vier-",
                                      "fünf-", "sechs-", "sieben-", "acht-", "neun-"};
  rt::Text out("***");
  for (std::size_t i = 0; i < zahl.size(); ++i) {
    const unsigned char c = zahl.at(i);
    if (c >= '0' && c <= '9') out += rt::Text(words[c - '0']);
  }
  // Cuts the hyphen after the last word: "fünf-" becomes "fünf" before the closing stars.
  out.bytes().pop_back();
  return out + "***";
}

int calendarAge(rt::Date earlier, rt::Date later) {
  if (earlier.empty() || later.empty()) return 0;
  const rt::Ymd a = rt::ymd(earlier), b = rt::ymd(later);
  const bool leap = (b.year % 4 == 0 && b.year % 100 != 0) || b.year % 400 == 0;
  int birthDay = a.day;
  // Born 29.02.2004, seen on 28.02.2023: 28 is not below 28, so the age is 19, not 18.
  if (a.month == 2 && a.day == 29 && !leap) birthDay = 28;
  int years = b.year - a.year;
  if (b.month < a.month || (b.month == a.month && b.day < birthDay)) --years;
  return years;
}

}  // namespace sv::startup
