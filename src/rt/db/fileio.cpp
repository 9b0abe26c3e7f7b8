#include "rt/db/fileio.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csetjmp>
#include <filesystem>
#include <map>
#include <mutex>

#include "rt/sys/files.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {
[[noreturn]] void fail(ErrorCode code, const std::string& what, const std::string& path) {
  throw osError(code, what, errno, {}, path);
}

std::atomic<long> gOperations{0};

// The crash tests name the operation to die at before the program starts, so that the work files
// written before a save (while typing, before its unit) are killed as well as the save itself.
long killAtFromEnvironment() {
  const char* e = std::getenv("SORVANTA_FAIL_AFTER_WRITES");
  const long n = e ? std::atol(e) : 0;
  return n > 0 ? n : 0;
}
std::atomic<long> gKillAt{killAtFromEnvironment()};

// With SORVANTA_COUNT_WRITES=FILE, each file operation appends its number and path to FILE, so a
// kill table learns where the start-up ends and its save begins from one run.
int countFd() {
  static const int fd = [] {
    const char* e = std::getenv("SORVANTA_COUNT_WRITES");
    return e && *e ? ::open(e, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  return fd;
}

void countLine(long n, std::string_view what, std::string_view path = {}) {
  const int fd = countFd();
  if (fd < 0) return;
  std::string line = std::to_string(n);
  line += ' ';
  line += what;
  if (!path.empty()) {
    line += ' ';
    line += path;
  }
  line += '\n';
  if (::write(fd, line.data(), line.size()) < 0) return;  // the count is a test aid, never an error
}

// One file operation done: the crash tests end the process here when asked to.
void operationDone(std::string_view kind, std::string_view path) {
  long n = ++gOperations;
  countLine(n, kind, path);
  long at = gKillAt.load(std::memory_order_relaxed);
  if (at != 0 && n >= at) ::kill(::getpid(), SIGKILL);
}

std::atomic<long> gFullAt{0};

// SORVANTA_FULL_DISK_ONCE_AT=N: the first write at or after the N-th operation counted from the
// program's start that would make a file longer fails as on a full disk, once; so the work files
// written before a save meet a full disk too, and the user's next try finds room again.
long fullOnceFromEnvironment() {
  const char* e = std::getenv("SORVANTA_FULL_DISK_ONCE_AT");
  const long n = e ? std::atol(e) : 0;
  return n > 0 ? n : 0;
}
std::atomic<long> gFullOnceAt{fullOnceFromEnvironment()};

// SORVANTA_FULL_DISK_ROOM=K: the full disk still takes K bytes past a file's end, so a write it
// refuses is left part-way, as a real disk leaves it.
std::atomic<off_t> gFullRoom{[] {
  const char* e = std::getenv("SORVANTA_FULL_DISK_ROOM");
  const long n = e ? std::atol(e) : 0;
  return static_cast<off_t>(n > 0 ? n : 0);
}()};

// The disk tests: from the operation asked for on, a write that would make a file longer fails
// as on a full disk (a write of buf at off first puts down what the disk's room takes).
void refuseGrowth(int fd, off_t end, const std::string& path, off_t off = -1, const void* buf = nullptr) {
  const long at = gFullAt.load(std::memory_order_relaxed), once = gFullOnceAt.load(std::memory_order_relaxed);
  const bool onceNow = once != 0 && gOperations.load() + 1 >= once;
  if (!onceNow && (at == 0 || gOperations.load() + 1 < at)) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && end <= st.st_size) return;
  if (onceNow) gFullOnceAt = 0;
  const off_t room = gFullRoom.load(std::memory_order_relaxed);
  if (buf && room > 0 && off >= 0 && off <= st.st_size) {
    const off_t part = std::min(end, st.st_size + room) - off;
    if (part > 0 && ::pwrite(fd, buf, static_cast<size_t>(part), off) < 0) {
      // The part is a test's picture of a full disk; the refusal below is what counts.
    }
  }
  // Where the disk was full, for the tests that place it operation by operation.
  countLine(gOperations.load() + 1, "fault", path);
  errno = ENOSPC;
  fail(ErrorCode::Write, "write error", path);
}

// SORVANTA_WRITE_ERROR_ONCE_AT=N: the first file operation at or after the N-th counted from the
// program's start (a create, write, truncate, sync, rename or link) fails once as on a disk that
// reports a write error, whether it makes a file longer or not.
std::atomic<long> gErrorOnceAt{[] {
  const char* e = std::getenv("SORVANTA_WRITE_ERROR_ONCE_AT");
  const long n = e ? std::atol(e) : 0;
  return n > 0 ? n : 0;
}()};

void refuseOnce(ErrorCode code, const char* what, const std::string& path) {
  const long at = gErrorOnceAt.load(std::memory_order_relaxed);
  if (at == 0 || gOperations.load() + 1 < at) return;
  gErrorOnceAt = 0;
  countLine(gOperations.load() + 1, "fault", path);
  errno = EIO;
  fail(code, what, path);
}

constexpr std::string_view kTempEnding = ".svtmp";
}  // namespace

