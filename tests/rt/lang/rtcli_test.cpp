// rtcli eval as a whole process: output lines, stderr and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// These tests start the rtcli binary as a child process and compare its output text, error text
// and exit status. Each call of rtcli() builds the argument list, forks, empties both pipes
// through drain() until the child has closed them, and then waits for the exit status. Variables
// and errors therefore belong to one call, and a new call starts a fresh process.
struct Result {
  int status = -1;
  std::string out, err;
};

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
  close(fd);
  return s;
}

Result rtcli(std::vector<std::string> args) {
  args.insert(args.begin(), RTCLI_PATH);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must give up its write ends: read() reports end of file once no process holds one,
  // so drain() would otherwise block after the child has exited.
  close(out[1]), close(err[1]);
  Result r;
  r.out = drain(out[0]);  // small outputs: the pipes never fill
  r.err = drain(err[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal yields -1, and one whose execv failed yields 127.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(Rtcli, EvalPrintsEachResultOnItsOwnLine) {
  Result r = rtcli({"eval", "Str(1234.5,8,2)", "Upper(\"müller\")", "{1,\"a\"}", "CToD('1.2.03')", "1 = 1", "NIL",
                    "2 * 3.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " 1234.50\nMÜLLER\n{1, a}\n01.02.2003\n.T.\nNIL\n7.0\n");
}

TEST(Rtcli, VariablesLiveFromTextToText) {
  Result r = rtcli({"eval", "nX := 20", "nX + 1", "Type('nX')", "aS := {1}, AAdd(aS, aS), aS"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "20\n21\nN\n{1, {...}}\n");
}

TEST(Rtcli, FirstErrorGoesToStderrAndEndsWithStatus1) {
  Result r = rtcli({"eval", "1", "Gibtsnicht()", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1\n");
  EXPECT_NE(r.err.find("Gibtsnicht"), std::string::npos) << r.err;

  r = rtcli({"eval", "(1 +"});
  EXPECT_EQ(r.status, 1);
  // The text has four characters, so column 5 is the place just past its end, where the operand is
  // missing.
  EXPECT_NE(r.err.find("column 5"), std::string::npos) << r.err;
}

TEST(Rtcli, SessionOptions) {
  Result r = rtcli({"eval", "--data", "/nonexistent-dir-of-rtcli-test", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Data directory"), std::string::npos) << r.err;

  r = rtcli({"eval", "--edition", "fentix.exe", "Set('century')"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ".T.\n");

  r = rtcli({"eval"});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
