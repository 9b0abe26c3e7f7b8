#pragma once
// Starts a program binary as a user would, in its start directory with a play script, offscreen
// (or on an X display that is not there), and collects what it said.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace launch {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  bool exited = false;
  int code = -1;     // exit code, or the signal number when it did not exit
  std::string out, err;
};

inline Outcome start(const char* binary, const std::filesystem::path& dir, const std::string& script,
                     bool display = true) {
  const std::filesystem::path scriptFile = dir / "play.txt";
  std::ofstream(scriptFile) << script;
  const std::filesystem::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    ::setenv("QT_QPA_PLATFORM", display ? "offscreen" : "xcb", 1);
    if (!display) {
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
    }
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(121);
    ::execl(binary, binary, "--play", scriptFile.c_str(), static_cast<char*>(nullptr));
    ::_exit(122);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

}  // namespace launch
