#pragma once
// A dialog built in code, run by a focus controller: offscreen application, fake clock, the
// dialog's close slot destroying it as the program's dialogs do, and the system's event loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "rt/sys/clock.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/settings.h"

namespace sv::controls::test {

using rt::Args;
using rt::ObjectPtr;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;

class CtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    clock_ = std::make_shared<rt::sys::FakeClock>();
    rt::sys::setClock(clock_);
    boxes_ = std::make_shared<rt::ui::ScriptedBoxes>();
    rt::ui::setBoxService(boxes_);
    rt::sys::resetSettings();
    rt::settings::resetToDefaults();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::ui::clearTones();
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{10, 10}, Size{460, 380});
    // The program's dialog class: the close button destroys the dialog.
    dlg->setSlot("close", Value(rt::makeBlock([](Args& a) {
      if (auto d = a[2].as<rt::ui::Window>()) d->destroy();
      return Value();
    })));
    area = dlg->drawingArea();
  }
  void TearDown() override {
    if (ctl && !ctl->isDestroyed()) ctl->destroy();
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::sys::setClock(nullptr);
    rt::ui::setBoxService(nullptr);
  }

  // The system's loop: read events and pass each to its object until none is left.
  void drain() {
    rt::ui::processQtEvents();
    for (int i = 0; i < 10000 && rt::ui::pendingAppEvents() > 0; ++i) {
      rt::ui::dispatchAppEvent(rt::ui::appEvent());
      rt::ui::processQtEvents();
    }
  }
  // A key pressed in the control that has the focus.
  void press(int key) {
    rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(key), {}, rt::ui::appFocus());
    drain();
  }

  template <class T>
  std::shared_ptr<T> add(const WindowPtr& parent, bool tabStop = true, bool visible = true) {
    auto w = rt::ui::make<T>(parent, parent, Point{10, 300 - 30 * next_++}, Size{160, 24});
    w->tabStop = tabStop;
    w->setVisibleOnCreate(visible);
    w->create();
    return w;
  }
  // An edit field bound to a value of its own.
  std::shared_ptr<XbpGet> get(const WindowPtr& parent, Value initial = Value("abc"), bool tabStop = true) {
    auto f = rt::ui::make<XbpGet>(parent, parent, Point{10, 300 - 30 * next_++}, Size{160, 24});
    auto v = std::make_shared<Value>(std::move(initial));
    vars.push_back(v);
    f->dataLink = Value(rt::makeBlock([v](Args& a) {
      if (a.count() > 0) *v = a[0];
      return *v;
    }));
    f->tabStop = tabStop;
    f->create();
    return f;
  }
  XbpGetControllerPtr control() {
    ctl = std::make_shared<XbpGetController>(dlg);
    ctl->create();
    return ctl;
  }
  static std::vector<ObjectPtr> objects(const rt::ArrayPtr& a) {
    std::vector<ObjectPtr> out;
    if (a)
      for (const auto& v : *a) out.push_back(v.object());
    return out;
  }
  int exitState() const { return ctl->exitState.isNumber() ? int(ctl->exitState.num()) : -1; }

  std::shared_ptr<rt::sys::FakeClock> clock_;
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes_;
  std::shared_ptr<rt::ui::Dialog> dlg;
  WindowPtr area;
  XbpGetControllerPtr ctl;
  std::vector<std::shared_ptr<Value>> vars;
  int next_ = 0;
};

}  // namespace sv::controls::test
