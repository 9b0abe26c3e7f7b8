#include "rt/sys/process.h"

#include <gtest/gtest.h>

#include "sandbox.h"

using namespace rt::sys;

namespace {

class Programs : public Sandbox {};

TEST_F(Programs, ArgumentsArePassedAsTheyAreWithoutAShell) {
  // Every one of these would do something else if a shell saw it.
  const std::string names[] = {"a b.txt", "$(echo x).txt", "c;touch d.txt", "`e`.txt", "f'\"g.txt"};
  std::vector<std::string> args(std::begin(names), std::end(names));
  ProgramResult r = runProgram("touch", args, true);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  for (const std::string& n : names) EXPECT_TRUE(fs::exists(start / n)) << n;  // in the start directory
  EXPECT_FALSE(fs::exists(start / "d.txt"));
  EXPECT_FALSE(fs::exists(start / "x.txt"));
}

TEST_F(Programs, ExitCodeAndStartFailure) {
  EXPECT_EQ(runProgram("false", {}, true).exitCode, 1);
  EXPECT_EQ(runProgram("/bin/sh", {"-c", "exit 7"}, true).exitCode, 7);
  ProgramResult missing = runProgram("/nonexistent/wordpad", {}, true);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, ENOENT);
}

TEST_F(Programs, CodePageTextsAreConvertedAtTheBoundary) {
  ProgramResult r = runProgramText(rt::Text("touch"), {rt::Text("Bestätigung €.txt")}, true);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(fs::exists(start / "Bestätigung €.txt"));
}

}  // namespace
