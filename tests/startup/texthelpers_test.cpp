// The text helpers that descriptions call by name.
#include <gtest/gtest.h>

#include "rt/value/functions.h"
#include "startup/texthelpers.h"

using namespace sv::startup;
using rt::Text;

namespace {
rt::Date d(int y, int m, int day) { return rt::dateFromYmd(y, m, day); }
}  // namespace

// The number is set right-aligned in the width, with blanks or, on request, zeros before it. One
// that does not fit gives asterisks instead of cut digits: 1234567 needs seven places and has six.
TEST(TextHelpers, StrXPadsOrderNumbers) {
  struct Case {
    double n;
    int width, dec;
    bool zero;
    const char* want;
  } cases[] = {
      {5, 6, 0, false, "     5"},   {5, 6, 0, true, "000005"},  {123, 6, 0, false, "   123"},
      {123, 6, 0, true, "000123"},  {999999, 6, 0, false, "999999"}, {999999, 6, 0, true, "999999"},
      {0, 6, 0, false, "     0"},   {1234567, 6, 0, false, "******"}, {12.5, 6, 1, false, "  12.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrX(rt::Value(c.n), c.width, c.dec, c.zero), Text(c.want)) << c.n << " zero=" << c.zero;
  }
}

TEST(TextHelpers, MMzuMonatWritesTheMonthInGerman) {
  // The day takes two places, so a single digit gets a blank before it.
  EXPECT_EQ(MMzuMonat(d(2004, 3, 5)), Text(" 5. März 2004"));
  EXPECT_EQ(MMzuMonat(d(1999, 12, 31)), Text("31. Dezember 1999"));
}

// Only digits at the very start count as a postcode, so a leading blank keeps "46483" in place.
// Trailing blanks go in either case, and a postcode with no town leaves an empty text.
TEST(TextHelpers, ORTohnePLZDropsFourAndFiveDigitPostcodes) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"46483 Velmingen     ", "Velmingen"},
      {"4648 Velmingen   ", "Velmingen"},
      {"Velmingen  ", "Velmingen"},
      {"01234 Dresden  ", "01234 Dresden"},  // a leading 0 is no postcode start
      {" 46483 Velmingen ", " 46483 Velmingen"},
      {"", ""},
      {"12345", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ORTohnePLZ(Text(c.in)), Text(c.want)) << c.in;
}

// Points, commas and blanks are passed over, so "1.234,50" is read as 1, 2, 3, 4, 5, 0. Text
// without a digit gives five asterisks, not the six that otherwise enclose the words.
TEST(TextHelpers, BUCHSTSpellsTheDigits) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"105", "***eins-null-fünf***"},
      {"1.234,50", "***eins-zwei-drei-vier-fünf-null***"},
      {"   7", "***sieben***"},
      {"", "*****"},
      {"abc", "*****"},
  };
  for (const auto& c : cases) EXPECT_EQ(BUCHST(Text(c.in)), Text(c.want)) << c.in;
}

TEST(TextHelpers, CalendarAgeCountsWholeYears) {
  struct Case {
    // Date of birth, then the day the age is wanted for; an empty date on either side gives 0.
    // From 15 June 1930 to 14 June 2000 the years differ by 70, but the birthday is still a day
    // off, hence 69.
    rt::Date a, b;
    int want;
  } cases[] = {
      {d(1930, 1, 1), d(1999, 12, 31), 69},
      {d(1930, 1, 1), d(2000, 1, 1), 70},  // the birthday itself completes the year
      {d(1930, 6, 15), d(2000, 6, 14), 69},
      {d(1930, 6, 15), d(2000, 6, 15), 70},
      {d(1940, 2, 29), d(2001, 2, 28), 61},  // 29 February counts as 28 February
      {d(1940, 2, 29), d(2001, 2, 27), 60},
      {d(1940, 2, 29), d(2004, 2, 28), 63},  // in a leap year the real birthday counts
      {d(1940, 2, 29), d(2004, 2, 29), 64},
      {d(1930, 1, 1), rt::Date{}, 0},
      {rt::Date{}, d(2000, 1, 1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(calendarAge(c.a, c.b), c.want);
}
