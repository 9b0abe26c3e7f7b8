#pragma once
// A new installation made by sorvanta-setup's code, started as the program starts it (data set 1,
// configuration, the standard work areas shared), with rows added by each test. Offscreen, with
// scripted boxes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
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
  // What sorvanta-setup adds to the new installation's data directory (nothing by default).
  std::function<void(const fs::path&)> fill;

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
    auto made = sv::startup::createInstallation(dir, fill);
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

// The other workstation: a child process that holds a table open (shared), and with lockFirst its
// first record locked, until told to let go.
class Holder {
 public:
  explicit Holder(const std::string& table, bool lockFirst = false) {
    if (::pipe(down_) != 0 || ::pipe(up_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      // The parent's open files are not this workstation's: let go of the inherited copies.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != down_[0] && fd != up_[1]) ::close(fd);
      char c = 'N';
      try {
        rt::db::areas().select(200);
        if (rt::db::useArea(false, "", table, "other", true)) {
          rt::db::WorkArea& other = rt::db::areas().area(200);
          other.goTop();
          if (!lockFirst || other.rlock()) c = 'K';
        }
        (void)!::write(up_[1], &c, 1);
        (void)!::read(down_[0], &c, 1);
        rt::db::areas().area(200).close();
        c = 'C';
      } catch (...) {
      }
      (void)!::write(up_[1], &c, 1);
      (void)!::read(down_[0], &c, 1);
      ::_exit(0);
    }
    char c = 0;
    if (::read(up_[0], &c, 1) != 1 || c != 'K') throw std::runtime_error("holder could not open " + table);
  }
  void letGo() {
    char c = 'g';
    (void)!::write(down_[1], &c, 1);
    (void)!::read(up_[0], &c, 1);
  }
  ~Holder() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int down_[2]{}, up_[2]{};
};

}  // namespace svtest
