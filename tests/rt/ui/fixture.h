#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/window.h"
#include "rt/sys/clock.h"

namespace rt::ui::test {

// Offscreen application, an 800 x 600 desktop, the fake clock and scripted boxes; every test
// starts with an empty queue and no windows left over.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Reads events and passes them on, as the system's loops do, until the queue is empty.
  void drain();
  // Runs a loop until an event of that number for that object was read (and passes it on when
  // dispatchIt). Answers false when the queue ran dry first.
  bool loopUntil(int event, const ObjectPtr& obj, bool dispatchIt = false, int limit = 1000);
  std::shared_ptr<rt::sys::FakeClock> clock_;
  // Seconds the fake clock was asked to wait.
  double waited() const { return std::chrono::duration<double>(clock_->slept()).count(); }
  std::shared_ptr<ScriptedBoxes> boxes_;
};

}  // namespace rt::ui::test
