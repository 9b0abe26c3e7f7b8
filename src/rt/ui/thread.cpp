/*
 * Runs work on a std::thread and lets the same object be started again once that work has ended.
 * start launches run, which takes the hooks and goes through set-up, work and clean-up. active_
 * and stop_ carry the state between threads: requestStop wakes a pause, and the end of run wakes
 * synchronize.
 */
#include "rt/ui/thread.h"

#include <chrono>

#include "rt/sys/clock.h"
#include "rt/ui/binding.h"
#include "rt/ui/errors.h"
#include "rt/value/error.h"

namespace rt::ui {

namespace {
std::mutex gHookMutex;
std::function<void()> gOnStart, gOnEnd;
}  // namespace

void Thread::setHooks(std::function<void()> onStart, std::function<void()> onEnd) {
  std::lock_guard lk(gHookMutex);
  gOnStart = std::move(onStart);
  gOnEnd = std::move(onEnd);
}

const ClassInfo& Thread::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("Thread", &Object::staticClassInfo());
    using T = Thread;
    c->getter<T>("active", [](T& t) { return t.active(); })
        .getter<T>("threadID", [](T& t) { return t.threadId(); });
    c->method<T>("start", [](T& t, Args& a) {
      Value work = a[0];
      // The first argument is the block, the others become its arguments; min keeps the range
      // valid for an empty list.
      std::vector<Value> rest(a.values().begin() + std::min<std::size_t>(1, a.count()), a.values().end());
      if (!work.isBlock()) return t.start();
      return t.start([work, rest] {
        Args args{std::vector<Value>(rest)};
        work.block()->call(args);
      });
    });
    c->method<T>("quit", [](T& t, Args&) { t.requestStop(); return true; });
    // The argument counts hundredths of a second: 250 waits 2.5 seconds.
    c->method<T>("synchronize", [](T& t, Args& a) { return t.synchronize(a.given(0) ? a[0].num() / 100.0 : 0); });
    return c;
  }();
  return *info;
}

Thread::~Thread() {
  if (thread_.joinable()) {
    stop_ = true;
    thread_.join();
  }
}

bool Thread::start(std::function<void()> fn) {
  if (active_) return false;
  // An ended thread stays joinable until joined, and assigning over a joinable std::thread
  // terminates the program.
  if (thread_.joinable()) thread_.join();
  stop_ = false;
  // Set before the launch, so a synchronize right after start can't take the thread for ended.
  active_ = true;
  thread_ = std::thread([this, fn = std::move(fn)] { run(fn); });
  return true;
}

void Thread::run(std::function<void()> fn) {
  id_ = rt::sys::threadId();
  std::function<void()> onStart, onEnd;
  {
    // Copied so that the hooks run without the lock held.
    std::lock_guard lk(gHookMutex);
    onStart = gOnStart;
    onEnd = gOnEnd;
  }
  try {
    if (onStart) onStart();
    atStart();
    if (fn) fn();
    else execute();
  } catch (const Error& e) {
    // No dialog off the GUI thread: the error goes to the log.
    reportError(e);
  }
  // A separate try, so atEnd runs even after set-up or work threw an Error.
  try {
    atEnd();
    if (onEnd) onEnd();
  } catch (const Error& e) {
    reportError(e);
  }
  {
    // Changed under m_, or a waiter between its check and its sleep could miss the notification.
    std::lock_guard lk(m_);
    active_ = false;
  }
  done_.notify_all();
}

void Thread::requestStop() {
  {
    std::lock_guard lk(m_);
    stop_ = true;
  }
  wake_.notify_all();
}

bool Thread::pause(double seconds) {
  const auto d = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  auto clock = rt::sys::currentClock();
  // Only the system clock's wait can be cut short by requestStop; other clocks sleep in their own
  // way.
  if (dynamic_cast<rt::sys::SystemClock*>(clock.get())) {
    std::unique_lock lk(m_);
    wake_.wait_for(lk, d, [this] { return stop_.load(); });
  } else if (!stop_) {
    clock->sleepFor(d);
  }
  return !stop_;
}

bool Thread::synchronize(double timeoutSeconds) {
  {
    std::unique_lock lk(m_);
    if (timeoutSeconds > 0) {
      if (!done_.wait_for(lk, std::chrono::duration<double>(timeoutSeconds), [this] { return !active_.load(); }))
        return false;
    } else {
      done_.wait(lk, [this] { return !active_.load(); });
    }
  }
  // active_ drops shortly before run returns; the join waits for the rest.
  if (thread_.joinable()) thread_.join();
  return true;
}

}  // namespace rt::ui
