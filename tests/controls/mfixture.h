/*
 * Builds a fresh world for each test and takes it apart afterwards. SetUp goes from the services
 * over settings and language to the database and ends with a dialog, whose drawing area is the
 * parent for the controls under test. Tests start with work area 1 selected while the table sits
 * in area 2, so a control that reads the selected area instead of its own misses the record. The
 * registered language functions write into the fixture's members, which the tests read as a log of
 * what the controls called.
 */
#pragma once
// The described dialogs' controls under test: offscreen application, fake clock, scripted boxes,
// a data directory with a shared table "kunden" in work area 2, the highlighting functions
// recorded by name, and the system's event loop.
#include <gtest/gtest.h>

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
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/value/settings.h"

namespace sv::controls::test {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;

class Controls : public ::testing::Test {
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
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a literal.
    char tmpl[] = "/tmp/mgetXXXXXX";
    dir = ::mkdtemp(tmpl);
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir + "/")));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    rt::db::resetEngines();
    rt::db::installLanguage();
    rt::db::createTable("kunden", rt::db::Layout({{"NAME", 'C', 10, 0},
                                                   {"BETRAG", 'N', 10, 2},
                                                   {"ZEIT", 'N', 5, 2},
                                                   {"TAG", 'D', 8, 0},
                                                   {"LEBT", 'L', 1, 0},
                                                   {"NOTIZ", 'M', 10, 0}}));
    rt::db::areas().select(2);
    rt::db::useArea(false, "", "kunden", "", true);
    // Both records get the same amount and differ by name; area 2 is then left on record 2, so
    // tests find "Berg" as the current name.
    for (const char* n : {"Abel", "Berg"}) {
      wa().append();
      wa().fieldPut(1, Value(n));
      wa().fieldPut(2, Value(1234.5));
    }
    // No lock may be left from the filling, since tests count the locks in the list and expect it
    // empty.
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
    // Counts every request for a lock, granted or not. With satzspGrants false the && stops before
    // rlock, so no lock is even tried. The lock goes to the selected area, so the caller must have
    // selected the record's area first.
    rt::lang::registerFunction("Satzsp", [this](Args&) {
      ++satzsp;
      return Value(satzspGrants && rt::db::areas().current().rlock(std::nullopt, true));
    });
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{10, 10}, Size{460, 380});
    area = dlg->drawingArea();
  }
  void TearDown() override {
    // The windows go first, while the tables their entries are bound to are still open, and the
    // directory goes after the tables are closed.
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::db::areas().closeAll();
    rt::db::areas().select(1);
    std::filesystem::remove_all(dir);
    rt::lang::resetVariables();
    rt::sys::setClock(nullptr);
    rt::ui::setBoxService(nullptr);
    rt::sys::resetSettings();
  }

  static rt::db::WorkArea& wa(int n = 2) { return rt::db::areas().area(n); }

  // Reads events and passes each to its object, as the system's loops do.
  void drain() {
    rt::ui::processQtEvents();
    // The bound ends a test whose events keep posting new ones instead of letting it hang.
    for (int i = 0; i < 10000 && rt::ui::pendingAppEvents() > 0; ++i) {
      rt::ui::dispatchAppEvent(rt::ui::appEvent());
      rt::ui::processQtEvents();
    }
  }

  std::shared_ptr<rt::sys::FakeClock> clock_;
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes;
  std::string dir;
  std::shared_ptr<rt::ui::Dialog> dlg;
  rt::ui::WindowPtr area;
  std::vector<rt::ObjectPtr> hilited, dehilited;
  int satzsp = 0;
  bool satzspGrants = true;
};

}  // namespace sv::controls::test
