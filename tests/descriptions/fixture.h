#pragma once
// A fresh data directory per test, made the default directory, with the program's engines and
// settings; helpers to write source lines and to look at what the directory holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "descriptions/sourceformat.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "startup/startup.h"

namespace sv::descriptions::test {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

// Code page 850 bytes of a UTF-8 literal.
inline std::string cp(const char* utf8) { return Text::fromUtf8(utf8).bytes(); }

class SourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/svdescXXXXXX";
    dir = ::mkdtemp(tmpl);
    rt::db::areas().closeAll();
    rt::db::resetEngines();
    rt::sys::resetSettings();
    rt::sys::clearDataDirectories();
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir + "/")));
    rt::sys::set(rt::sys::Setting::Deleted, Value(true));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    rt::lang::registerBuiltins();
    rt::db::installLanguage();
    sv::startup::setUpEngines();
  }
  void TearDown() override {
    rt::db::areas().closeAll();
    rt::sys::resetSettings();
    fs::remove_all(dir);
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void write(const std::string& name, const std::string& data) const {
    std::ofstream f(path(name), std::ios::binary | std::ios::trunc);
    f << data;
  }
  // Every file of the directory with its bytes.
  // The directory's files, but for the save unit's journal while it is empty (a process keeps one
  // between its saves); one that holds a save shows.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> s;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() == ".svjrn" && fs::file_size(e.path()) == 0) continue;
      s[e.path().filename().string()] = read(e.path().filename().string());
    }
    return s;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : snapshot()) out.push_back(name);
    return out;
  }

  // One line of a source in the built-in layout: the columns given (by name), the others blank;
  // numbers right-aligned, everything else left-aligned at its width. No line end.
  static std::string line(Half h, const std::map<std::string, std::string>& cols) {
    const rt::db::Layout l = builtinLayout(h);
    std::string out;
    for (const auto& f : l.fields()) {
      const auto it = cols.find(f.name);
      std::string v = it == cols.end() ? "" : it->second;
      EXPECT_LE(v.size(), static_cast<std::size_t>(f.len)) << f.name;
      const std::string pad(static_cast<std::size_t>(f.len) - std::min(v.size(), static_cast<std::size_t>(f.len)), ' ');
      out += f.type == 'N' ? pad + v : v + pad;
    }
    return out;
  }
  static std::string screen(const std::string& fname, const std::string& pos, std::map<std::string, std::string> cols = {}) {
    cols["FNAME"] = fname;
    cols["FIELD_POS"] = pos;
    if (!cols.count("TAB_STOP")) cols["TAB_STOP"] = "F";
    return line(Half::Screens, cols);
  }
  static std::string sheet(const std::string& fname, std::map<std::string, std::string> cols = {}) {
    cols["FNAME"] = fname;
    return line(Half::Sheets, cols);
  }
  static std::string lines(const std::vector<std::string>& ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
  }

  // The records of a table as stored, each without its deletion flag.
  std::vector<std::string> records(const std::string& file) const {
    auto t = rt::db::DbfTable::open(path(file), rt::db::OpenMode::ReadOnly);
    std::vector<std::string> out;
    std::string rec;
    for (std::uint32_t n = 1; n <= t->count() && t->read(n, rec); ++n) out.push_back(rec.substr(1));
    return out;
  }
  // Writes a table of the given layout with the given record bytes (without deletion flag).
  void table(const std::string& file, const rt::db::Layout& l, const std::vector<std::string>& recs,
             const std::vector<bool>& deleted = {}) const {
    rt::db::DbfTable::create(path(file), l);
    auto t = rt::db::DbfTable::open(path(file), rt::db::OpenMode::Exclusive);
    for (std::size_t i = 0; i < recs.size(); ++i) {
      std::string r = (i < deleted.size() && deleted[i] ? "*" : " ") + recs[i];
      r.resize(static_cast<std::size_t>(l.recordLength()), ' ');
      t->append(r);
    }
    t->commit();
  }
  void directory(const std::string& file, const std::vector<std::string>& names) const {
    std::vector<std::string> recs;
    for (const auto& n : names) recs.push_back(n + std::string(8 - n.size(), ' '));
    table(file, rt::db::Layout({{"NAME", 'C', 8, 0}, {"BESCHREIB", 'C', 50, 0}}), recs);
  }

  std::string dir;
};

// The other workstation: a child process holding a file open (shared, as a work area would)
// until it is destroyed.
class Holder {
 public:
  explicit Holder(const std::string& file) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char ok = 'N';
      try {
        auto t = rt::db::DbfTable::open(file, rt::db::OpenMode::Shared);
        ok = 'K';
        if (::write(up[1], &ok, 1) != 1) ::_exit(1);
        char c;
        while (::read(down[0], &c, 1) > 0) {
        }
      } catch (...) {
        if (::write(up[1], &ok, 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    down_ = down[1];
    char c = 0;
    if (::read(up[0], &c, 1) != 1 || c != 'K') throw std::runtime_error("holder could not open " + file);
    ::close(up[0]);
  }
  ~Holder() {
    ::close(down_);
    int status;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int down_ = -1;
};

}  // namespace sv::descriptions::test
