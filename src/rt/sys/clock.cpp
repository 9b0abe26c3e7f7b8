/*
 * Keeps one clock for the process behind a mutex, and sends the time queries and waits of the
 * runtime through it. Callers get a shared pointer, so a clock replaced during a wait lives until
 * that wait returns. The fake clock derives both its times from one elapsed counter, which waits
 * and advance() move.
 */
#include "rt/sys/clock.h"

#include <ctime>
#include <thread>

#include "rt/value/functions.h"

namespace rt::sys {

using namespace std::chrono;

void SystemClock::sleepFor(nanoseconds d) {
  if (d > nanoseconds::zero()) std::this_thread::sleep_for(d);
}

FakeClock::FakeClock(system_clock::time_point start) : wall_(start) {
  // The epoch counts as no start given, so a fake clock cannot begin there.
  if (start == system_clock::time_point{}) wall_ = localTime(2026, 1, 2, 10, 0, 0);
}

system_clock::time_point FakeClock::localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies; 0 would put summer
  // times an hour off.
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm));
}

system_clock::time_point FakeClock::now() {
  std::lock_guard lock(m_);
  return wall_ + duration_cast<system_clock::duration>(elapsed_);
}
steady_clock::time_point FakeClock::monotonic() {
  std::lock_guard lock(m_);
  return steady_clock::time_point{} + duration_cast<steady_clock::duration>(elapsed_);
}
void FakeClock::sleepFor(nanoseconds d) {
  // Counted before the test, so waits of zero or less show in sleeps() but not in slept().
  ++sleeps_;
  if (d <= nanoseconds::zero()) return;
  std::unique_lock lock(m_);
  // Checked again after each wakeup, as the hold or the elapsed time may have changed. With the
  // hold at 5 s and 3 s elapsed, a wait of 2 s passes and one of 3 s blocks.
  while (hold_ && elapsed_ + d > *hold_) {
    waitingAt_ = hold_;
    moved_.wait(lock);
  }
  waitingAt_.reset();
  elapsed_ += d;
  slept_ += d;
}
void FakeClock::advance(nanoseconds d) {
  std::lock_guard lock(m_);
  elapsed_ += d;
}
void FakeClock::holdAt(std::optional<nanoseconds> elapsed) {
  {
    std::lock_guard lock(m_);
    hold_ = elapsed;
  }
  moved_.notify_all();
}
bool FakeClock::held() const {
  std::lock_guard lock(m_);
  // After the hold moves, waitingAt_ keeps the old point until the waiter wakes; the comparison
  // keeps that from counting as held.
  return waitingAt_ && waitingAt_ == hold_;
}
nanoseconds FakeClock::slept() const {
  std::lock_guard lock(m_);
  return slept_;
}

namespace {
std::mutex gClockMutex;
std::shared_ptr<Clock>& slot() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
  return c;
}
}  // namespace

std::shared_ptr<Clock> currentClock() {
  std::lock_guard lock(gClockMutex);
  return slot();
}
void setClock(std::shared_ptr<Clock> c) {
  {
    std::lock_guard lock(gClockMutex);
    slot() = c ? std::move(c) : std::make_shared<SystemClock>();
  }
  // Date(), Time() and Seconds() of the value layer read the same clock.
  rt::setClock([] {
    // Looks up the clock on each call, so it follows later replacements too.
    LocalDateTime t = localNow();
    Ymd d = rt::ymd(t.date);
    return rt::LocalTime{d.year, d.month, d.day, t.hour, t.minute, t.second, t.hundredths};
  });
}

// previous_ is initialised before the body installs the new clock. Nested scopes must end in
// reverse order.
ScopedClock::ScopedClock(std::shared_ptr<Clock> c) : previous_(currentClock()) { setClock(std::move(c)); }
ScopedClock::~ScopedClock() { setClock(std::move(previous_)); }

LocalDateTime localNow() {
  auto t = currentClock()->now();
  std::time_t secs = system_clock::to_time_t(floor<std::chrono::seconds>(t));
  std::tm tm{};
  ::localtime_r(&secs, &tm);
  // Both steps use floor, so times before 1970 also give 0 to 999 ms; 987 ms becomes 98
  // hundredths.
  auto frac = duration_cast<milliseconds>(t - floor<std::chrono::seconds>(t)).count();
  LocalDateTime r;
  r.date = rt::dateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec;
  r.hundredths = static_cast<int>(frac / 10);
  return r;
}

double secondsSinceMidnight() {
  LocalDateTime t = localNow();
  return t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0;
}

void sleepHundredths(long n) {
  if (n > 0) currentClock()->sleepFor(milliseconds(n * 10));
}
void sleepSeconds(double s) {
  if (s > 0) currentClock()->sleepFor(duration_cast<nanoseconds>(duration<double>(s)));
}

namespace {
std::atomic<int> gNextThread{1};
thread_local int tThreadId = 0;
}  // namespace

int threadId() {
  // 0 marks a thread without a number; a number once given is not reused.
  if (tThreadId == 0) tThreadId = gNextThread.fetch_add(1);
  return tThreadId;
}

}  // namespace rt::sys
