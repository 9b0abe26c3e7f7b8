#pragma once
// The one fixture of the controls' tests: offscreen application, an 800 x 600 desktop, the fake
// clock, scripted boxes, default settings and variables, a dialog with its drawing area, and the
// system's event loop. A test that needs tables asks for a data directory of its own; every
// window, work area and file is gone again after each test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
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
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    clock_ = std::make_shared<rt::sys::FakeClock>();
    rt::sys::setClock(clock_);
    boxes = std::make_shared<rt::ui::ScriptedBoxes>();
    rt::ui::setBoxService(boxes);
    rt::sys::resetSettings();
    rt::settings::resetToDefaults();
    rt::lang::resetVariables();
    rt::lang::registerBuiltins();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::ui::clearTones();
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{10, 10}, Size{560, 420});
    area = dlg->drawingArea();
  }
  void TearDown() override {
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::ui::setAppWindow(nullptr);
    rt::lang::setErrorHandler(nullptr);
    if (!dir.empty()) {
      rt::db::areas().closeAll();
      rt::db::areas().select(1);
      std::filesystem::remove_all(dir);
    }
    rt::lang::resetVariables();
    rt::sys::setClock(nullptr);
    rt::ui::setBoxService(nullptr);
    rt::sys::resetSettings();
  }

  // A data directory of the test's own, the default directory, shared use, and the database
  // functions of program texts.
  void useDataDirectory() {
    char tmpl[] = "/tmp/controlsXXXXXX";
    dir = ::mkdtemp(tmpl);
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir + "/")));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    rt::db::resetEngines();
    rt::db::installLanguage();
  }

  // Reads events and passes each to its object, as the system's loops do.
  void drain() {
    rt::ui::processQtEvents();
    for (int i = 0; i < 10000 && rt::ui::pendingAppEvents() > 0; ++i) {
      rt::ui::dispatchAppEvent(rt::ui::appEvent());
      rt::ui::processQtEvents();
    }
  }
  // Keys as the user types them: each into the window that has the focus at that moment.
  void type(const std::vector<int>& keys) {
    for (int k : keys) {
      rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(k), {}, rt::ui::appFocus());
      drain();
    }
  }
  void press(int key) { type({key}); }
  static std::vector<int> chars(const std::string& s) {
    std::vector<int> out;
    const Text t = Text::fromUtf8(s);
    for (unsigned char c : t.bytes()) out.push_back(c);
    return out;
  }
  void focus(const WindowPtr& w) {
    rt::ui::setAppFocus(w);
    drain();
  }

  std::shared_ptr<rt::sys::FakeClock> clock_;
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes;
  std::shared_ptr<rt::ui::Dialog> dlg;
  std::shared_ptr<rt::ui::IWindow> area;
  std::string dir;
};

// The described dialogs' entries: a shared table "kunden" in work area 2 (two records, on the
// second), area 1 selected, the highlighting functions recorded by name and a record lock
// without its message.
class Controls : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    useDataDirectory();
    rt::db::createTable("kunden", rt::db::Layout({{"NAME", 'C', 10, 0},
                                                   {"BETRAG", 'N', 10, 2},
                                                   {"ZEIT", 'N', 5, 2},
                                                   {"TAG", 'D', 8, 0},
                                                   {"LEBT", 'L', 1, 0},
                                                   {"NOTIZ", 'M', 10, 0}}));
    rt::db::areas().select(2);
    rt::db::useArea(false, "", "kunden", "", true);
    for (const char* n : {"Abel", "Berg"}) {
      wa().append();
      wa().fieldPut(1, Value(n));
      wa().fieldPut(2, Value(1234.5));
    }
    wa().unlock();
    wa().goTo(2);
    rt::db::areas().select(1);
    rt::lang::registerFunction("HiliteSle", [this](Args& a) {
      hilited.push_back(a[0].object());
      return Value();
    });
    rt::lang::registerFunction("DeHiliteSle", [this](Args& a) {
      dehilited.push_back(a[0].object());
      return Value();
    });
    rt::lang::registerFunction("Satzsp", [this](Args&) {
      ++satzsp;
      return Value(satzspGrants && rt::db::areas().current().rlock(std::nullopt, true));
    });
  }

  static rt::db::WorkArea& wa(int n = 2) { return rt::db::areas().area(n); }

  std::vector<rt::ObjectPtr> hilited, dehilited;
  int satzsp = 0;
  bool satzspGrants = true;
};

}  // namespace sv::controls::test
