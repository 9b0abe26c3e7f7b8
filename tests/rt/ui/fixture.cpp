/*
 * Gives each test a fake clock and scripted boxes, empties the queue before and after it, and lets
 * a test step the application events by hand, with Qt's own events processed before each read.
 */
#include "fixture.h"

#include <QApplication>

namespace rt::ui::test {

void UiTest::SetUp() {
  ensureApplication();
  setDesktopSize(800, 600);
  clock_ = std::make_shared<rt::sys::FakeClock>();
  rt::sys::setClock(clock_);
  boxes_ = std::make_shared<ScriptedBoxes>();
  setBoxService(boxes_);
  processQtEvents();
  clearAppEvents();
  clearTones();
}

void UiTest::TearDown() {
  for (auto& w : appDesktop()->childList()) w->destroy();
  processQtEvents();
  clearAppEvents();
  rt::sys::setClock(nullptr);
  setBoxService(nullptr);
}

void UiTest::drain() {
  processQtEvents();
  while (pendingAppEvents() > 0) {
    dispatchAppEvent(appEvent());
    processQtEvents();
  }
}

bool UiTest::loopUntil(int event, const ObjectPtr& obj, bool dispatchIt, int limit) {
  processQtEvents();
  // The limit counts events read, so handlers that keep posting cannot hold the loop; reaching it
  // also answers false.
  for (int i = 0; i < limit && pendingAppEvents() > 0; ++i) {
    AppEventRecord e = appEvent();
    const bool hit = e.event == event && e.obj == obj;
    if (!hit || dispatchIt) dispatchAppEvent(e);
    if (hit) return true;
    processQtEvents();
  }
  return false;
}

}  // namespace rt::ui::test