void killAtFileOperation(long n) {
  gKillAt = n > 0 ? gOperations.load() + n : 0;
}
void fullDiskAtFileOperation(long n) { gFullAt = n > 0 ? gOperations.load() + n : 0; }
void fullDiskTakes(off_t bytes) { gFullRoom = bytes > 0 ? bytes : 0; }
long fileOperations() { return gOperations.load(); }
void noteFileOperations(std::string_view what) { countLine(gOperations.load(), what); }

File::~File() { close(); }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

bool File::open(const std::string& path, bool writable) {
  close();
  fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  path_ = path;
  return fd_ >= 0;
}

File::Locked File::openLocked(const std::string& path, bool writable, bool exclusive) {
  // What a program text writes is never a program: a program is not opened to be written, and a
  // table that came with an execute bit (copied from a stick) loses it before anything is written.
  if (writable) rt::sys::refuseProgramFile(path, "");
  // A file system that gives no stable file numbers would never match: then the open stands.
  for (int round = 0;; ++round) {
    if (!open(path, writable)) return Locked::Missing;
    if (!tryLock(kShareByte, 1, exclusive)) {
      const int err = errno;
      close();
      errno = err;
      return Locked::Held;
    }
    if (isNamed() || round == 1000) {
      if (writable) rt::sys::dropExecuteBits(fd_);
      return Locked::Yes;
    }
    // Replaced or erased meanwhile: its replacer held it until the new file had the name.
    close();
  }
}

bool File::isNamed() const {
  struct stat held {}, named {};
  if (fd_ < 0) return false;
  if (::fstat(fd_, &held) != 0) return true;
  if (::stat(path_.c_str(), &named) != 0) return errno != ENOENT && errno != ENOTDIR;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void File::create(const std::string& path, bool exclusive) {
  close();
  path_ = path;
  if (!exclusive) rt::sys::refuseProgramFile(path, "");
  refuseOnce(ErrorCode::Create, "cannot create file", path);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0666);
  if (fd_ < 0) fail(ErrorCode::Create, "cannot create file", path);
  operationDone("create", path);
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

size_t File::readAt(off_t off, void* buf, size_t n) const {
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, off + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail(ErrorCode::Read, "read error", path_);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

void File::readExact(off_t off, void* buf, size_t n, const char* what) const {
  if (readAt(off, buf, n) != n) {
    errno = 0;
    fail(ErrorCode::Corruption, std::string("damaged file: ") + what + " lies beyond the end of the file", path_);
  }
}

void File::writeAt(off_t off, const void* buf, size_t n) {
  refuseOnce(ErrorCode::Write, "write error", path_);
  refuseGrowth(fd_, off + static_cast<off_t>(n), path_, off, buf);
  size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, off + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail(ErrorCode::Write, "write error", path_);
    }
    done += static_cast<size_t>(r);
  }
  operationDone("write", path_);
}

off_t File::size() const {
  off_t s = ::lseek(fd_, 0, SEEK_END);
  if (s < 0) fail(ErrorCode::Read, "cannot determine the file size", path_);
  return s;
}

void File::truncate(off_t size) {
  refuseOnce(ErrorCode::Write, "cannot truncate", path_);
  refuseGrowth(fd_, size, path_);
  if (::ftruncate(fd_, size) != 0) fail(ErrorCode::Write, "cannot truncate", path_);
  operationDone("truncate", path_);
}

void File::sync() {
  refuseOnce(ErrorCode::Write, "cannot flush to disk", path_);
  if (::fdatasync(fd_) != 0) fail(ErrorCode::Write, "cannot flush to disk", path_);
  operationDone("sync", path_);
}

bool File::tryLock(off_t start, off_t len, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    // A read-only descriptor cannot hold a write lock; report it as refused, not as a crash.
    if (errno == EBADF) return false;
    fail(ErrorCode::Lock, "lock failed", path_);
  }
  return true;
}

void File::unlock(off_t start, off_t len) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
}

bool File::conflicts(off_t start, off_t len, bool exclusive) const {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool File::onLocalFileSystem() const {
  struct statfs st {};
  if (::fstatfs(fd_, &st) != 0) return false;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53:      // ext2/3/4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x794C7630:  // overlayfs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
      return true;
    default:
      return false;
  }
}

