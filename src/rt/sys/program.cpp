#include "rt/sys/program.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "rt/sys/clock.h"
#include "rt/sys/paths.h"

namespace rt::sys {
namespace {
std::mutex gMutex;
std::string gInvoked;  // argv[0] as given
std::optional<Text> gOverride;

std::string ownExecutable() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

void startProgram(int argc, char** argv) {
  // A write past the file-size limit fails (EFBIG) and goes the way of a full disk: the error
  // names the file and the window stays, instead of the signal ending the program unasked.
  ::signal(SIGXFSZ, SIG_IGN);
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  if (!ec) setStartDirectory(cwd);
  threadId();
  std::lock_guard lock(gMutex);
  gInvoked = argc > 0 && argv && argv[0] ? argv[0] : "";
}

Text editionNameOf(std::string_view invoked) {
  std::size_t slash = invoked.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? invoked : invoked.substr(slash + 1);
  std::string name(base);
  if (name.find('.') == std::string::npos) name += ".EXE";
  return Text::fromUtf8(name).upper();
}

Text editionName() {
  std::lock_guard lock(gMutex);
  if (gOverride) return *gOverride;
  return editionNameOf(gInvoked.empty() ? ownExecutable() : gInvoked);
}

void setEditionName(std::optional<Text> name) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(name);
}

namespace {
std::mutex gExitMutex;
std::vector<std::function<void()>> gExitProcedures;
}  // namespace

void quit(int code) { throw QuitRequest{code}; }

void addExitProcedure(std::function<void()> procedure) {
  std::lock_guard lock(gExitMutex);
  gExitProcedures.push_back(std::move(procedure));
}

void runExitProcedures(const std::function<void(const Error&)>& onError) {
  std::vector<std::function<void()>> procs;
  {
    std::lock_guard lock(gExitMutex);
    procs.swap(gExitProcedures);
  }
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
    // The remaining procedures still run: each one closes something of its own.
    try {
      (*it)();
    } catch (const Error& e) {
      if (onError) onError(e);
    } catch (const std::exception& x) {
      if (onError) onError(Error(ErrorCode::Generic, x.what()));
    } catch (...) {
    }
  }
}

}  // namespace rt::sys
