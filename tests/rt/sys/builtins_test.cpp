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
