#include "rt/sys/clock.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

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

  sleepHundredths(0);
  sleepSeconds(-1);
  EXPECT_EQ(fake->sleeps(), 2);
  EXPECT_EQ(fake->slept(), milliseconds(2500));
  EXPECT_EQ(currentClock()->monotonic() - t0, milliseconds(2500));
  fake->advance(seconds(10));
  EXPECT_EQ(currentClock()->monotonic() - t0, milliseconds(12500));
  EXPECT_EQ(fake->slept(), milliseconds(2500));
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
    std::thread([&] { other = threadId(); }).join();
    EXPECT_TRUE(ids.insert(other).second) << other;
  }
}

}  // namespace
