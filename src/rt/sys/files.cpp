#include "rt/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "rt/sys/paths.h"
#include "rt/value/error.h"

namespace fs = std::filesystem;

namespace rt::sys {
namespace {

bool isFile(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Error fileError(ErrorCode code, const std::string& what, const char* op, const Text& name, int err) {
  return osError(code, what, err, op, name.toUtf8(), {Value(name)});
}

bool writeAll(int fd, const std::string& b) {
  std::size_t done = 0;
  while (done < b.size()) {
    ssize_t n = ::write(fd, b.data() + done, b.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool fileExists(const Text& name) {
  const std::string& b = name.bytes();
  if (b.find_first_of("*?") != std::string::npos) return !directory(name).empty();
  if (isFile(resolvePath(name, Base::Start, "File"))) return true;
  return !hasDirectoryPart(name) && isFile(resolvePath(name, Base::Default, "File"));
}

Text readTextFile(const Text& name) {
  fs::path p = resolvePath(name, Base::Start, "MemoRead");
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fileError(ErrorCode::Open, "Cannot open file", "MemoRead", name, errno);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      throw fileError(ErrorCode::Read, "Cannot read file", "MemoRead", name, e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return Text::fromBytes(std::move(out));
}

void writeTextFile(const Text& name, const Text& content) {
  fs::path p = resolvePath(name, Base::Start, "MemoWrit");
  static thread_local std::mt19937 rng{std::random_device{}()};
  fs::path tmp = p;
  tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw fileError(ErrorCode::Create, "Cannot create file", "MemoWrit", name, errno);
  bool ok = writeAll(fd, content.bytes()) && ::fsync(fd) == 0;
  int e = errno;
  if (::close(fd) != 0 && ok) ok = false, e = errno;
  if (ok) {
    // Keep the permissions of the file being replaced.
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07777);
    if (::rename(tmp.c_str(), p.c_str()) == 0) return;
    e = errno;
  }
  ::unlink(tmp.c_str());
  throw fileError(ErrorCode::Write, "Cannot write file", "MemoWrit", name, e);
}

int eraseFile(const Text& name) {
  fs::path p = resolvePath(name, Base::Start, "FErase");
  return ::unlink(p.c_str()) == 0 ? 0 : errno;
}

bool heldOpen(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = static_cast<off_t>(kShareByte);
  l.l_len = 1;
  const bool held = ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

Text curDir() {
  std::string s = startDirectory().string();
  Text t;
  if (!Text::tryFromUtf8(s, t)) t = Text::fromUtf8(s);
  return t;
}

}  // namespace rt::sys
