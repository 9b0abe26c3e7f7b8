#include "cases/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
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
int gOwnerFd = -1;
bool gHooked = false;

constexpr std::string_view kPrefix = "sorvanta-";
// Beside the directory, so that it holds only the work files: "<directory>.owner", held locked by
// the process that made the directory for its whole life.
constexpr std::string_view kOwnerSuffix = ".owner";

fs::path ownerFileOf(const fs::path& dir) { return fs::path(dir.string() + std::string(kOwnerSuffix)); }

fs::path tempBase() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : base;
}

// The whole file's write lock on an open-file description: it stays with the process (and its
// children) until the last descriptor of it closes, which the end of the process does, killed or not.
bool lockWhole(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

void removeLocked() {
  if (gPath.empty() || gOwner != ::getpid()) return;
  std::error_code ec;
  fs::remove_all(gPath, ec);
  fs::remove(ownerFileOf(gPath), ec);
  ::close(gOwnerFd);
  gOwnerFd = -1;
  gPath.clear();
}

void removeAtExit() {
  std::lock_guard lock(gMutex);
  removeLocked();
}

fs::path makeLocked() {
  if (!gPath.empty() && gOwner == ::getpid()) return gPath;
  std::string tmpl = (tempBase() / (std::string(kPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data()))
    throw rt::Error(rt::ErrorCode::Create, std::string("cannot make the scratch directory: ") + std::strerror(errno),
                    "scratchDirectory", {}, tmpl);
  gPath = fs::path(tmpl);
  // Open while the directory lives: the lock tells a later start that this process still runs.
  // Made and locked under another name first: a program starting at the same moment must never
  // find the owner file before its lock (it would take the directory for abandoned).
  const std::string making = ownerFileOf(gPath).string() + ".new";
  const int owner = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (owner < 0 || !lockWhole(owner) || ::rename(making.c_str(), ownerFileOf(gPath).c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (owner >= 0) ::unlink(making.c_str());
    if (owner >= 0) ::close(owner);
    std::error_code ec;
    fs::remove_all(gPath, ec);
    gPath.clear();
    throw rt::Error(rt::ErrorCode::Create, "cannot mark the scratch directory as in use: " + why, "scratchDirectory",
                    {}, tmpl);
  }
  gOwner = ::getpid();
  gOwnerFd = owner;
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

void removeAbandonedScratchDirectories() {
  std::error_code ec;
  fs::directory_iterator it(tempBase(), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path dir = it->path();
    const std::string name = dir.filename().string();
    if (!name.starts_with(kPrefix) || name.ends_with(kOwnerSuffix)) continue;
    // Only real directories of this user: a link or another user's directory is not ours to judge.
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    // Without the owner file it is being made right now (or by a program that made none): left.
    const fs::path ownerFile = ownerFileOf(dir);
    const int owner = ::open(ownerFile.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (owner < 0) continue;
    if (lockWhole(owner)) {
      std::error_code gone;
      fs::remove_all(dir, gone);
      fs::remove(ownerFile, gone);
    }
    ::close(owner);
  }
}

void removeScratchDirectory() {
  std::lock_guard lock(gMutex);
  removeLocked();
}

}  // namespace sv::cases
