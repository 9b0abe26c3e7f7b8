/*
 * Checks the calendar arithmetic, the conversions between dates and text, and the clock. A date is
 * a running day number, and a default-made Date is the empty date, which every conversion here has
 * to carry through. Date format, century and epoch are settings shared by the whole program, so
 * within a test each check depends on the settings made before it.
 */
#include "settings_fixture.h"

using rt::Date;
using rt::Text;

namespace {

class Dates : public ValueTest {};

TEST_F(Dates, DayNumbersFollowTheCalendar) {
  // 2451545 is the Julian day number of 1 January 2000, which ties the count to a known point.
  EXPECT_EQ(rt::dateFromYmd(2000, 1, 1).jd, 2451545);
  // Every day from 1700 to 2300 is the day after the one before.
  Date d = rt::dateFromYmd(1700, 1, 1);
  rt::Ymd prev = rt::ymd(d);
  // 600 * 366 is 219600 days, a little more than 600 years have, so the loop runs just past 2300.
  for (int i = 0; i < 600 * 366; ++i) {
    rt::Ymd next = rt::ymd(Date{d.jd + i + 1});
    bool sameMonth = next.year == prev.year && next.month == prev.month && next.day == prev.day + 1;
    bool newMonth = next.day == 1 && ((next.year == prev.year && next.month == prev.month + 1) ||
                                      (next.year == prev.year + 1 && next.month == 1 && prev.month == 12));
    ASSERT_TRUE(sameMonth || newMonth) << prev.year << "-" << prev.month << "-" << prev.day;
    // The way back must give the same day number, so both conversions are checked on each day.
    ASSERT_EQ(rt::dateFromYmd(next.year, next.month, next.day).jd, d.jd + i + 1);
    prev = next;
  }
  // 1900 is divisible by 100 but not by 400 and has no 29 February; 2000 has one. An impossible
  // date gives the empty date and raises nothing.
  struct {
    int y, m, d;
    bool valid;
  } cases[] = {{2004, 2, 29, true}, {2003, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
               {2004, 4, 31, false}, {2004, 13, 1, false}, {0, 1, 1, false}, {2004, 1, 0, false}};
  for (const auto& c : cases) EXPECT_EQ(!rt::dateFromYmd(c.y, c.m, c.d).empty(), c.valid) << c.y << c.m << c.d;
  EXPECT_EQ(rt::year(Date{}), 0);
  EXPECT_EQ(rt::month(Date{}), 0);
  EXPECT_EQ(rt::day(Date{}), 0);
}

TEST_F(Dates, DayOfWeekAndMonthNames) {
  // Days count from 1 for Sunday to 7 for Saturday, which leaves 0 for the empty date.
  EXPECT_EQ(rt::dow(rt::dateFromYmd(2004, 1, 4)), 1);  // Sunday
  EXPECT_EQ(rt::dow(rt::dateFromYmd(2004, 1, 3)), 7);  // Saturday
  EXPECT_EQ(rt::dow(rt::dateFromYmd(2004, 1, 5)), 2);
  EXPECT_EQ(rt::dow(Date{}), 0);
  EXPECT_EQ(u8(rt::cMonth(rt::dateFromYmd(2004, 3, 5))), "März");
  EXPECT_EQ(u8(rt::cMonth(rt::dateFromYmd(2004, 12, 5))), "Dezember");
  EXPECT_EQ(u8(rt::cMonth(Date{})), "");
}

TEST_F(Dates, DToCWithAndWithoutCentury) {
  Date d = rt::dateFromYmd(2004, 3, 5);
  EXPECT_EQ(u8(rt::dToC(d)), "05.03.2004");
  EXPECT_EQ(u8(rt::dToC(Date{})), "  .  .    ");
  rt::settings::setCentury(false);
  EXPECT_EQ(u8(rt::dToC(d)), "05.03.04");
  EXPECT_EQ(u8(rt::dToC(Date{})), "  .  .  ");
  rt::settings::setCentury(true);
  // A format with a two-digit year also switches the century off. setCentury(true) afterwards
  // widens that year to four digits again, so the later call wins.
  rt::settings::setDateFormat("dd.mm.yy");
  EXPECT_FALSE(rt::settings::century());
  EXPECT_EQ(u8(rt::dToC(d)), "05.03.04");
  rt::settings::setCentury(true);
  EXPECT_EQ(u8(rt::dToC(d)), "05.03.2004");
  rt::settings::setDateFormat("yyyy/mm/dd");
  EXPECT_EQ(u8(rt::dToC(d)), "2004/03/05");
  EXPECT_EQ(rt::cToD("2004/03/05"), d);
}

TEST_F(Dates, CToD) {
  // Two-digit years fall into the hundred years from the epoch on, here 1926 to 2025. That is why
  // 25 reads as 2025 and 26 as 1926.
  rt::settings::setEpoch(1926);
  struct {
    const char* text;
    int y, m, d;  // 0: the empty date
  } cases[] = {
      {"05.03.2004", 2004, 3, 5},
      {"5.3.2004", 2004, 3, 5},
      {"05.03.      2004", 2004, 3, 5},  // a year written with Str()
      {"05.03.04", 2004, 3, 5},
      {"05.03.25", 2025, 3, 5},
      {"05.03.26", 1926, 3, 5},
      {"29.02.2004", 2004, 2, 29},
      {"", 0, 0, 0},
      {"  .  .    ", 0, 0, 0},
      {"  .  .2004", 0, 0, 0},  // an empty date's text with a year appended
      {"31.02.2004", 0, 0, 0},
      {"abc", 0, 0, 0},
      {"05.03", 0, 0, 0},
      {"00.03.2004", 0, 0, 0},
  };
  for (const auto& c : cases) {
    Date want = c.y ? rt::dateFromYmd(c.y, c.m, c.d) : Date{};
    EXPECT_EQ(rt::cToD(c.text), want) << c.text;
  }
  // With the window now 1900 to 1999, the same text that gave 2004 above gives 1904.
  rt::settings::setEpoch(1900);
  EXPECT_EQ(rt::cToD("05.03.04"), rt::dateFromYmd(1904, 3, 5));
  rt::settings::setCentury(false);  // four-digit years read as written either way
  EXPECT_EQ(rt::cToD("05.03.2004"), rt::dateFromYmd(2004, 3, 5));
  // DToC and CToD are inverse under both settings.
  for (bool century : {true, false}) {
    rt::settings::setCentury(century);
    // The epoch makes 1950 to 2049 the window, and the two dates are its first and last day. Even
    // with two-digit years they must come back unchanged.
    rt::settings::setEpoch(1950);
    for (Date d : {rt::dateFromYmd(1950, 1, 1), rt::dateFromYmd(2049, 12, 31), Date{}})
      EXPECT_EQ(rt::cToD(rt::dToC(d)), d) << u8(rt::dToC(d));
  }
}

TEST_F(Dates, DToSAndSToD) {
  Date d = rt::dateFromYmd(2004, 3, 5);
  EXPECT_EQ(u8(rt::dToS(d)), "20040305");
  // The empty date becomes eight blanks and not an empty text, so the width stays that of a real
  // date.
  EXPECT_EQ(u8(rt::dToS(Date{})), "        ");
  EXPECT_EQ(rt::sToD("20040305"), d);
  EXPECT_TRUE(rt::sToD("").empty());
  EXPECT_TRUE(rt::sToD("        ").empty());
  EXPECT_TRUE(rt::sToD("2004030x").empty());
  // Eight digits are not enough: 30 February does not exist and gives the empty date.
  EXPECT_TRUE(rt::sToD("20040230").empty());
}

TEST_F(Dates, ClockIsInjectable) {
  // The last field counts hundredths, so 9 seconds and 25 make the 9.25 expected from seconds().
  rt::setClock([] { return rt::LocalTime{2004, 3, 5, 8, 5, 9, 25}; });
  EXPECT_EQ(rt::today(), rt::dateFromYmd(2004, 3, 5));
  EXPECT_EQ(u8(rt::timeOfDay()), "08:05:09");
  EXPECT_DOUBLE_EQ(rt::seconds(), 8 * 3600 + 5 * 60 + 9.25);
  // The clock is shared too; an empty function takes the fixed time away so that it does not
  // outlive this test.
  rt::setClock({});
  EXPECT_FALSE(rt::today().empty());
}

}  // namespace
