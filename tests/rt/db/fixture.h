#pragma once
// A fresh data directory per test, made the default directory; settings back to their start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/db/db.h"
#include "rt/sys/settings.h"

namespace rt::db::test {

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/rtdbXXXXXX";
    dir = ::mkdtemp(tmpl);
    rt::sys::resetSettings();
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir + "/")));
    resetEngines();
  }
  void TearDown() override {
    areas().closeAll();
    rt::sys::resetSettings();
    std::filesystem::remove_all(dir);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string readFile(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void writeFile(const std::string& name, const std::string& data) const {
    std::ofstream f(path(name), std::ios::binary | std::ios::trunc);
    f << data;
  }
  // A table with a name, a number, a date, a logical and a memo.
  static Layout people() {
    return Layout({{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}, {"BETRAG", 'N', 10, 2}, {"DATUM", 'D', 8, 0},
                   {"OK", 'L', 1, 0}, {"NOTIZ", 'M', 10, 0}});
  }
  WorkArea& wa() { return areas().current(); }
  void put(const char* field, const Value& v) { wa().fieldPut(wa().fieldPos(field), v); }
  Value get(const char* field) { return wa().fieldGet(wa().fieldPos(field)); }
  std::string getS(const char* field) { return get(field).text().toUtf8(); }

  std::string dir;
};

}  // namespace rt::db::test
