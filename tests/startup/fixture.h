#pragma once
// A fresh installation made by sorvanta-setup's code in a temporary start directory, the runtime
// reset around it, and stand-ins for what a test plays the user or the case window in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <deque>
#include <ostream>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/paths.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/sys/textdevice.h"
#include "rt/value/functions.h"
#include "rt/value/settings.h"
#include "printing/lineprint.h"
#include "startup/installation.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace svtest {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

// What the case window saw when MAIN handed over to it.
struct WorkAreaRow {
  int area;
  std::string alias;
  std::vector<std::string> orders;  // index file base names, in order
  bool exclusive;
  bool operator==(const WorkAreaRow&) const = default;
};
inline void PrintTo(const WorkAreaRow& r, std::ostream* os) {
  *os << "{" << r.area << " " << r.alias << " [";
  for (const auto& o : r.orders) *os << o << " ";
  *os << "] " << (r.exclusive ? "excl" : "shared") << "}";
}

inline std::string baseOf(const std::string& path) { return rt::db::baseName(path); }

inline std::vector<WorkAreaRow> workAreaTable() {
  std::vector<WorkAreaRow> rows;
  for (int n = 1; n <= 30; ++n) {
    rt::db::WorkArea* a = rt::db::areas().find(n);
    if (!a || !a->used()) continue;
    std::string alias = a->alias();
    for (auto& c : alias) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    WorkAreaRow r{n, alias, {}, !a->table().shared()};
    for (int o = 1; o <= a->ordCount(); ++o) r.orders.push_back(baseOf(a->order(o).ntx->path()));
    rows.push_back(r);
  }
  return rows;
}

class StartupFixture : public ::testing::Test {
 protected:
  fs::path dir;
  std::deque<int> answers;  // scripted answers of confirmation boxes
  std::vector<std::string> asked;
  std::vector<std::vector<Value>> askedWith;  // every argument of each confirmation box
  std::function<void()> probe;  // runs as the case window
  Value probeTitle;
  int probeSelected = 0;
  std::vector<WorkAreaRow> probeAreas;

  void SetUp() override {
    static int counter = 0;
    dir = fs::temp_directory_path() /
          ("sv_startup_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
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
    rt::db::installLanguage();
    rt::lang::registerBuiltins();
    sv::startup::registerFunctions();
    sv::printing::registerLinePrinting();
    sv::startup::resetStartupState();
    rt::sys::resetTextDevice();
    registerStandIns();
    auto r = sv::startup::createInstallation(dir);
    ASSERT_TRUE(r.ok) << r.message;
  }

  void TearDown() override {
    rt::db::areas().closeAll();
    rt::sys::setEditionName(std::nullopt);
    rt::sys::set(rt::sys::Setting::Default, Value(""));
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The user's answers and the case window.
  void registerStandIns() {
    using rt::lang::registerFunction;
    // Satzsp comes with the message window; until then a plain lock stands in.
    if (!rt::lang::functionExists("Satzsp")) {
      registerFunction("Satzsp", [](rt::Args&) {
        if (!rt::db::areas().current().rlock()) throw rt::Error(rt::ErrorCode::Lock, "record locked");
        return Value(true);
      });
    }
    registerFunction("ConfirmBox", [this](rt::Args& a) {
      asked.push_back(a[2].text().toUtf8() + "|" + a[1].text().toUtf8());
      askedWith.push_back(a.values());
      if (answers.empty()) throw rt::Error(rt::ErrorCode::Program, "unexpected confirmation box");
      int n = answers.front();
      answers.pop_front();
      return Value(n);
    });
    registerFunction("bestp", [this](rt::Args& a) {
      probeTitle = a[0];
      probeSelected = rt::db::areas().selected();
      probeAreas = workAreaTable();
      if (probe) probe();
      return Value();
    });
  }

  // Writes fields of the single settings record of dir/sub (exclusive, as an editor would).
  void setSettings(const std::string& sub, const std::map<std::string, Value>& fields) {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (dir / sub / "mwstdat.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    for (const auto& [name, v] : fields) w.fieldPut(w.fieldPos(name), v);
    w.commit();
    w.close();
  }
  void setDataSettings(const std::map<std::string, Value>& f) { setSettings("daten", f); }

  // Replaces dir/sub's settings by a table with the required fields only, holding values.
  void writeMinimalSettings(const std::string& sub, const std::map<std::string, Value>& values) {
    std::vector<rt::db::FieldDesc> fields;
    for (const auto& f : sv::startup::settingsTable().fields)
      if (!f.optional) fields.push_back({f.name, f.type, f.len, f.dec, 0});
    const std::string file = (dir / sub / "mwstdat.dbf").string();
    rt::db::createTable(file, rt::db::Layout(fields));
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", file, {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.append();
    for (const auto& [n, x] : values) w.fieldPut(w.fieldPos(n), x);
    w.close();
  }

  Value pub(const char* name) { return rt::lang::getVariable(name); }
  bool exists(const char* name) { return rt::lang::variableExists(name); }

  // Runs the start sequence; a quit inside ends it as the program would.
  void runMain() {
    try {
      sv::startup::MAIN();
    } catch (const rt::sys::QuitRequest&) {
      rt::sys::runExitProcedures();
      throw;
    }
  }
};

}  // namespace svtest
