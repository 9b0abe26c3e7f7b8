/*
 * Reads, replaces, erases and probes whole files for the runtime functions, and decides which
 * files count as programs. Names given as Text go through resolvePath() first, while the functions
 * taking a filesystem path expect one already resolved. Replacing a file runs in a fixed order:
 * refuse a program file, write a temporary file, flush it, copy the permissions, rename.
 */
#include "rt/sys/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "rt/sys/paths.h"
#include "rt/value/error.h"

namespace fs = std::filesystem;

namespace rt::sys {
namespace {

// stat follows links, so a link to a regular file counts; a directory or a failed stat does not.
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

// The running program's executable (links followed) and its directory; empty when unknown.
struct Self {
  fs::path exe, dir;
  dev_t dev = 0;
  ino_t ino = 0;
};
// Worked out once. Device and inode recognise the executable under a hard link, which a path
// comparison would miss. If any step fails, all fields stay empty and the checks based on them do
// not match.
const Self& self() {
  static const Self s = [] {
    Self out;
    std::error_code ec;
    out.exe = fs::canonical("/proc/self/exe", ec);
    struct stat st;
    if (ec || ::stat(out.exe.c_str(), &st) != 0) return Self{};
    out.dir = out.exe.parent_path();
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    return out;
  }();
  return s;
}

// Compares whole components, so /opt/app2 is not below /opt/app; a path equal to dir does count.
// An empty dir must be turned away, as the loop would accept every path for it.
bool below(const fs::path& p, const fs::path& dir) {
  if (dir.empty()) return false;
  auto pi = p.begin();
  for (auto di = dir.begin(); di != dir.end(); ++di, ++pi)
    if (pi == p.end() || *pi != *di) return false;
  return true;
}

// What the start of the program loads from its own directory.
bool loadedAtStart(const fs::path& p) {
  const std::string name = p.filename().string();
  // The second test catches versioned names such as libx.so.6.
  return name == "qt.conf" || name.ends_with(".so") || name.find(".so.") != std::string::npos;
}

// The files of the program's own data (tables, memos, indexes, text sources, their backups): a copy
// from a stick or a share may give them an execute bit, and the table layer must still write them.
bool isDataFile(const fs::path& p) {
  std::string ext = p.extension().string();
  // The cast is needed because tolower is undefined for negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dbf" || ext == ".dbt" || ext == ".ntx" || ext == ".toz" || ext == ".xoz" || ext == ".bup";
}

// Whether the file is made as a program: a "#!" script or an ELF file (or what cannot be read).
bool madeAsProgram(const fs::path& p) {
  char head[4] = {};
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // what cannot be looked at may be one
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  // The literal is split because E is a hex digit and would otherwise become part of the \x7f
  // escape.
  return (n >= 2 && head[0] == '#' && head[1] == '!') || (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0);
}

bool programFile(const fs::path& path, bool executeBitCounts) {
  std::error_code ec;
  // Resolves links in the part of the path that exists and accepts a missing rest, so the checks
  // see the place a write would reach.
  const fs::path real = fs::weakly_canonical(path, ec);
  const fs::path& p = ec ? path : real;
  const Self& me = self();
  // Must come before stat, which fails for a file not yet there: a new library beside the
  // executable counts as well.
  if (below(p, me.dir) && loadedAtStart(p)) return true;
  struct stat st;
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (!me.exe.empty() && st.st_dev == me.dev && st.st_ino == me.ino) return true;
  // Without an execute bit the content is not looked at, so a plain text beginning with "#!" is no
  // program here.
  if (!(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return false;
  if (madeAsProgram(p)) return true;
  // A shell runs a text without "#!" all the same.
  return executeBitCounts && !isDataFile(p);
}

}  // namespace

bool isProgramFile(const fs::path& path) { return programFile(path, true); }

bool isMadeAsProgram(const fs::path& path) { return programFile(path, false); }

void dropExecuteBits(int fd) {
  struct stat st;
  // The mask clears just the three execute bits: 0755 becomes 0644.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) ::fchmod(fd, st.st_mode & 07666);
}

void refuseProgramFile(const fs::path& path, std::string_view operation) {
  if (isProgramFile(path))
    throw Error(ErrorCode::Argument, std::string(kProgramFileRefusal) + ": no program text writes it",
                std::string(operation), {}, path.string());
}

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
      // Saved first, since close may overwrite errno.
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
  // Refused before the temporary file is made, so a refusal leaves nothing behind.
  refuseProgramFile(p, "MemoWrit");
  static thread_local std::mt19937 rng{std::random_device{}()};
  fs::path tmp = p;
  // The temporary name stays in the target's directory because rename cannot cross file systems.
  // O_EXCL below makes a name already taken fail instead of overwriting that file.
  tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rng() % 1000000);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw fileError(ErrorCode::Create, "Cannot create file", "MemoWrit", name, errno);
  // The data must reach the disk before the rename, or a crash could leave the new name with
  // incomplete content.
  bool ok = writeAll(fd, content.bytes()) && ::fsync(fd) == 0;
  int e = errno;
  // An error from close counts only if writing succeeded; otherwise the first error is kept.
  if (::close(fd) != 0 && ok) ok = false, e = errno;
  if (ok) {
    // Keep the permissions of the file being replaced, but no execute bit: what a program text
    // wrote is never started.
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) ::chmod(tmp.c_str(), st.st_mode & 07666);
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
  // Zeroed because F_OFD_GETLK requires l_pid to be 0.
  struct flock l {};
  // Asks about a write lock, which conflicts with shared and exclusive holders alike. The call
  // only tests and takes no lock; the kernel puts F_UNLCK into l_type when nothing is in the way.
  // A file that cannot be opened counts as not held.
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
