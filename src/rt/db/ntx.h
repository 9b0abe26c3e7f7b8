#pragma once
// NTX index files: a B-tree of fixed-size keys over record numbers, in the classic layout.
//
// Header page, 1024 bytes at offset 0, little-endian:
//     0  u16   signature 6
//     2  u16   change counter: every writer adds 1, so another process knows its cached pages
//              are stale
//     4  u32   offset of the root page
//     8  u32   offset of the first free page (0: none); a free page chains on through the child
//              field of its first item
//    12  u16   item size: key size + 8
//    14  u16   key size
//    16  u16   key decimals
//    18  u16   max items per page (M)
//    20  u16   half page (M / 2)
//    22  char[256] key expression, exactly as given, NUL-terminated
//   278  u8    unique flag (1: one entry per key value)
//   279  u8    descending flag (always 0 here)
//   280  char[256] condition (empty here)
//   536  char[12] tag name, NUL-terminated
//   548  char[4] "SvKS" when the next three fields hold (other programs leave them zero)
//   552  u16   the change counter they belong to: after a writer that does not keep them the
//              counters differ and they are not trusted
//   554  u16   zero
//   556  u32   number of keys
//   560  u32   highest record number in the index (never lowered by removals)
//   564..1023  zero
// An index whose keys name a record beyond its table's last record, or more keys than the table
// has records, does not belong to the table (a pack that replaced the table and not yet the index,
// say): it is refused when it is opened.
//
// Page, 1024 bytes at a multiple of 1024:
//     0  u16   number of keys n (0 <= n <= M)
//     2  u16[M+1] offset of each item within the page; item i for i < n holds key i, item n
//              holds only the child with the keys after key n-1
//   items, item size each:
//     0  u32   offset of the child page with the keys before this item's key (0 in a leaf)
//     4  u32   record number
//     8  key bytes (code page 850, compared bytewise)
//
// Entries are ordered by key, then by record number. M = (1024 - 2) / (item size + 2) - 1.
// Everything read from disk is checked against these bounds, every walk is bounded (depth, pages
// visited, keys stepped over), a free page is reused only when the tree does not reach it, and a
// step that does not move forward in key order means keys out of order: a damaged file raises
// rt::Error (Corruption) naming the file, it never hangs.
//
// Shared use: a reader compares the header's change counter (and root and free list) with what it
// has cached; unchanged, it answers from cached pages without the lock. It takes the update byte's
// shared lock only to read pages from the file, and starts over when the counter moved meanwhile.
// On a local file system the header is read through a mapping (no system call per search).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rt/db/fileio.h"
#include "rt/db/table.h"
#include "rt/value/text.h"

namespace rt::db {

struct NtxEntry {
  std::string key;
  std::uint32_t recno = 0;
};

// Called once each time an index open, read or update has to wait for another program's build or
// update (the file's path): a tool can say that it waits. The wait lasts at most two seconds of
// real time.
void setIndexWaitNotice(std::function<void(const std::string& path)> notice);

struct NtxInfo {
  Text keyExpr;
  std::string tag;
  int keySize = 0;
  int keyDec = 0;
  bool unique = false;
};

// What lies at an index's path before an index is built over it.
struct IndexFileState {
  enum Kind { Missing, Whole, Damaged, Foreign } kind = Missing;
  std::string clause;  // the damage as the user is told it ("ihre Länge ...")
  std::string what;    // the same for the log
};

class NtxIndex {
 public:
  static constexpr int kPage = 1024;
  static constexpr int kMaxKey = 250;

  // Held alone by another program's build, the open waits a moment, or for as long as
  // buildGoesOn answers true (see IndexBuildWait).
  static std::unique_ptr<NtxIndex> open(const std::string& path, OpenMode mode,
                                        const std::function<bool()>& buildGoesOn = {});
  // Writes a new index file from keys (keySize bytes each, flat) and their record numbers,
  // sorted here and built bottom-up; replaces path only when complete. A unique index keeps the
  // lowest record number of each key.
  // Judges the file at path: missing, a whole index, a damaged one (cut short, grown, a tree
  // that does not hold together) or a file that is no index at all (never built over).
  static IndexFileState judgeFile(const std::string& path);
  // The key, tag and sizes of the header at path, when its first page still reads as an index
  // header (the tree behind it may be damaged); nullopt otherwise.
  static std::optional<NtxInfo> headerInfo(const std::string& path);
  // A file at an index's place that is no index, kept under a free name beside it
  // ("<name>.unbrauchbar"); answers that name. Throws rt::Error (Create, op) when it cannot be moved.
  static std::string setAside(const std::string& path, const char* op);
  // Does the file at path (missing or empty: yes) begin with an index header?
  static bool mayBuildOver(const std::string& path);
  // Refuses (Create) a path that holds a file that is no index.
  static void build(const std::string& path, const NtxInfo& info, std::string keys,
                    std::vector<std::uint32_t> recnos);
  // The keys and record numbers of an index, read from its table.
  using Gather = std::function<void(std::string& keys, std::vector<std::uint32_t>& recnos)>;
  // The same with the keys gathered while the file at path is held alone: no other open of the
  // old index can add or change a key between the gathering and the new file taking its name.
  // Refuses (Share) while another open has it. The caller keeps others from appending to the
  // table meanwhile (its append lock).
  static void build(const std::string& path, const NtxInfo& info, const Gather& gather);
  // The same, left under its temporary name (synced, held open) for the caller to publish: a pack
  // publishes the table first and its indexes right after. No check for other users of path.
  static TempFile buildTemp(const std::string& path, const NtxInfo& info, std::string keys,
                            std::vector<std::uint32_t> recnos);
  // The whole tree written anew from keys and record numbers (as build takes them) inside this
  // file, under the update lock, header counts with it: for an index that other processes hold
  // open (their readers see the change counter move). The caller keeps the table's records still.
  void rebuildInPlace(std::string keys, std::vector<std::uint32_t> recnos);
  ~NtxIndex();

