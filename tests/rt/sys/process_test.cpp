#include "rt/sys/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "rt/value/error.h"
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

// What would run a letter as commands is known by the executable, not only by the name given.
TEST_F(Programs, InterpretersAreKnownByTheExecutableTheyStart) {
  const auto perl = findProgram("perl");
  if (!perl) GTEST_SKIP() << "no perl installed";
  fs::create_symlink(*perl, root / "writer");                     // a link with an innocent name
  fs::copy_file(*perl, root / "texter");                          // a renamed copy
  ::chmod((root / "texter").c_str(), 0755);
  touch(root / "stand-in", "#!/bin/sh\necho \"$1\"\n");          // a script of its own
  ::chmod((root / "stand-in").c_str(), 0755);
  const fs::path ls = findProgram("ls").value_or("/bin/ls");
  struct Case {
    std::string program;
    bool interpreter;
  };
  const Case cases[] = {
      {"sh", true},        {"/bin/bash", true},        {"perl", true},
      {perl->string(), true}, {"python3", true},        {(root / "writer").string(), true},
      {(root / "texter").string(), true},  {"env", true}, {"/usr/bin/env", true},
      {(root / "stand-in").string(), false}, {ls.string(), false}, {"kein-solches-programm", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isInterpreter(c.program), c.interpreter) << c.program;
}

// The interpreters a distribution installs under versioned names ("perl5.36-x86_64-linux-gnu", a
// whole perl of its own; "python3.11", "tclsh8.6"), by name, by path and as a renamed copy.
TEST_F(Programs, VersionedInterpretersAreKnownByNameAndByTheirFile) {
  const std::regex versioned("(perl|python|pypy|ruby|lua|tclsh|wish|php|node|guile|gawk)[0-9][^/]*");
  std::vector<fs::path> found;
  std::error_code ec;
  for (const char* dir : {"/usr/bin", "/usr/local/bin"})
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (std::regex_match(name, versioned) && !name.ends_with("-config") && !fs::is_symlink(it->path()) &&
          ::access(it->path().c_str(), X_OK) == 0)
        found.push_back(it->path());
    }
  if (found.empty()) GTEST_SKIP() << "no interpreter under a versioned name installed";
  int n = 0;
  for (const fs::path& f : found) {
    const fs::path copy = root / ("schreiber" + std::to_string(++n));
    fs::copy_file(f, copy);
    ::chmod(copy.c_str(), 0755);
    for (const std::string& program : {f.filename().string(), f.string(), copy.string()})
      EXPECT_TRUE(isInterpreter(program)) << program;
  }
}

// The choice of a program is kept where the path rules keep program texts out, per installation.
TEST_F(Programs, AChosenProgramIsKeptOutsideTheReachOfProgramTexts) {
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = before ? before : "";
  const auto restore = [&] {
    if (before) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  };
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  EXPECT_EQ(chosenProgram("textprog"), std::nullopt);
  setChosenProgram("textprog", "/opt/schreiber");
  setChosenProgram("other", "x");
  setChosenProgram("textprog", "/opt/texter");
  EXPECT_EQ(chosenProgram("textprog"), "/opt/texter");
  EXPECT_EQ(chosenProgram("other"), "x");
  // Another installation has choices of its own.
  fs::create_directories(root / "zweite");
  setStartDirectory(root / "zweite");
  EXPECT_EQ(chosenProgram("textprog"), std::nullopt);
  setStartDirectory(start);
  EXPECT_EQ(chosenProgram("textprog"), "/opt/texter");
  // A home inside the installation would let a program text write the choice: not used.
  ::setenv("XDG_CONFIG_HOME", (start / "conf").c_str(), 1);
  EXPECT_THROW(setChosenProgram("textprog", "/opt/texter"), rt::Error);
  fs::create_directories(start / "conf" / "sorvanta");
  fs::copy(root / "config" / "sorvanta", start / "conf" / "sorvanta", fs::copy_options::recursive);
  EXPECT_EQ(chosenProgram("textprog"), std::nullopt);
  restore();
}

}  // namespace
