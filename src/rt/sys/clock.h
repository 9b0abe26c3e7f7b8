#pragma once
// The runtime's clock, replaceable as a whole: the wall time behind Date(), Time() and Seconds(),
// a monotonic time for timeouts, and every wait (Sleep, the retry pauses of the table functions,
// Inkey's timeout). Tests install a FakeClock, whose waits advance its time without sleeping.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "rt/value/value.h"

namespace rt::sys {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() = 0;
  virtual std::chrono::steady_clock::time_point monotonic() = 0;
  virtual void sleepFor(std::chrono::nanoseconds d) = 0;
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
  std::chrono::steady_clock::time_point monotonic() override { return std::chrono::steady_clock::now(); }
  void sleepFor(std::chrono::nanoseconds d) override;
};

// Time stands still until a wait or advance() moves it; both times move together.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point start = {});
  // Local date and time (for tests that think in the local calendar).
  static std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour = 0,
                                                         int minute = 0, int second = 0);
  std::chrono::system_clock::time_point now() override;
  std::chrono::steady_clock::time_point monotonic() override;
  void sleepFor(std::chrono::nanoseconds d) override;
  void advance(std::chrono::nanoseconds d);
  // What the waits asked for: their count and their sum.
  int sleeps() const { return sleeps_.load(); }
  std::chrono::nanoseconds slept() const;
  // A wait that would carry the time past this point (counted from the start) blocks in real
  // time until the point moves or is lifted (nullopt): another thread's waits run up to there
  // and no further.
  void holdAt(std::optional<std::chrono::nanoseconds> elapsed);
  // Whether a wait stands at the hold now.
  bool held() const;

 private:
  mutable std::mutex m_;
  std::condition_variable moved_;
  std::optional<std::chrono::nanoseconds> hold_, waitingAt_;
  std::chrono::system_clock::time_point wall_;
  std::chrono::nanoseconds elapsed_{0};
  std::chrono::nanoseconds slept_{0};
  std::atomic<int> sleeps_{0};
};

// The clock in use (a SystemClock unless one was installed).
std::shared_ptr<Clock> currentClock();
// Installs a clock for the whole process; nullptr puts the system clock back.
void setClock(std::shared_ptr<Clock> c);
// Installs a clock for one scope (tests) and puts the previous one back.
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<Clock> c);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<Clock> previous_;
};

// ---- the runtime's calls on the clock
struct LocalDateTime {
  Date date;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
LocalDateTime localNow();
// Seconds since midnight with hundredths (Seconds()).
double secondsSinceMidnight();
// Sleep(n): n hundredths of a second; 0 or less returns at once.
void sleepHundredths(long n);
void sleepSeconds(double s);

// ThreadID(): 1 for the thread that started the program (or, without startProgram, the first
// thread that asks), then 2, 3 ... in the order in which threads first ask.
int threadId();

}  // namespace rt::sys
