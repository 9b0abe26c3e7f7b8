#include "rt/sys/builtins.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "rt/sys/clock.h"
#include "rt/sys/files.h"
#include "rt/value/error.h"
#include "sandbox.h"

using rt::Value;
using namespace rt::sys;

namespace {

class Builtins : public Sandbox {
 protected:
  static Value call(std::string_view name, rt::Args args) {
    for (const rt::Builtin& b : sysBuiltins())
      if (rt::namesEqual(b.name, name)) return b.fn(args);
    ADD_FAILURE() << "no built-in " << name;
    return {};
  }
};

TEST_F(Builtins, ProgramTextsReachTheFileFunctionsWithTheRuntimesResults) {
  EXPECT_EQ(call("MEMOREAD", {Value("f1_ak.dbf")}).text(), rt::Text(""));
  EXPECT_TRUE(call("memowrit", {Value("F1_AK.dbf"), Value("Hinweise für Artikel")}).logical());
  EXPECT_EQ(call("MemoRead", {Value("f1_ak.DBF")}).text(), rt::Text("Hinweise für Artikel"));
  EXPECT_TRUE(call("File", {Value("F1_AK.DBF")}).logical());
  EXPECT_TRUE(call("FExists", {Value("f1_*.dbf")}).logical());
  EXPECT_FALSE(call("memowrit", {Value("nirgends\\x.txt"), Value("x")}).logical());
  EXPECT_THROW(call("MemoRead", {Value("..\\x.txt")}), rt::Error);
  EXPECT_THROW(call("MemoWrit", {Value("..\\x.txt"), Value("x")}), rt::Error);
  EXPECT_THROW(call("File", {Value(1)}), rt::Error);
}

// A file another open holds (shared or exclusive, as a table in use or an in-use marker) is not
// replaced under it; once let go, it is.
TEST_F(Builtins, MemoWritLeavesAFileInUseAlone) {
  ASSERT_TRUE(call("MemoWrit", {Value("r_004711.dbf"), Value("marker")}).logical());
  for (short type : {F_RDLCK, F_WRLCK}) {
    const int fd = ::open((start / "r_004711.dbf").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = static_cast<off_t>(kShareByte);
    l.l_len = 1;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &l), 0);
    EXPECT_FALSE(call("MemoWrit", {Value("r_004711.dbf"), Value("x")}).logical()) << type;
    EXPECT_EQ(call("MemoRead", {Value("r_004711.dbf")}).text(), rt::Text("marker")) << type;
    ::close(fd);
  }
  EXPECT_TRUE(call("MemoWrit", {Value("r_004711.dbf"), Value("x")}).logical());
  EXPECT_EQ(call("MemoRead", {Value("r_004711.dbf")}).text(), rt::Text("x"));
}

// Nothing a program text writes is ever started as a program: a file that can be started (any
// execute bit: a shell runs a text without "#!" as well) is refused with a word, by MemoWrit and by
// the printer file alike, and stays as it was; so are the running program however it is named and
// what its start loads from its own directory. A table that carries an execute bit (copied from a
// stick) is written and keeps none; so is a plain text.
TEST_F(Builtins, WhatCouldBeStartedAsAProgramIsNeverWritten) {
  const auto executable = [&](const char* name, const std::string& content) {
    touch(start / name, content);
    fs::permissions(start / name, fs::perms::owner_exec, fs::perm_options::add);
    return start / name;
  };
  const fs::path self = fs::canonical("/proc/self/exe");
  executable("werkzeug.sh", "#!/bin/sh\necho alt\n");
  executable("sicherung.sh", "echo alt\n");
  executable("daten.txt", "Kunde");
  fs::copy_file("/bin/true", start / "wahr");
  const struct {
    const char* name;
    fs::path file;
  } programs[] = {{"werkzeug.sh", start / "werkzeug.sh"},
                  {"sicherung.sh", start / "sicherung.sh"},
                  {"daten.txt", start / "daten.txt"},
                  {"wahr", start / "wahr"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    const std::uintmax_t size = fs::file_size(p.file);
    try {
      call("MemoWrit", {Value(p.name), Value("#!/bin/sh\necho neu\n")});
      ADD_FAILURE() << "written";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.code(), rt::ErrorCode::Argument);
      EXPECT_TRUE(e.description().starts_with(kProgramFileRefusal)) << e.description();
    }
    EXPECT_THROW(rt::sys::set(Setting::PrintFile, Value(p.name)), rt::Error);
    EXPECT_EQ(fs::file_size(p.file), size);
    EXPECT_NE(fs::status(p.file).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  EXPECT_EQ(call("MemoRead", {Value("werkzeug.sh")}).text(), rt::Text("#!/bin/sh\necho alt\n"));
  EXPECT_EQ(call("MemoRead", {Value("sicherung.sh")}).text(), rt::Text("echo alt\n"));
  // Judged without a write, so that a fault here cannot damage this test's own program.
  fs::create_symlink(self, start / "selbst");
  EXPECT_TRUE(isProgramFile(start / "selbst"));
  EXPECT_TRUE(isProgramFile(self.parent_path() / "qt.conf"));
  EXPECT_TRUE(isProgramFile(self.parent_path() / "libneu.so.6"));

  const auto noExecuteBit = [&](const char* name) {
    return (fs::status(start / name).permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                                       fs::perms::others_exec)) == fs::perms::none;
  };
  for (const char* table : {"kunden.dbf", "KUNDEN.DBT", "kunden.ntx", "s_.toz", "s_best.bup"}) {
    SCOPED_TRACE(table);
    executable(table, "\x03|Kunde");
    EXPECT_FALSE(isProgramFile(start / table));
    EXPECT_TRUE(call("MemoWrit", {Value(table), Value("echo neu\n")}).logical());
    EXPECT_TRUE(noExecuteBit(table));
  }
  // A table's name does not make a program one.
  executable("liste.dbf", "#!/bin/sh\necho alt\n");
  EXPECT_TRUE(isProgramFile(start / "liste.dbf"));
  touch(start / "notiz.txt", "alt");
  EXPECT_TRUE(call("MemoWrit", {Value("notiz.txt"), Value("echo neu\n")}).logical());
  EXPECT_EQ(call("MemoRead", {Value("notiz.txt")}).text(), rt::Text("echo neu\n"));
  // The printer file keeps no execute bit either.
  executable("druck.bup", "alt");
  rt::sys::set(Setting::PrintFile, Value("druck.bup"));
  EXPECT_TRUE(noExecuteBit("druck.bup"));
  rt::sys::set(Setting::PrintFile, Value(""));
}

TEST_F(Builtins, SleepWaitsOnTheInstalledClock) {
  auto fake = std::make_shared<FakeClock>();
  ScopedClock scope(fake);
  call("Sleep", {Value(250)});
  EXPECT_EQ(fake->slept(), std::chrono::milliseconds(2500));
  EXPECT_EQ(call("ThreadID", {}).num(), threadId());
  EXPECT_EQ(call("Set", {Value(29)}).logical(), false);
}

}  // namespace

namespace {

TEST_F(Builtins, NationalMessagesNameTheDialogFonts) {
  EXPECT_EQ(call("NationMsg", {Value(110)}).text(), rt::Text("8.Arial"));
  EXPECT_EQ(call("NATIONMSG", {Value(111)}).text(), rt::Text("10.Arial"));
  EXPECT_EQ(call("NationMsg", {Value(1)}).text(), rt::Text(""));
}

}  // namespace
