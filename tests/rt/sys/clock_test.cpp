/*
 * Checks the replaceable clock that the sleep, date and time functions read. The tests install a
 * FakeClock through ScopedClock, move it by sleeping or by advance, and look at the result through
 * both the system and the value layer, so midnight and a month's end pass without real waiting.
 * The numbers given to threads are tested here as well.
 */
#include "rt/sys/clock.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "rt/value/functions.h"

using namespace rt::sys;
using namespace std::chrono;

namespace {

TEST(FakeClock, WaitsAdvanceTimeWithoutSleeping) {
  auto fake = std::make_shared<FakeClock>(FakeClock::localTime(2026, 3, 1, 23, 59, 58));
  ScopedClock scope(fake);
  auto t0 = currentClock()->monotonic();

  LocalDateTime a = localNow();
  EXPECT_EQ(a.hour, 23);
  EXPECT_EQ(a.second, 58);
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(), 86398.0);

  sleepHundredths(150);  // Sleep(150): 1.5 seconds
  EXPECT_DOUBLE_EQ(secondsSinceMidnight(), 86399.5);
  sleepSeconds(1);  // past midnight: the date moves on
  LocalDateTime b = localNow();
  EXPECT_EQ(b.date.jd, a.date.jd + 1);
  EXPECT_EQ(b.hour, 0);
  EXPECT_EQ(b.hundredths, 50);

  // Waits of zero or less are not booked: two sleeps remain, 1.5 + 1 = 2.5 seconds.
  sleepHundredths(0);
  sleepSeconds(-1);
  EXPECT_EQ(fake->sleeps(), 2);
  EXPECT_EQ(fake->slept(), milliseconds(2500));
  EXPECT_EQ(currentClock()->monotonic() - t0, milliseconds(2500));
  // advance moves the clock without counting as sleep, so monotonic shows 2.5 + 10 = 12.5 seconds
  // while slept stays at 2.5.
  fake->advance(seconds(10));
  EXPECT_EQ(currentClock()->monotonic() - t0, milliseconds(12500));
  EXPECT_EQ(fake->slept(), milliseconds(2500));
}

TEST(FakeClock, DateTimeAndSecondsOfTheValueLayerFollowIt) {
  auto fake = std::make_shared<FakeClock>(FakeClock::localTime(2026, 2, 28, 8, 30, 0));
  ScopedClock scope(fake);
  EXPECT_EQ(rt::today(), rt::dateFromYmd(2026, 2, 28));
  EXPECT_EQ(rt::timeOfDay(), rt::Text("08:30:00"));
  fake->advance(std::chrono::hours(24) + milliseconds(250));
  EXPECT_EQ(rt::today(), rt::dateFromYmd(2026, 3, 1));
  EXPECT_DOUBLE_EQ(rt::seconds(), 8 * 3600 + 30 * 60 + 0.25);
}

TEST(FakeClock, ScopedClockPutsThePreviousClockBack) {
  auto before = currentClock();
  {
    ScopedClock scope(std::make_shared<FakeClock>());
    EXPECT_NE(currentClock(), before);
  }
  EXPECT_EQ(currentClock(), before);
  setClock(nullptr);
  EXPECT_NE(dynamic_cast<SystemClock*>(currentClock().get()), nullptr);
}

TEST(ThreadIds, EachThreadHasItsOwnStableNumber) {
  int mine = threadId();
  EXPECT_EQ(threadId(), mine);
  std::set<int> ids{mine};
  for (int i = 0; i < 3; ++i) {
    int other = 0;
    // Each thread has ended before the next one starts, so the number of an ended thread must not
    // be given out again.
    std::thread([&] { other = threadId(); }).join();
    EXPECT_TRUE(ids.insert(other).second) << other;
  }
}

}  // namespace
