#pragma once
// Offscreen GUI tests: a fixed 800 x 600 desktop, scripted message boxes, and the event loop run
// until the queue is empty.
#include <gtest/gtest.h>

#include <memory>

#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/window.h"

namespace sv::dialogs::test {

inline void runPendingEvents() {
  for (int round = 0; round < 100; ++round) {
    rt::ui::processQtEvents();
    if (rt::ui::pendingAppEvents() == 0) return;
    while (rt::ui::pendingAppEvents() > 0) rt::ui::dispatchAppEvent(rt::ui::appEvent());
  }
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    boxes = std::make_shared<rt::ui::ScriptedBoxes>();
    rt::ui::setBoxService(boxes);
    rt::ui::clearAppEvents();
  }
  void TearDown() override {
    runPendingEvents();
    rt::ui::setBoxService(nullptr);
  }
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes;
};

}  // namespace sv::dialogs::test