  const NtxInfo& info() const { return info_; }
  const std::string& path() const { return file_.path(); }
  int maxItems() const { return maxItems_; }
  // Throws rt::Error (Corruption, naming the file and op) when the header's statistics show that
  // the index describes another state of the table than one with lastRec records.
  void requireMatches(std::uint32_t lastRec, const char* op);

  // Navigation. Each answers false at the end. Keys compare over the first key.size() bytes
  // where a shorter key (a partial seek text) is given.
  bool first(NtxEntry& out);
  bool last(NtxEntry& out);
  // First entry whose key (over the given length) is >= key.
  bool seek(std::string_view key, NtxEntry& out);
  // Last entry whose key (over the given length) is <= key.
  bool seekLast(std::string_view key, NtxEntry& out);
  bool next(const NtxEntry& cur, NtxEntry& out);
  bool prev(const NtxEntry& cur, NtxEntry& out);
  // Relative position of an entry, 0..1 (approximate, from the path through the tree), and the
  // entry at a relative position.
  double position(const NtxEntry& cur);
  bool atPosition(double pos, NtxEntry& out);

  // Updates (the caller holds the table's record lock). insert ignores an existing key of a
  // unique index; remove answers false when the entry is not there.
  void insert(std::string_view key, std::uint32_t recno);
  bool remove(std::string_view key, std::uint32_t recno);
  // The table was shortened to lastRec records (a failed save's append taken back, its keys
  // removed): the header's bound on record numbers follows it.
  void tableEndsAt(std::uint32_t lastRec);

  // Every entry in order.
  void forEach(const std::function<void(const NtxEntry&)>& fn);
  // Structure check: page bounds, key order, equal leaf depth, record numbers 1..maxRecno (0: no
  // limit). Answers the problems found (empty: sound).
  std::vector<std::string> check(std::uint32_t maxRecno);

 private:
  struct Page {
    std::uint32_t off = 0;
    int n = 0;
    std::vector<std::uint32_t> child;  // n + 1
    std::vector<std::uint32_t> rec;    // n
    std::string keys;                  // n * keySize
    std::string_view key(int i, int ks) const { return std::string_view(keys).substr(static_cast<size_t>(i * ks), static_cast<size_t>(ks)); }
  };
  struct Step {
    std::uint32_t page;
    int idx;
  };
  using Path = std::vector<Step>;
  class ReadGuard;
  class WriteGuard;

  struct Restart {};  // the file changed under an unlocked read: start the operation over

  NtxIndex() = default;
  // A whole new index (header, tree) written into the empty file f and synced.
  static void writeFile(File& f, const std::string& path, const NtxInfo& info, const std::string& keys,
                        const std::vector<std::uint32_t>& recnos);
  void readHeader();
  // Compares the header with what is cached; false when another process changed the file.
  bool headerUnchanged();
  // Held alone, the file's length and header are the ones this open left: another length is a
  // change from outside, read again (and found damaged) before a page is trusted; another header
  // (written over in place) is damage. The header is looked at before each write, now and then
  // while reading.
  void lengthKept(bool writing);
  void dropCache();
  // Runs a read operation: unlocked on cached pages while the header is unchanged, started over
  // under the lock when the file changes meanwhile.
  template <class F>
  auto reading(F f) -> decltype(f());
  Page& page(std::uint32_t off);
  void lockForRead();
  void writePage(const Page& p);
  std::uint32_t allocPage();
  bool reallyFree(std::uint32_t off);
  void freePage(std::uint32_t off);
  void writeHeader();
  std::uint64_t pageCount() const { return static_cast<std::uint64_t>(end_) / kPage; }
  int maxDepth() const;
  [[noreturn]] void damaged(const std::string& what, const char* op = "") const;

  int cmpKey(std::string_view entryKey, std::string_view key) const;
  // Path to the first entry >= (key, recno); recno 0 compares before every record number.
  bool lowerBound(std::string_view key, std::uint32_t recno, bool fullKey, Path& path);
  bool locate(const NtxEntry& e, Path& path);
  bool normalizeForward(Path& path);
  bool descendLeft(std::uint32_t off, Path& path);
  bool descendRight(std::uint32_t off, Path& path);
  bool stepForward(Path& path);
  bool stepBack(Path& path);
  // Compares two full keys, then record numbers.
  int cmpEntry(const NtxEntry& a, const NtxEntry& b) const;
  void entryAt(const Path& path, NtxEntry& out);
  void fixUnderflow(Path& path);
  bool atPositionWalk(double pos, NtxEntry& out);

  File file_;
  OpenMode mode_ = OpenMode::Shared;
  NtxInfo info_;
  int itemSize_ = 0, maxItems_ = 0, half_ = 0;
  std::uint16_t counter_ = 0;
  std::uint32_t root_ = 0, free_ = 0;
  unsigned char header_[kPage] = {};
  const volatile unsigned char* headerMap_ = nullptr;  // the file's first page, mapped
  bool statsKnown_ = false;
  std::uint32_t keyCount_ = 0, maxRecno_ = 0;
  off_t end_ = 0;
  std::chrono::steady_clock::time_point headLooked_{};
  bool locked_ = false;  // the update byte is held (shared or exclusive) by a guard of ours
  std::unordered_map<std::uint32_t, Page> cache_;
  // Pages the tree reaches, collected before the first reuse of a free page (empty: not known).
  std::unordered_set<std::uint32_t> live_;
  bool liveKnown_ = false;
};

}  // namespace rt::db
