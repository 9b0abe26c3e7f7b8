#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/window.h"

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
  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<ScriptedBoxes> boxes_;
};

}  // namespace rt::ui::test
