#include "rt/sys/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

// A copy stays what it was however its notes are changed and bytes are added: judged by its code,
// its libraries and its symbols, not by nearness of bytes.
TEST_F(Programs, ChangedCopiesAreKnownByWhatTheyAre) {
  const auto changedCopy = [&](const fs::path& from, const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::string note("\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0", 16);
    if (const auto at = bytes.find(note); at != std::string::npos)
      for (std::size_t i = at + note.size(); i < at + note.size() + 20 && i < bytes.size(); ++i) bytes[i] ^= 0x5a;
    bytes.append(5000, '\0');
    const fs::path to = root / name;
    std::ofstream(to, std::ios::binary) << bytes;
    ::chmod(to.c_str(), 0755);
    return to.string();
  };
  struct Case {
    const char* program;
    bool interpreter;
  };
  const Case cases[] = {{"perl", true}, {"dash", true}, {"bash", true}, {"make", true}, {"gawk", true},
                        {"ls", false},  {"ed", false},  {"cat", false}};
  int tried = 0;
  for (const Case& c : cases) {
    const auto real = findProgram(c.program);
    if (!real) continue;
    ++tried;
    EXPECT_EQ(isInterpreter(changedCopy(*real, std::string("kopie-") + c.program)), c.interpreter) << c.program;
  }
  if (!tried) GTEST_SKIP() << "none of the programs installed";
}

// A program, or a script's interpreter, that program texts could write over is not started.
TEST_F(Programs, ProgramsWithinReachOfProgramTextsAreNotStarted) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  fs::create_directories(root / "tmp");
  ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  const auto script = [&](const fs::path& p, const std::string& interpreter) {
    touch(p, "#!" + interpreter + "\necho \"$1\"\n");
    ::chmod(p.c_str(), 0755);
    return p.string();
  };
  fs::create_directories(start / "daten");
  rt::sys::registerDataDirectory(rt::Text::fromUtf8((start / "daten").string() + "/"));
  fs::create_directories(root / "data2");
  rt::sys::registerDataDirectory(rt::Text::fromUtf8((root / "data2").string() + "/"));
  const std::string shell = findProgram("sh").value_or("/bin/sh").string();
  fs::copy_file(shell, start / "mysh");
  ::chmod((start / "mysh").c_str(), 0755);
  fs::create_symlink(script(start / "inner.sh", "/bin/sh"), root / "link-inside");
  struct Case {
    std::string program;
    ProgramJudgement judged;
  };
  const Case cases[] = {
      {script(root / "bin" / "stand-in", "/bin/sh"), ProgramJudgement::Usable},
      {script(start / "brief.sh", "/bin/sh"), ProgramJudgement::WithinReach},
      {"brief.sh", ProgramJudgement::Missing},  // a bare name is looked up on the search path only
      {"./brief.sh", ProgramJudgement::WithinReach},
      {script(start / "daten" / "brief.sh", "/bin/sh"), ProgramJudgement::WithinReach},
      {script(root / "data2" / "brief.sh", "/bin/sh"), ProgramJudgement::WithinReach},
      {script(root / "tmp" / "brief.sh", "/bin/sh"), ProgramJudgement::WithinReach},
      {(root / "link-inside").string(), ProgramJudgement::WithinReach},
      {script(root / "bin" / "via-inside", (start / "mysh").string()), ProgramJudgement::WithinReach},
      {script(root / "bin" / "via-script", (root / "bin" / "stand-in").string()), ProgramJudgement::RunsFiles},
      {script(root / "bin" / "via-env", "/usr/bin/env sh"), ProgramJudgement::Usable},
      // The line's own words: a file within reach handed to the interpreter, a launcher, env's options.
      {script(root / "bin" / "sh-file", "/bin/sh " + (start / "daten" / "brief.sh").string()), ProgramJudgement::WithinReach},
      {script(root / "bin" / "via-nice", "/usr/bin/nice sh"), ProgramJudgement::RunsFiles},
      {script(root / "bin" / "via-env-u", "/usr/bin/env -u ls sh"), ProgramJudgement::RunsFiles},
      {script(root / "bin" / "via-env-s", "/usr/bin/env -S sh -e"), ProgramJudgement::RunsFiles},
      {"perl", ProgramJudgement::RunsFiles},
      {"kein-solches-programm", ProgramJudgement::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(judgeProgram(c.program), c.judged) << c.program;
  if (before) ::setenv("TMPDIR", saved.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

// Desks that share one configuration each start their text program in a directory of their own,
// held while the program runs; only the empty ones nobody holds go.
TEST_F(Programs, StartDirectoriesOfOtherRunningProgramsStay) {
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = before ? before : "";
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  const auto first = chosenProgramDirectory();
  ASSERT_TRUE(first);
  const fs::path base = first->parent_path();
  // Another desk's (or its program's), held; one whose holder ended; one with the ended
  // program's files; one of an older version without a lock.
  const auto made = [&](const std::string& name, bool held, bool withFile) {
    fs::create_directories(base / name);
    if (withFile) touch(base / name / "dokument.txt");
    const int fd = ::open((base / (name + ".held")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct flock l {};
    l.l_type = F_WRLCK;
    if (held) {
      EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &l), 0);
    }
    return fd;
  };
  const int living = made("other-1-abcdef", true, false);
  ::close(made("other-2-abcdef", false, false));
  ::close(made("other-3-abcdef", false, true));
  fs::create_directories(base / "QwErTy");
  ASSERT_TRUE(chosenProgramDirectory());
  EXPECT_TRUE(fs::is_directory(*first));  // made here, not started yet
  EXPECT_TRUE(fs::is_directory(base / "other-1-abcdef"));
  EXPECT_FALSE(fs::exists(base / "other-2-abcdef"));
  EXPECT_FALSE(fs::exists(base / "other-2-abcdef.held"));
  EXPECT_TRUE(fs::exists(base / "other-3-abcdef" / "dokument.txt"));
  EXPECT_TRUE(fs::is_directory(base / "QwErTy"));
  // A program started there holds it while it runs; once it has ended, the directory goes.
  const auto running = chosenProgramDirectory();
  ASSERT_TRUE(running && runProgram("sleep", {"3"}, false, *running).started);
  ASSERT_TRUE(runProgram("true", {}, true, *first).started);
  ASSERT_TRUE(chosenProgramDirectory());
  EXPECT_TRUE(fs::is_directory(*running));
  EXPECT_FALSE(fs::exists(*first));
  ::close(living);
  if (before) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
