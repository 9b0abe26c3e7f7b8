#pragma once
// Low-level file access shared by the table and index engines: whole-range reads and writes at an
// offset, little-endian fields, byte-range locks between processes, and atomic replacement.
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "rt/sys/files.h"

namespace rt::db {

// Byte-range locks as the DBF programs of this family place them (see docs/db.md). All are
// open-file-description locks: they belong to one open of the file, are not dropped when the
// process closes another descriptor of the same file, and vanish when the holder dies.
inline constexpr off_t kLockBase = 1000000000;       // record n is locked at kLockBase + n
inline constexpr off_t kShareByte = kLockBase - 1;   // shared by every open, exclusive for exclusive use
static_assert(kShareByte == rt::sys::kShareByte);
inline constexpr off_t kAppendByte = kLockBase;      // held while appending / changing the header
inline constexpr off_t kFileLockLen = kLockBase;     // a file lock covers the append byte and every record byte
inline constexpr off_t kBuildByte = kShareByte - 1;  // held beside the append byte while an index is built over a shared open
inline constexpr int kIndexBuildWait = 120;          // seconds an append or an index open waits for a build elsewhere

// One open file. Closes on destruction. Every failure throws rt::Error naming the file.
class File {
 public:
  File() = default;
  ~File();
  File(File&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }
  File& operator=(File&& o) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file; false (errno kept) when it cannot be opened.
  bool open(const std::string& path, bool writable);
  // Opens an existing file for use with its share byte taken (exclusive or shared). A file made
  // anew by rename between the open and the lock is met as the one it replaced: the open is made
  // again until the file locked is the one the name leads to, so nothing is written into a file
  // that has no name any more. Missing: errno kept.
  enum class Locked { Yes, Missing, Held };
  Locked openLocked(const std::string& path, bool writable, bool exclusive);
  // Does the path still lead to this open file (not renamed over, not erased)? Answered true when
  // the name cannot be looked at for another reason than its absence; false when not open.
  bool isNamed() const;
  // Creates a new file, failing if it exists (O_EXCL) when exclusive is true.
  void create(const std::string& path, bool exclusive = false);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void renamed(const std::string& path) { path_ = path; }

  // Reads up to n bytes at off; answers the count read (short at end of file).
  size_t readAt(off_t off, void* buf, size_t n) const;
  // Reads exactly n bytes or throws (Corruption: the file ends early).
  void readExact(off_t off, void* buf, size_t n, const char* what) const;
  void writeAt(off_t off, const void* buf, size_t n);
  off_t size() const;
  void truncate(off_t size);
  void sync();

  // Non-blocking lock attempt; true when granted. exclusive false: shared (read) lock.
  bool tryLock(off_t start, off_t len, bool exclusive);
  void unlock(off_t start, off_t len);
  // Is the range locked by another open of the file in a way that conflicts with this lock kind?
  bool conflicts(off_t start, off_t len, bool exclusive) const;
  // On a local file system every process sees one page cache, so a mapping of the file shows
  // other processes' writes at once. On a network file system (or one not known) only reads
  // under the protocol's locks are coherent.
  bool onLocalFileSystem() const;
  // A read-only shared mapping of the file's first len bytes (nullptr when it cannot be made). It
  // goes through an open of its own that holds no lock: the kernel may let a dead process's
  // mappings go a moment after it was reaped, and the locks of this open must go with the process.
  const void* mapReadOnly(size_t len) const;

 private:
  int fd_ = -1;
  std::string path_;
};

// Makes a temporary file name beside path: "<path>.<pid>-<n>.svtmp". Start-up maintenance knows
// the engine's work files by this ending (isEngineTempName) and erases those nobody holds open.
std::string tempNameBeside(const std::string& path);
bool isEngineTempName(std::string_view fileName);
// The file a work file of tempNameBeside is written for ("best.dbf" for "best.dbf.3316-0.svtmp"),
// so that a message names what the user knows; any other name is answered unchanged.
// A window's private copy of a table of the user's, which reaches that table only through the
// window's save, stands for it: its file names the table in what the user is told (workFileTarget
// answers the table). An empty table ends it.
std::string workFileTarget(const std::string& path);
void copyStandsFor(const std::string& copy, const std::string& table);
// Renames tmp over path and syncs the directory: readers see the old or the new file, never half.
void replaceFile(const std::string& tmp, const std::string& path);
// Syncs the directory holding path: a new name survives a power loss only then.
void syncDirectory(const std::string& path);

// A new file written under a temporary name beside its target. It is held open with its share byte
// locked until it replaces the target, so that maintenance elsewhere never erases it while it is
// being written; dropped unpublished, it is removed.
class TempFile {
 public:
  explicit TempFile(const std::string& target);
  ~TempFile();
  TempFile(TempFile&&) noexcept = default;
  TempFile& operator=(TempFile&&) = delete;
  File& file() { return file_; }
  // Takes the existing file of the target's name alone (its share byte exclusive) and keeps it
  // until the new file has the name: an open elsewhere that reaches the old file then finds it no
  // longer named and opens again. False when another open holds it (nothing taken).
  bool holdTarget();
  // Is a file of the target's name held (holdTarget found one)?
  bool holdsTarget() const { return old_.isOpen(); }
  const std::string& name() const { return name_; }
  const std::string& target() const { return target_; }
  // Syncs the file, renames it over the target (and syncs the directory). The descriptor stays
  // open and now belongs to the target; take it with release().
  void publish();
  // Links the file under the target's name only when no file of that name exists (atomic, like
  // O_EXCL), then drops the temporary name; false (nothing published) when the target exists.
  // The descriptor and its locks stay open and now belong to the target: no other process can
  // see the target without its share byte already locked by us.
  bool publishNew();
  File release() { return std::move(file_); }

 private:
  File file_, old_;
  std::string name_, target_;
  bool published_ = false;
};

// Crash tests: the process kills itself (SIGKILL) at the n-th file operation from now on (create,
// write, truncate, sync, rename); 0 turns this off. fileOperations() counts them. A program started
// with SORVANTA_FAIL_AFTER_WRITES=N dies at its N-th operation counted from its start.
void killAtFileOperation(long n);
long fileOperations();
// With SORVANTA_COUNT_WRITES=FILE, every file operation appends "N kind path" to FILE; this adds
// "N what" (N: the operations done so far), for the steps a test finds its way by.
void noteFileOperations(std::string_view what);
// Disk tests: from the n-th file operation from now on, every write that would make a file longer
// fails with ENOSPC, as on a full disk (writes in place still succeed); 0 turns this off. A program
// started with SORVANTA_FULL_DISK_ONCE_AT=N meets that once, at the first such write from its N-th
// operation counted from its start.
void fullDiskAtFileOperation(long n);
// The full disk above still takes this many bytes past a file's end before it refuses a write, so
// the refused write is left part-way as a real disk leaves it (SORVANTA_FULL_DISK_ROOM=K).
void fullDiskTakes(off_t bytes);

// Copies n bytes out of a mapping of a file; false when a page of it is gone because the file was
// cut meanwhile (by another program: the size looked at before may be old by the time of the copy).
// Without this, such a read ends the process.
bool copyMapped(void* dst, const void* src, size_t n);

inline std::uint16_t getU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t getU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void putU16(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putU32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace rt::db
