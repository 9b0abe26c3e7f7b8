#pragma once
// The runtime's thread class ("Thread"): start runs set-up (atStart), the work (execute, or the
// function given to start) and clean-up (atEnd) on a thread of its own. A stop request is a flag
// the work polls; synchronize joins. Windows belong to the GUI thread: a worker posts events to
// them (postAppEvent) instead of touching them. Hooks let the database layer give each thread
// its own work areas and close them when the thread ends.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "rt/value/object.h"

namespace rt::ui {

class Thread : public Object {
 public:
  Thread() = default;
  ~Thread() override;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Starts the thread; false while it still runs. fn (when given) is the work, else execute().
  bool start(std::function<void()> fn = {});
  bool active() const { return active_.load(); }
  // Asks the work to end; a pause in progress ends at once.
  void requestStop();
  bool stopRequested() const { return stop_.load(); }
  // For the work: waits that many seconds on the runtime's clock, less when the end is asked
  // for. Answers false when the thread is to end.
  bool pause(double seconds);
  // Waits for the end: timeout in seconds, 0 without limit. Answers whether the thread ended.
  bool synchronize(double timeoutSeconds = 0);
  // The runtime's id of the thread (0 before it ran).
  int threadId() const { return id_.load(); }

  // Called on every thread started through this class, before and after its work.
  static void setHooks(std::function<void()> onStart, std::function<void()> onEnd);

 protected:
  virtual void atStart() {}
  virtual void execute() {}
  virtual void atEnd() {}

 private:
  void run(std::function<void()> fn);
  std::thread thread_;
  std::atomic<bool> active_{false}, stop_{false};
  std::atomic<int> id_{0};
  std::mutex m_;
  std::condition_variable done_, wake_;
};

}  // namespace rt::ui
