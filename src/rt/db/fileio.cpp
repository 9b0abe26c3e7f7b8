#include "rt/db/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "rt/value/error.h"

namespace rt::db {

namespace {
[[noreturn]] void fail(ErrorCode code, const std::string& what, const std::string& path) {
  int e = errno;
  throw Error(code, what + (e ? std::string(": ") + std::strerror(e) : std::string()), {}, {}, path);
}
}  // namespace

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

void File::create(const std::string& path, bool exclusive) {
  close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0666);
  if (fd_ < 0) fail(ErrorCode::Create, "cannot create file", path);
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
}

off_t File::size() const {
  off_t s = ::lseek(fd_, 0, SEEK_END);
  if (s < 0) fail(ErrorCode::Read, "cannot determine the file size", path_);
  return s;
}

void File::truncate(off_t size) {
  if (::ftruncate(fd_, size) != 0) fail(ErrorCode::Write, "cannot truncate", path_);
}

void File::sync() {
  if (::fdatasync(fd_) != 0) fail(ErrorCode::Write, "cannot flush to disk", path_);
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

std::string tempNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

void replaceFile(const std::string& tmp, const std::string& path) {
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail(ErrorCode::Write, "cannot replace file", path);
  std::string dir = std::filesystem::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace rt::db