const void* File::mapReadOnly(size_t len) const {
  // The same file (also when it was renamed or replaced meanwhile) under a new open description.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat a {}, b {};
  void* p = MAP_FAILED;
  if (::fstat(fd, &a) == 0 && ::fstat(fd_, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev)
    p = ::mmap(nullptr, len, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return nullptr;
  // No child process carries the mapping on either.
  ::madvise(p, len, MADV_DONTFORK);
  return p;
}

std::string tempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + std::string(kTempEnding);
}

namespace {
std::mutex gStandInsLock;
std::map<std::string, std::string>& standIns() {
  static std::map<std::string, std::string> m;
  return m;
}
std::string normalPath(const std::string& p) { return std::filesystem::path(p).lexically_normal().string(); }
}  // namespace

void copyStandsFor(const std::string& copy, const std::string& table) {
  std::lock_guard g(gStandInsLock);
  if (table.empty()) standIns().erase(normalPath(copy));
  else standIns()[normalPath(copy)] = table;
}

std::string workFileTarget(const std::string& path) {
  {
    std::lock_guard g(gStandInsLock);
    if (!standIns().empty())
      if (auto it = standIns().find(normalPath(path)); it != standIns().end()) return it->second;
  }
  if (path.size() <= kTempEnding.size() || path.compare(path.size() - kTempEnding.size(), kTempEnding.size(), kTempEnding) != 0)
    return path;
  // "<target>.<pid>-<n>" before the ending
  const std::string stem = path.substr(0, path.size() - kTempEnding.size());
  const auto dot = stem.rfind('.');
  const auto dash = stem.rfind('-');
  if (dot == std::string::npos || dot == 0 || dash == std::string::npos || dash < dot + 2 || dash + 1 == stem.size())
    return path;
  auto digits = [&](std::size_t from, std::size_t to) {
    return std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(from), stem.begin() + static_cast<std::ptrdiff_t>(to),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(dot + 1, dash) || !digits(dash + 1, stem.size())) return path;
  return stem.substr(0, dot);
}

bool isEngineTempName(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (name.size() > kTempEnding.size()) {
    std::string_view end = name.substr(name.size() - kTempEnding.size());
    if (std::equal(end.begin(), end.end(), kTempEnding.begin(), [&](char a, char b) { return lower(a) == b; }))
      return true;
  }
  // Earlier versions named them "<file>.tmp<pid>_<n>".
  auto dot = name.rfind(".tmp");
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view rest = name.substr(dot + 4);
  auto us = rest.find('_');
  auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return us != std::string_view::npos && digits(rest.substr(0, us)) && digits(rest.substr(us + 1));
}

void syncDirectory(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void replaceFile(const std::string& tmp, const std::string& path) {
  rt::sys::refuseProgramFile(path, "");
  refuseOnce(ErrorCode::Write, "cannot replace file", path);
  operationDone("rename", tmp);
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail(ErrorCode::Write, "cannot replace file", path);
  operationDone("renamed", path);
  syncDirectory(path);
}

TempFile::TempFile(const std::string& target) : target_(target) {
  // Refused before anything is made beside it.
  rt::sys::refuseProgramFile(target, "");
  // Another workstation may have left one of the same name: never share it.
  for (int attempt = 0;; ++attempt) {
    name_ = tempNameBeside(target);
    try {
      file_.create(name_, true);
      break;
    } catch (const Error&) {
      if (errno != EEXIST || attempt > 100) throw;
    }
  }
  file_.tryLock(kShareByte, 1, true);
}

bool TempFile::holdTarget() {
  if (old_.isOpen()) return true;
  // Taken, or no file of that name (or one this program may not write: its rename fails by itself).
  return old_.openLocked(target_, true, true) != File::Locked::Held;
}

TempFile::~TempFile() {
  if (!published_ && !name_.empty() && file_.isOpen()) {
    file_.close();
    ::unlink(name_.c_str());
  }
}

void TempFile::publish() {
  file_.sync();
  replaceFile(name_, target_);
  file_.renamed(target_);
  published_ = true;
  old_.close();
}

bool TempFile::publishNew() {
  file_.sync();
  refuseOnce(ErrorCode::Create, "cannot create file", target_);
  operationDone("link", name_);
  if (::link(name_.c_str(), target_.c_str()) != 0) {
    if (errno == EEXIST) return false;
    fail(ErrorCode::Create, "cannot create file", target_);
  }
  operationDone("linked", target_);
  ::unlink(name_.c_str());
  file_.renamed(target_);
  published_ = true;
  syncDirectory(target_);
  return true;
}

namespace {
// The copy under way on this thread; a SIGBUS while it runs returns to it, any other one is the
// process's end as without the handler.
thread_local sigjmp_buf* volatile tCopying = nullptr;
struct sigaction gBusBefore {};

void onBus(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* back = tCopying) {
    tCopying = nullptr;
    siglongjmp(*back, 1);
  }
  if (gBusBefore.sa_flags & SA_SIGINFO) {
    if (gBusBefore.sa_sigaction) return gBusBefore.sa_sigaction(sig, info, context);
  } else if (gBusBefore.sa_handler != SIG_DFL && gBusBefore.sa_handler != SIG_IGN && gBusBefore.sa_handler) {
    return gBusBefore.sa_handler(sig);
  }
  ::signal(SIGBUS, SIG_DFL);  // the faulting access runs again and ends the process
}
}  // namespace

bool copyMapped(void* dst, const void* src, size_t n) {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction sa {};
    sa.sa_sigaction = onBus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, &gBusBefore);
  });
  sigjmp_buf back;
  if (sigsetjmp(back, 1) != 0) return false;
  tCopying = &back;
  // The handler must see the copy under way: no store or load moved across these fences.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(dst, src, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tCopying = nullptr;
  return true;
}

}  // namespace rt::db
