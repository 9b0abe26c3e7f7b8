#pragma once
// A new installation made by sorvanta-setup's code, started as the program starts it (data set 1,
// configuration, the standard work areas shared), with rows added by each test. Offscreen, with
// scripted boxes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/value/settings.h"
#include "startup/installation.h"
#include "startup/startup.h"

namespace svtest {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;
using Row = std::map<std::string, Value>;

class CaseTest : public ::testing::Test {
 protected:
  fs::path dir;
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes;

  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    boxes = std::make_shared<rt::ui::ScriptedBoxes>();
    rt::ui::setBoxService(boxes);
    rt::ui::clearAppEvents();

    static int counter = 0;
    dir = fs::temp_directory_path() / ("sv_cases_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    rt::db::areas().closeAll();
    rt::db::resetEngines();
    rt::sys::resetSettings();
    rt::settings::resetToDefaults();
    rt::lang::resetVariables();
    rt::sys::clearDataDirectories();
    rt::sys::setStartDirectory(dir);
    rt::sys::setEditionName(Text("OMBRAX.EXE"));
    sv::app::registerAll();
    sv::startup::resetStartupState();
    auto made = sv::startup::createInstallation(dir);
    ASSERT_TRUE(made.ok) << made.message;
    start();
  }

  void TearDown() override {
    rt::db::areas().closeAll();
    rt::sys::setEditionName(std::nullopt);
    rt::sys::set(rt::sys::Setting::Default, Value(""));
    rt::ui::setBoxService(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // What MAIN does before the case window, for several workstations (network operation).
  void start() {
    sv::startup::DatVerUm();
    sv::startup::DecPublic();
    rt::sys::set(rt::sys::Setting::Deleted, Value(true));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    rt::sys::set(rt::sys::Setting::DateFormat, Value("dd.mm.yyyy"));
    rt::sys::set(rt::sys::Setting::Century, Value(true));
    sv::startup::DATEI("1111111");
    rt::db::areas().select(1);
  }

  fs::path data() const { return dir / "daten"; }
  rt::db::WorkArea& area(int n) { return rt::db::areas().area(n); }

  // Appends a row to the table of a work area and answers its record number.
  std::uint32_t add(int n, const Row& row) {
    rt::db::WorkArea& wa = area(n);
    EXPECT_TRUE(wa.append());
    for (const auto& [name, v] : row) {
      const int pos = wa.fieldPos(name);
      EXPECT_GT(pos, 0) << name;
      if (pos > 0) wa.fieldPut(pos, v);
    }
    wa.commit();
    wa.unlock();
    return wa.recNo();
  }

  Value get(int n, const char* field) {
    rt::db::WorkArea& wa = area(n);
    return wa.fieldGet(wa.fieldPos(field));
  }
  double num(int n, const char* field) { return get(n, field).num(); }
};

}  // namespace svtest
