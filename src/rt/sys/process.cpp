#include "rt/sys/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "rt/sys/paths.h"

extern char** environ;

namespace rt::sys {

namespace {
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, bool wait) {
  ProgramResult r;
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(program);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  std::string dir = startDirectory().string();
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  // The program started gets the file-size signal back as it is by default (this one ignores it).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t dflt;
  sigemptyset(&dflt);
  sigaddset(&dflt, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &dflt);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  bool search = program.find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, program.c_str(), &fa, &attr, argv.data(), environ)
                  : ::posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    r.error = rc;
    return r;
  }
  r.started = true;
  if (wait) {
    r.exitCode = waitFor(pid);
  } else {
    std::thread([pid] { waitFor(pid); }).detach();
  }
  return r;
}

ProgramResult runProgramText(const Text& program, const std::vector<Text>& args, bool wait) {
  std::vector<std::string> a;
  for (const Text& t : args) a.push_back(t.toUtf8());
  return runProgram(program.toUtf8(), a, wait);
}

}  // namespace rt::sys
