#include "cases/scratch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "rt/sys/paths.h"
#include "rt/value/error.h"

namespace sv::cases {

namespace fs = std::filesystem;

namespace {

std::mutex gMutex;
fs::path gPath;
pid_t gOwner = 0;
bool gHooked = false;

void removeLocked() {
  if (gPath.empty() || gOwner != ::getpid()) return;
  std::error_code ec;
  fs::remove_all(gPath, ec);
  gPath.clear();
}

void removeAtExit() {
  std::lock_guard lock(gMutex);
  removeLocked();
}

fs::path makeLocked() {
  if (!gPath.empty() && gOwner == ::getpid()) return gPath;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string tmpl = (base / "sorvanta-XXXXXX").string();
  if (!::mkdtemp(tmpl.data()))
    throw rt::Error(rt::ErrorCode::Create, std::string("cannot make the scratch directory: ") + std::strerror(errno),
                    "scratchDirectory", {}, tmpl);
  gPath = fs::path(tmpl);
  gOwner = ::getpid();
  if (!gHooked) {
    // atexit, not the exit procedures: it also runs on exit() from the error dialog, and after the
    // exit procedures have closed the work areas that may hold files in here.
    std::atexit(removeAtExit);
    gHooked = true;
  }
  return gPath;
}

}  // namespace

fs::path scratchPath() {
  std::lock_guard lock(gMutex);
  return makeLocked();
}

rt::Text scratchDirectory() {
  const rt::Text dir = rt::Text::fromUtf8(scratchPath().string() + "/");
  // Again on every use: a reset of the data directories must not lock the program out of it.
  rt::sys::registerDataDirectory(dir);
  return dir;
}

void removeScratchDirectory() {
  std::lock_guard lock(gMutex);
  removeLocked();
}

}  // namespace sv::cases
