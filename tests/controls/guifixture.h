#pragma once
// Offscreen GUI tests of the controls: an 800 x 600 desktop, the fake clock, scripted boxes, and
// every window gone again after each test.
#include <gtest/gtest.h>

#include <memory>

#include "rt/sys/clock.h"
#include "rt/ui/boxes.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"

namespace sv::controls::test {

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    clock_ = std::make_shared<rt::sys::FakeClock>();
    rt::sys::setClock(clock_);
    boxes_ = std::make_shared<rt::ui::ScriptedBoxes>();
    rt::ui::setBoxService(boxes_);
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
  }
  void TearDown() override {
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::sys::setClock(nullptr);
    rt::ui::setBoxService(nullptr);
  }
  // Passes every waiting event on, as the system's loops do.
  void drain() {
    rt::ui::processQtEvents();
    while (rt::ui::pendingAppEvents() > 0) {
      rt::ui::dispatchAppEvent(rt::ui::appEvent());
      rt::ui::processQtEvents();
    }
  }
  // A dialog with its drawing area, where the controls go.
  std::shared_ptr<rt::ui::IWindow> drawingArea() {
    dlg_ = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{50, 50},
                                               rt::ui::Size{500, 400});
    return dlg_->drawingArea();
  }
  std::shared_ptr<rt::sys::FakeClock> clock_;
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes_;
  std::shared_ptr<rt::ui::Dialog> dlg_;
};

}  // namespace sv::controls::test
