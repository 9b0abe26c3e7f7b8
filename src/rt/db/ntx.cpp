/*
 * Reads, searches, updates and builds NTX index files, a B-tree whose entries sit in branch pages
 * as well as in leaves. Searches record a Path of page and index steps from the root, and
 * stepping, splitting and refilling all work on that path. Reads run under a ReadGuard and updates
 * under a WriteGuard, which compare counter, root and free head of the header with the remembered
 * ones and drop the page cache when another process moved them. An update writes its pages first
 * and the header last, through done(). Building sorts fixed-width keys and writes the tree from
 * the leaves up, either into a temporary file or behind the end of the open one.
 */
#include "rt/db/ntx.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <numeric>
#include <unordered_set>

#include "rt/sys/files.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {
constexpr int kMaxDepth = 32;  // far beyond any real tree; a deeper walk means a cycle
constexpr char kStatsMark[4] = {'S', 'v', 'K', 'S'};

// An entry costs its item plus a 2-byte offset, and one slot is held back for the extra item that
// carries just the rightmost child. With a page of 1024 bytes and a 10-byte key the item has 18
// bytes: 1022 / 20 = 51, less one gives 50 entries.
int maxItemsFor(int itemSize) { return (NtxIndex::kPage - 2) / (itemSize + 2) - 1; }

// Encodes one page in the normal layout (offset table in item order).
template <class Child, class Rec, class Key>
void encodePage(unsigned char* buf, int maxItems, int itemSize, int keySize, int n, const Child& child, const Rec& rec,
                const Key& key) {
  // writeTree reuses one buffer for page after page, so bytes of the previous page would otherwise
  // show up in slots this page leaves unused.
  std::memset(buf, 0, NtxIndex::kPage);
  putU16(buf, static_cast<std::uint32_t>(n));
  int base = 2 + 2 * (maxItems + 1);
  // The offset table is filled for the full capacity, not just for the n + 1 items in use, so the
  // items begin at the same place however full the page is.
  for (int i = 0; i <= maxItems; ++i) putU16(buf + 2 + 2 * i, static_cast<std::uint32_t>(base + i * itemSize));
  for (int i = 0; i <= n; ++i) {
    unsigned char* it = buf + base + i * itemSize;
    putU32(it, child(i));
    // Item n has a child but no record or key: it leads to the subtree behind the last entry.
    if (i < n) {
      putU32(it + 4, rec(i));
      std::memcpy(it + 8, key(i), static_cast<size_t>(keySize));
    }
  }
}

// The swap makes the first key byte the most significant one on a little-endian machine, so
// comparing two numbers gives the same order as memcmp over the eight bytes. The memcpy allows any
// alignment, since keys lie packed.
std::uint64_t bigEndian64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The order of entries by key bytes, then record number. Keys are byte strings of one width, so
// they compare eight bytes at a time as numbers, without a call per comparison.
std::vector<std::uint32_t> sortFixedKeys(const std::string& keys, size_t ks, const std::vector<std::uint32_t>& recnos) {
  const char* kd = keys.data();
  std::vector<std::uint32_t> order(recnos.size());
  std::iota(order.begin(), order.end(), 0u);
  // The result holds positions into keys and recnos, not record numbers. A 10-byte key takes one
  // round of eight bytes and then two single bytes; the loop condition keeps the wide read inside
  // the key.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const char* x = kd + static_cast<size_t>(a) * ks;
    const char* y = kd + static_cast<size_t>(b) * ks;
    size_t i = 0;
    for (; i + 8 <= ks; i += 8) {
      std::uint64_t u = bigEndian64(x + i), v = bigEndian64(y + i);
      if (u != v) return u < v;
    }
    // The cast matters for bytes above 0x7F: as signed chars they would sort before the ASCII
    // letters, while cmpKey, which uses memcmp, puts them after.
    for (; i < ks; ++i)
      if (x[i] != y[i]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[i]);
    // lowerBound searches by key and then record number, so equal keys have to be stored in this
    // order to be found by its direct search.
    return recnos[a] < recnos[b];
  });
  return order;
}

std::function<void(const std::string&)>& waitNotice() {
  static std::function<void(const std::string&)> notice;
  return notice;
}

// Two seconds on the real clock: counted in sleeps, a loaded machine stretched the same wait to
// five seconds and more, and a reader that waits twice (open, then the walk) seemed to hang.
bool waitLock(File& f, off_t start, bool exclusive) {
  // The first try comes before the notice, so a lock that is free at once reports no waiting.
  if (f.tryLock(start, 1, exclusive)) return true;
  if (waitNotice()) waitNotice()(f.path());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  do {
    ::usleep(100);
    // The deadline is tested after the try, so at least one more attempt follows the notice even
    // if the notice itself took longer than two seconds.
    if (f.tryLock(start, 1, exclusive)) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}
}  // namespace

// One notice serves all indexes of the process. An empty function turns it off, as it is tested
// before each call.
void setIndexWaitNotice(std::function<void(const std::string& path)> notice) { waitNotice() = std::move(notice); }

// ---- guards. In shared use a writer holds the exclusive lock on the index's update byte and
// first drops cached pages that another process changed. A reader goes without the lock while the
// header is unchanged and every page it needs is cached; it takes the shared lock to read pages.
class NtxIndex::ReadGuard {
 public:
  // eager: lock at once (a second attempt, a walk over the whole file).
  ReadGuard(NtxIndex& x, bool eager) : x_(x) {
    // An exclusive open takes no byte lock. Instead of comparing the header's counter it looks for
    // a change made to the file from outside.
    if (x_.mode_ == OpenMode::Exclusive) {
      x_.lengthKept(false);
      return;
    }
    try {
      // Locking before the header is compared means no writer that honours the lock can move it
      // between this look and the page reads that follow.
      if (eager) x_.lockForRead();
      if (!x_.headerUnchanged()) {
        // The lock comes first, so that the header is not read while a writer is replacing it. The
        // cached pages go too, because they belong to the tree of the old header. The lock then
        // stays until the guard ends.
        if (!x_.locked_) x_.lockForRead();
        x_.dropCache();
        x_.readHeader();
      }
    } catch (...) {
      // A constructor that throws gets no destructor call, so the lock has to be given back here.
      release();
      throw;
    }
  }
  ~ReadGuard() { release(); }

 private:
  // The lock may have been taken by this guard or later by page() in the middle of a read. The
  // flag on the index covers both, so whoever took it, it ends with the guard.
  void release() {
    if (x_.locked_) {
      x_.file_.unlock(kAppendByte, 1);
      x_.locked_ = false;
    }
  }

 private:
  NtxIndex& x_;
};

class NtxIndex::WriteGuard {
 public:
  // Holds the exclusive lock for the whole update. Read-only opens are refused before anything is
  // locked, and an exclusive open needs no lock but has the file looked at first.
  explicit WriteGuard(NtxIndex& x) : x_(x) {
    if (x_.mode_ == OpenMode::ReadOnly)
      throw Error(ErrorCode::Write, "index is open read-only", {}, {}, x_.path());
    if (x_.mode_ == OpenMode::Exclusive) x_.lengthKept(true);
    if (x_.mode_ != OpenMode::Exclusive) {
      if (!waitLock(x_.file_, kAppendByte, true))
        throw Error(ErrorCode::Lock, "index is locked by another process", {}, {}, x_.path());
      x_.locked_ = true;
      try {
        // Pages cached before the lock was won may be out of date. Changing and writing them back
        // would undo what another process stored since then.
        if (!x_.headerUnchanged()) {
          x_.dropCache();
          x_.readHeader();
        }
      } catch (...) {
        x_.file_.unlock(kAppendByte, 1);
        x_.locked_ = false;
        throw;
      }
    }
  }
  // Each path that ends normally after a change has to call this. It raises the counter even when
  // no entry changed, and done_ is set after the write, so a header write that throws still counts
  // as a failed update.
  void done() {
    x_.writeHeader();
    done_ = true;
  }
  ~WriteGuard() {
    if (!done_) {
      // A failed update: forget what is cached, the file is the truth.
      x_.dropCache();
      // A destructor must not throw. If the header cannot be read now, the next guard compares it
      // again and meets the error where it can be reported.
      try {
        x_.readHeader();
      } catch (...) {
      }
    }
    // Unlocking comes last, after the header has been written or read back, so no other writer
    // gets in between.
    if (x_.locked_) {
      x_.file_.unlock(kAppendByte, 1);
      x_.locked_ = false;
    }
  }

 private:
  NtxIndex& x_;
  bool done_ = false;
};

// Runs f under a read guard and runs it again when page() throws Restart. The second attempt holds
// the lock from the start, and with the lock held page() does not throw Restart, so one repeat is
// enough. f may therefore run twice and has to begin from nothing: callers keep their Path inside
// the lambda.
template <class F>
auto NtxIndex::reading(F f) -> decltype(f()) {
  for (int attempt = 0;; ++attempt) {
    ReadGuard g(*this, attempt > 0);
    try {
      return f();
    } catch (const Restart&) {
    }
  }
}

// Takes the shared lock and leaves it held; the surrounding ReadGuard releases it. Called without
// such a guard the lock would stay.
void NtxIndex::lockForRead() {
  if (!waitLock(file_, kAppendByte, false))
    throw Error(ErrorCode::Lock, "index is locked by another process", {}, {}, path());
  locked_ = true;
}

NtxIndex::~NtxIndex() {
  if (headerMap_) ::munmap(const_cast<unsigned char*>(headerMap_), kPage);
}

void NtxIndex::damaged(const std::string& what, const char* op) const {
  throw Error(ErrorCode::Corruption, "damaged index: " + what, op, {}, file_.path());
}

// A path without a cycle cannot visit more pages than the file has, so a small file gets a tighter
// bound than 32.
int NtxIndex::maxDepth() const { return static_cast<int>(std::min<std::uint64_t>(kMaxDepth, pageCount())); }

// Opens and locks the file, loads the header and returns the index. A shared or read-only open
// that finds the file held waits about two seconds, and longer while buildGoesOn answers true; an
// exclusive open does not wait and fails with a Share error at once.
std::unique_ptr<NtxIndex> NtxIndex::open(const std::string& path, OpenMode mode, const std::function<bool()>& buildGoesOn) {
  std::unique_ptr<NtxIndex> x(new NtxIndex);
  x->mode_ = mode;
  const bool exclusive = mode == OpenMode::Exclusive;
  File::Locked got = x->file_.openLocked(path, mode != OpenMode::ReadOnly, exclusive);
  if (got == File::Locked::Held && !exclusive) {
    // Beside a shared open of its table an index is held alone only while another program builds
    // it anew: that lasts a moment (or as long as the build goes on), then the new file is opened.
    if (waitNotice()) waitNotice()(path);
    const auto start = std::chrono::steady_clock::now();
    const auto waited = [&](int seconds) {
      return std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds);
    };
    do {
      ::usleep(1000);
      // The file is opened by its path again on each round, so when the builder has put a new file
      // under the name, this reaches the new one.
      got = x->file_.openLocked(path, mode != OpenMode::ReadOnly, exclusive);
    } while (got == File::Locked::Held && (!waited(2) || (buildGoesOn && buildGoesOn())));
  }
  switch (got) {
    case File::Locked::Missing: throw osError(ErrorCode::Open, "cannot open index", errno, "OrdListAdd", path);
    case File::Locked::Held: throw Error(ErrorCode::Share, "index is in use by another process", "OrdListAdd", {}, path);
    case File::Locked::Yes: break;
  }
  ReadGuard g(*x, true);
  x->readHeader();
  // The mapping lets headerUnchanged look at the header without a read call. It is limited to
  // local file systems, because a mapped page of a network file need not show what another machine
  // wrote. Without a mapping the header is read the plain way.
  if (mode != OpenMode::Exclusive && x->file_.onLocalFileSystem()) {
    if (const void* p = x->file_.mapReadOnly(kPage)) x->headerMap_ = static_cast<const volatile unsigned char*>(p);
  }
  return x;
}

// Judges by the counts kept in the header, and says nothing when they are not known. A highest
// record of 120 against a table of 100 is refused, as are more keys than records. Fewer keys than
// records pass, since a unique index leaves out repeated keys.
void NtxIndex::requireMatches(std::uint32_t lastRec, const char* op) {
  if (!statsKnown_) return;
  if (maxRecno_ > lastRec)
    damaged("it does not belong to its table (record " + std::to_string(maxRecno_) + " beyond the last record " +
                std::to_string(lastRec) + ")", op);
  if (keyCount_ > lastRec)
    damaged("it does not belong to its table (" + std::to_string(keyCount_) + " keys for " + std::to_string(lastRec) +
                " records)", op);
}

// Loads and checks the header page. It does not touch cached pages, so a caller that follows
// another process's change drops them first. In shared use it runs under the lock, or the length
// and the bytes could come from two different states.
void NtxIndex::readHeader() {
  unsigned char* h = header_;
  end_ = file_.size();
  if (end_ < kPage || file_.readAt(0, h, kPage) != static_cast<size_t>(kPage)) damaged("truncated header");
  // Writers add whole pages under the lock a reader holds here: any other length was cut or grown
  // outside.
  if (end_ % kPage != 0) damaged(std::to_string(end_) + " bytes are no whole number of pages");
  // Just the low byte has to be 6; the high byte may hold anything, so 0x0106 passes as well.
  if ((getU16(h) & 0xFF) != 6) damaged("not an NTX index (signature " + std::to_string(getU16(h)) + ")");
  counter_ = getU16(h + 2);
  root_ = getU32(h + 4);
  free_ = getU32(h + 8);
  itemSize_ = getU16(h + 12);
  info_.keySize = getU16(h + 14);
  info_.keyDec = getU16(h + 16);
  maxItems_ = getU16(h + 18);
  half_ = getU16(h + 20);
  // An item is a 4-byte child offset, a 4-byte record number and the key, hence key size plus 8.
  // The page code computes positions from both numbers, so they must agree.
  if (info_.keySize < 1 || info_.keySize > 256 || itemSize_ != info_.keySize + 8)
    damaged("key size " + std::to_string(info_.keySize) + " / item size " + std::to_string(itemSize_));
  // At least two entries are needed for a split to leave both halves filled: with a limit of 2 the
  // overfull page has 3, one stays on each side and one goes up. half_ of at least 1 makes an
  // emptied page count as underfull in fixUnderflow.
  if (maxItems_ < 2 || 2 + (maxItems_ + 1) * (itemSize_ + 2) > kPage + 2 || half_ < 1 || half_ > maxItems_)
    damaged("items per page out of range");
  size_t n = 0;
  while (n < 256 && h[22 + n] != 0) ++n;
  info_.keyExpr = Text::fromBytes(std::string(reinterpret_cast<const char*>(h + 22), n));
  if (info_.keyExpr.empty()) damaged("no key expression");
  info_.unique = h[278] != 0;
  if (h[279] != 0) damaged("descending indexes are not supported");
  info_.tag.clear();
  // The tag ends at the first byte that is not printable ASCII, or after 11 bytes.
  for (size_t i = 0; i < 11 && h[536 + i] >= 0x20 && h[536 + i] < 0x7F; ++i) info_.tag += static_cast<char>(h[536 + i]);
  if (root_ < kPage || root_ % kPage != 0 || static_cast<off_t>(root_) + kPage > end_)
    damaged("root page offset " + std::to_string(root_) + " out of range");
  // A bad free head is dropped, not reported. The tree does not depend on it, and allocPage then
  // takes new pages from the end of the file.
  if (free_ != 0 && (free_ < kPage || free_ % kPage != 0 || static_cast<off_t>(free_) + kPage > end_)) free_ = 0;
  // The counts hold only if they were stamped with the current counter. A program that updates the
  // index and moves the counter without renewing these bytes leaves counts that no longer fit, and
  // they are then treated as unknown.
  statsKnown_ = std::memcmp(h + 548, kStatsMark, 4) == 0 && getU16(h + 552) == counter_;
  keyCount_ = statsKnown_ ? getU32(h + 556) : 0;
  maxRecno_ = statsKnown_ ? getU32(h + 560) : 0;
}

// Tells whether the cached pages still belong to the file's tree, by comparing counter, root and
// free head with the values last read or written here.
bool NtxIndex::headerUnchanged() {
  unsigned char h[12];
  if (headerMap_) {
    // A file cut short under the mapping (emptied by another program) would end the process on the
    // first byte read: its header is then read, and found missing, the plain way.
    const off_t size = file_.size();
    // Answering "changed" sends the caller to readHeader, which reports a file that was cut.
    if (size < kPage || size % kPage != 0) return false;
    // Cut all the same between that look and this copy: read the plain way too.
    if (!copyMapped(h, const_cast<const unsigned char*>(headerMap_), sizeof h)) return false;
  } else {
    file_.readExact(0, h, sizeof h, "header");
  }
  return getU16(h + 2) == counter_ && getU32(h + 4) == root_ && getU32(h + 8) == free_;
}

// The check for exclusive opens, where no counter of another writer is expected. A changed length
// loads everything anew, and readHeader then decides whether the file still holds together. With
// the length kept, the first header bytes are compared.
void NtxIndex::lengthKept(bool writing) {
  if (file_.size() != end_) {
    dropCache();
    readHeader();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // Reads look at the bytes at most every 200 milliseconds, so that a long skip does not pay for a
  // file read per step. A write looks each time, before it changes anything.
  if (!writing && now - headLooked_ < std::chrono::milliseconds(200)) return;
  headLooked_ = now;
  // The first bytes name the kind, the tree's state and its sizes: another program's bytes written
  // over the file (its length kept) never leave them as this open wrote them.
  unsigned char h[24];
  if (file_.readAt(0, h, sizeof h) != sizeof h) {
    dropCache();
    readHeader();
    return;
  }
  // header_ is also what writeHeader changes and writes, so this index's own updates compare
  // equal. The 24 bytes reach from the signature through half_ at offset 20 and into the start of
  // the key expression.
  if (std::memcmp(h, header_, sizeof h) != 0) {
    dropCache();
    damaged("written over in place by another program while held");
  }
}

// Pages and the set of live pages describe one state of the tree, so they are forgotten together.
// References handed out by page() end here.
void NtxIndex::dropCache() {
  cache_.clear();
  live_.clear();
  liveKnown_ = false;
}

// Returns the decoded page from the cache or loads and checks it first. The reference stays valid
// while other pages are loaded, until this page is erased or the cache dropped. In a read that
// began without the lock it may throw Restart.
NtxIndex::Page& NtxIndex::page(std::uint32_t off) {
  auto it = cache_.find(off);
  if (it != cache_.end()) return it->second;
  if (mode_ != OpenMode::Exclusive && !locked_) {
    // The cached pages were those of the header's state; reading more needs the lock, and the
    // header must still be the one they belong to.
    lockForRead();
    // The pages the caller has walked so far came from the old tree. Mixing them with a newly read
    // one could lead anywhere, so the whole read starts over.
    if (!headerUnchanged()) {
      dropCache();
      readHeader();
      throw Restart{};
    }
  }
  if (off < kPage || off % kPage != 0) damaged("page offset " + std::to_string(off) + " out of range");
  // The remembered length may lag behind the file, so the size is asked again before the offset is
  // called wrong.
  if (static_cast<off_t>(off) + kPage > end_) {
    end_ = file_.size();
    if (static_cast<off_t>(off) + kPage > end_) damaged("page offset " + std::to_string(off) + " out of range");
  }
  unsigned char b[kPage];
  file_.readExact(off, b, kPage, "index page");
  Page p;
  p.off = off;
  p.n = getU16(b);
  if (p.n > maxItems_) damaged("page at " + std::to_string(off) + " holds " + std::to_string(p.n) + " keys");
  const int ks = info_.keySize;
  p.child.resize(static_cast<size_t>(p.n) + 1);
  p.rec.resize(static_cast<size_t>(p.n));
  p.keys.resize(static_cast<size_t>(p.n) * static_cast<size_t>(ks));
  int zeros = 0;
  for (int i = 0; i <= p.n; ++i) {
    // The offset table is followed, because items may lie in the page in any order. In memory they
    // are put in item order, which is also how writePage stores them.
    int o = getU16(b + 2 + 2 * i);
    // An item must begin behind the offsets in use and end within the page, or the reads below
    // would leave the buffer.
    if (o < 2 + 2 * (p.n + 1) || o + itemSize_ > kPage)
      damaged("item offset " + std::to_string(o) + " out of range in page " + std::to_string(off));
    std::uint32_t c = getU32(b + o);
    p.child[static_cast<size_t>(i)] = c;
    if (c == 0) ++zeros;
    else if (c < kPage || c % kPage != 0) damaged("child page offset " + std::to_string(c) + " out of range");
    if (i < p.n) {
      p.rec[static_cast<size_t>(i)] = getU32(b + o + 4);
      std::memcpy(p.keys.data() + static_cast<size_t>(i) * static_cast<size_t>(ks), b + o + 8, static_cast<size_t>(ks));
    }
  }
  // A leaf has no children at all and a branch has one in each slot. With 3 entries there are 4
  // children, so 0 or 4 zeros pass and 1 to 3 mean damage. The walks rely on this when they look
  // at a single child to tell a leaf.
  if (zeros != 0 && zeros != p.n + 1) damaged("page " + std::to_string(off) + " mixes leaf and branch items");
  // The page enters the cache after all checks, so a damaged one is checked again, and refused
  // again, on the next call.
  return cache_.emplace(off, std::move(p)).first->second;
}

// Writes the page in full, with its items back in order. The cache is not touched: a page built
// outside it has to be added by the caller.
void NtxIndex::writePage(const Page& p) {
  unsigned char b[kPage];
  const int ks = info_.keySize;
  encodePage(b, maxItems_, itemSize_, ks, p.n, [&](int i) { return p.child[static_cast<size_t>(i)]; },
             [&](int i) { return p.rec[static_cast<size_t>(i)]; },
             [&](int i) { return p.keys.data() + static_cast<size_t>(i) * static_cast<size_t>(ks); });
  file_.writeAt(p.off, b, kPage);
  if (static_cast<off_t>(p.off) + kPage > end_) end_ = static_cast<off_t>(p.off) + kPage;
}

// Decides whether the head of the free list may be reused. It has to lie within the file, be out
// of the tree's reach and hold no keys; a wrong list would otherwise have a live page overwritten.
bool NtxIndex::reallyFree(std::uint32_t off) {
  if (off < kPage || off % kPage != 0 || static_cast<off_t>(off) + kPage > end_ || off == root_) return false;
  // The first call walks the whole tree and loads its pages. Later calls use the set, which
  // allocPage and freePage keep up to date until dropCache forgets it.
  if (!liveKnown_) {
    // Every page the tree reaches, once; then kept up to date by our own allocations.
    live_.clear();
    std::vector<std::uint32_t> todo{root_};
    while (!todo.empty()) {
      std::uint32_t o = todo.back();
      todo.pop_back();
      // A page met a second time is not followed again, so the walk ends even where pages point
      // back at each other.
      if (!live_.insert(o).second) continue;
      if (live_.size() > pageCount()) damaged("the tree reaches more pages than the file holds");
      const Page& p = page(o);
      for (std::uint32_t c : p.child)
        if (c) todo.push_back(c);
    }
    liveKnown_ = true;
  }
  if (live_.count(off)) return false;
  // A page we freed holds no keys; anything else is not ours to reuse.
  try {
    return page(off).n == 0;
  } catch (const Error&) {
    // A page that fails its checks is simply not reused; the update goes on with a new page from
    // the end of the file.
    return false;
  }
}

// Hands out the offset of a page but writes nothing there; the caller has to write it. Free pages
// are used first.
std::uint32_t NtxIndex::allocPage() {
  if (free_ && reallyFree(free_)) {
    std::uint32_t off = free_;
    std::uint32_t next = page(off).child[0];
    // A broken link ends the free list here. The page itself is still good to use; what followed
    // it just stays unused.
    if (next != 0 && (next < kPage || next % kPage != 0 || static_cast<off_t>(next) + kPage > end_ || next == off)) next = 0;
    free_ = next;
    // The empty image loaded by reallyFree has to go: insert adds the new page with emplace, which
    // would keep an entry that is already there.
    cache_.erase(off);
    live_.insert(off);
    return off;
  }
  // No free list, or one that leads into the tree: new pages go to the end of the file.
  free_ = 0;
  // end_ moves before anything is written, so two calls in a row give different pages. With
  // 1024-byte pages and end_ at 5120 they return 5120 and 6144.
  std::uint32_t off = static_cast<std::uint32_t>(end_);
  end_ += kPage;
  if (liveKnown_) live_.insert(off);
  return off;
}

// Puts the page at the head of the free list. It is stored without keys, its single child being
// the old head: with free_ at 3072, freeing 5120 writes 3072 into that page and sets free_ to
// 5120. References to the page end at the first erase, so callers copy its offset beforehand. The
// header takes over the new head in writeHeader.
void NtxIndex::freePage(std::uint32_t off) {
  cache_.erase(off);
  live_.erase(off);
  Page p;
  p.off = off;
  p.n = 0;
  p.child = {free_};
  writePage(p);
  cache_.erase(off);
  free_ = off;
}

// The last write of an update: the new counter tells other opens that their cached pages are out
// of date.
void NtxIndex::writeHeader() {
  ++counter_;
  unsigned char* h = header_;
  putU16(h + 2, counter_);
  putU32(h + 4, root_);
  putU32(h + 8, free_);
  // The counts carry the same counter value, which is what readHeader checks. Where they are
  // unknown the mark is wiped, so that old counts cannot come to match later.
  if (statsKnown_) {
    std::memcpy(h + 548, kStatsMark, 4);
    putU16(h + 552, counter_);
    putU16(h + 554, 0);
    putU32(h + 556, keyCount_);
    putU32(h + 560, maxRecno_);
  } else {
    std::memset(h + 548, 0, 16);
  }
  // Counter, root, free head and counts go out in one write. It begins behind the 2-byte signature
  // and ends with the counts, at byte 563.
  file_.writeAt(2, h + 2, 562);
}

// Compares just as many bytes as the shorter of the two has, so an entry "ABC" counts as equal to
// the search key "AB". Searching by the beginning of a key rests on this. A search key longer than
// the entry, with the same beginning, sorts after it.
int NtxIndex::cmpKey(std::string_view entryKey, std::string_view key) const {
  size_t n = std::min(key.size(), entryKey.size());
  int c = std::memcmp(entryKey.data(), key.data(), n);
  if (c != 0) return c;
  if (key.size() > entryKey.size()) return -1;
  return 0;
}

// ---- paths: every step but the last holds the child index taken; the last holds an entry
// index (or one past the entries while being normalised).
bool NtxIndex::normalizeForward(Path& path) {
  // Leaves pages whose entries are used up. The index in the parent names the child that was
  // taken, and the entry with the same index is the one that follows that child, so after child 2
  // comes the parent's entry 2. An empty path means there is no further entry.
  while (!path.empty()) {
    Step& top = path.back();
    if (top.idx < page(top.page).n) return true;
    path.pop_back();
  }
  return false;
}

// Extends the path to the first entry of the subtree at off. The steps already in the path are
// needed: if the leaf is empty, the next entry is found in a page above.
bool NtxIndex::descendLeft(std::uint32_t off, Path& path) {
  for (;;) {
    if (path.size() > static_cast<size_t>(maxDepth())) damaged("tree deeper than its pages allow (a cycle)");
    path.push_back({off, 0});
    Page& p = page(off);
    if (p.child[0] == 0) break;
    off = p.child[0];
  }
  return normalizeForward(path);
}


bool NtxIndex::descendRight(std::uint32_t off, Path& path) {
  for (;;) {
    if (path.size() > static_cast<size_t>(maxDepth())) damaged("tree deeper than its pages allow (a cycle)");
    Page& p = page(off);
    // The step first stands behind the last entry, which is also the index of the rightmost child.
    path.push_back({off, p.n});
    if (p.child[static_cast<size_t>(p.n)] == 0) break;
    off = p.child[static_cast<size_t>(p.n)];
  }
  // Step back to the entry before each "after" position.
  while (!path.empty()) {
    // With n entries this lands on entry n - 1. An empty page is left, and the entry before it in
    // the parent is taken; this also holds for steps the path had before the call.
    if (path.back().idx > 0) {
      --path.back().idx;
      return true;
    }
    path.pop_back();
  }
  return false;
}

// The entry after entry i is the leftmost one below child i + 1, or entry i + 1 itself in a leaf.
// The path must stand on an entry.
bool NtxIndex::stepForward(Path& path) {
  Step& top = path.back();
  Page& p = page(top.page);
  std::uint32_t c = p.child[static_cast<size_t>(top.idx) + 1];
  // Moved before the descent, so the step names the child taken. It also has to happen here
  // because descendLeft adds to the path, which may move its steps and leave top dangling.
  ++top.idx;
  if (c) return descendLeft(c, path);
  return normalizeForward(path);
}

// The entry before entry i is the rightmost one below child i. The index already names that child,
// so it stays as it is for the descent. In a leaf the search goes left, or up until a page has an
// entry to the left.
bool NtxIndex::stepBack(Path& path) {
  Step& top = path.back();
  Page& p = page(top.page);
  std::uint32_t c = p.child[static_cast<size_t>(top.idx)];
  if (c) return descendRight(c, path);
  while (!path.empty()) {
    if (path.back().idx > 0) {
      --path.back().idx;
      return true;
    }
    path.pop_back();
  }
  return false;
}

// Copies the entry out, so it outlives the cached page. The path must stand on an entry, not
// behind the last one.
void NtxIndex::entryAt(const Path& path, NtxEntry& out) {
  const Step& top = path.back();
  Page& p = page(top.page);
  out.key.assign(p.key(top.idx, info_.keySize));
  out.recno = p.rec[static_cast<size_t>(top.idx)];
}

// Finds the first entry not less than key and recno; with upper, the first whose key is greater,
// and recno is ignored. For the keys A1, A2, B1 and the search key "A" the plain form stands on A1
// and the upper one on B1. False means that no such entry exists, and the path is then empty.
bool NtxIndex::lowerBound(std::string_view key, std::uint32_t recno, bool upper, Path& path) {
  path.clear();
  std::uint32_t off = root_;
  const int ks = info_.keySize;
  for (;;) {
    if (path.size() > static_cast<size_t>(maxDepth())) damaged("tree deeper than its pages allow (a cycle)");
    Page& p = page(off);
    int lo = 0, hi = p.n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = cmpKey(p.key(mid, ks), key);
      bool ge = upper ? c > 0 : (c > 0 || (c == 0 && p.rec[static_cast<size_t>(mid)] >= recno));
      if (ge) hi = mid;
      else lo = mid + 1;
    }
    // The search goes down to a leaf even when an entry here matches, because an earlier match may
    // lie in the child to its left. If there is none, normalizeForward climbs back to this entry,
    // which has the same index as the child.
    path.push_back({off, lo});
    std::uint32_t c = p.child[static_cast<size_t>(lo)];
    if (!c) break;
    off = c;
  }
  return normalizeForward(path);
}

// Finds exactly this key and record number. The direct search serves files whose equal keys are in
// record order; the slower walk below serves the others.
bool NtxIndex::locate(const NtxEntry& e, Path& path) {
  NtxEntry got;
  if (lowerBound(e.key, e.recno, false, path)) {
    entryAt(path, got);
    if (got.recno == e.recno && got.key == e.key) return true;
  }
  // Files written elsewhere may keep equal keys in another order: walk the run of equal keys.
  if (!lowerBound(e.key, 0, false, path)) return false;
  // More steps than the file has room for entries mean that the walk is going in circles.
  const std::uint64_t most = pageCount() * static_cast<std::uint64_t>(maxItems_ + 1);
  for (std::uint64_t steps = 0;; ++steps) {
    if (steps > most) damaged("more keys than the file can hold (a cycle)");
    entryAt(path, got);
    if (got.key != e.key) return false;
    if (got.recno == e.recno) return true;
    if (!stepForward(path)) return false;
  }
}

// A full comparison, unlike cmpKey: a key that is the beginning of another sorts before it, and
// equal keys are ordered by record number.
int NtxIndex::cmpEntry(const NtxEntry& a, const NtxEntry& b) const {
  size_t n = std::min(a.key.size(), b.key.size());
  int c = std::memcmp(a.key.data(), b.key.data(), n);
  if (c != 0) return c;
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size() ? -1 : 1;
  return a.recno < b.recno ? -1 : a.recno > b.recno ? 1 : 0;
}

bool NtxIndex::first(NtxEntry& out) {
  return reading([&] {
    Path path;
    if (!descendLeft(root_, path)) return false;
    entryAt(path, out);
    return true;
  });
}

bool NtxIndex::last(NtxEntry& out) {
  return reading([&] {
    Path path;
    if (!descendRight(root_, path)) return false;
    entryAt(path, out);
    return true;
  });
}

// Finds the first entry at or after the key, which need not match it; the caller compares. A short
// key finds the first entry that begins with it, and a key that is too long is cut to the index's
// width.
bool NtxIndex::seek(std::string_view key, NtxEntry& out) {
  if (key.size() > static_cast<size_t>(info_.keySize)) key = key.substr(0, static_cast<size_t>(info_.keySize));
  return reading([&] {
    Path path;
    if (!lowerBound(key, 0, false, path)) return false;
    entryAt(path, out);
    return true;
  });
}

bool NtxIndex::seekLast(std::string_view key, NtxEntry& out) {
  if (key.size() > static_cast<size_t>(info_.keySize)) key = key.substr(0, static_cast<size_t>(info_.keySize));
  return reading([&] {
    Path path;
    // Goes to the first entry past the key and one step back. With A1, A2, B1 and the key "A" that
    // is B1, then A2. If nothing is greater, the last entry of the tree is the answer.
    bool ok = lowerBound(key, 0, true, path) ? stepBack(path) : descendRight(root_, (path.clear(), path));
    if (!ok) return false;
    entryAt(path, out);
    return true;
  });
}

// A step must move on in key order: where it does not, the keys are out of order and another
// step would come back here (a skip would go round for ever).
bool NtxIndex::next(const NtxEntry& cur, NtxEntry& out) {
  return reading([&] {
    Path path;
    // The current entry may have been removed since it was read. The search then takes the first
    // entry after its place: with (K,7) gone and (K,5) and (K,9) left, it goes on at (K,9).
    if (locate(cur, path)) {
      if (!stepForward(path)) return false;
    } else if (!lowerBound(cur.key, cur.recno + 1, false, path)) {
      return false;
    }
    NtxEntry got;
    entryAt(path, got);
    int c = std::memcmp(got.key.data(), cur.key.data(), std::min(got.key.size(), cur.key.size()));
    if (c < 0 || (c == 0 && got.recno == cur.recno))
      damaged("keys out of order (the step after record " + std::to_string(cur.recno) + " leads back to record " +
              std::to_string(got.recno) + ")");
    // out is written after the last use of cur, so both may be the same object. On false it keeps
    // its old value.
    out = std::move(got);
    return true;
  });
}

bool NtxIndex::prev(const NtxEntry& cur, NtxEntry& out) {
  return reading([&] {
    Path path;
    bool ok;
    // If the entry is gone, the step back starts from the first entry after its place. If nothing
    // follows either, the entry before it is the last one of the tree.
    if (locate(cur, path)) ok = stepBack(path);
    else if (lowerBound(cur.key, cur.recno, false, path)) ok = stepBack(path);
    else ok = descendRight(root_, (path.clear(), path));
    if (!ok) return false;
    NtxEntry got;
    entryAt(path, got);
    int c = std::memcmp(got.key.data(), cur.key.data(), std::min(got.key.size(), cur.key.size()));
    if (c > 0 || (c == 0 && got.recno == cur.recno))
      damaged("keys out of order (the step before record " + std::to_string(cur.recno) + " leads on to record " +
              std::to_string(got.recno) + ")");
    out = std::move(got);
    return true;
  });
}

// Estimates where the entry lies, as a fraction from 0 to 1, without counting keys. Each page
// divides its share evenly among its n + 1 slots, and the half puts the entry in the middle of its
// own. The second of 3 entries in a single leaf gives 1.5 / 4 = 0.375. An entry that is not found
// gives 0.
double NtxIndex::position(const NtxEntry& cur) {
  return reading([&] {
    Path path;
    if (!locate(cur, path)) return 0.0;
    double pos = 0, scale = 1;
    for (auto& s : path) {
      int n = page(s.page).n;
      pos += scale * (s.idx + (&s == &path.back() ? 0.5 : 0.0)) / (n + 1);
      scale /= (n + 1);
    }
    return pos;
  });
}

bool NtxIndex::atPosition(double posIn, NtxEntry& out) {
  return reading([&] { return atPositionWalk(posIn, out); });
}

// The way back from position(): 0.375 in a leaf of 3 entries gives 0.375 * 4 = 1.5, so slot 1, the
// second entry.
bool NtxIndex::atPositionWalk(double pos, NtxEntry& out) {
  pos = std::clamp(pos, 0.0, 1.0);
  Path path;
  std::uint32_t off = root_;
  for (;;) {
    if (path.size() > static_cast<size_t>(maxDepth())) damaged("tree deeper than its pages allow (a cycle)");
    Page& p = page(off);
    // The limit is for position 1.0, which would give slot n + 1, one past the last child.
    int slot = std::min(static_cast<int>(pos * (p.n + 1)), p.n);
    // What is left of the fraction is the place within the chosen child.
    pos = pos * (p.n + 1) - slot;
    std::uint32_t c = p.child[static_cast<size_t>(slot)];
    if (!c) {
      // A leaf has n + 1 slots but n entries, so the last slot is given to the last entry. For an
      // empty leaf the index is 0, and normalizeForward then moves on.
      path.push_back({off, std::min(slot, std::max(p.n - 1, 0))});
      break;
    }
    path.push_back({off, slot});
    off = c;
  }
  // When nothing follows the place found, the last entry of the tree is taken; false is left for
  // an empty index.
  if (!normalizeForward(path) && !descendRight(root_, (path.clear(), path))) return false;
  entryAt(path, out);
  return true;
}

// Adds an entry, with the key cut or filled with spaces to the index's width. The entry goes into
// a leaf, and a page that gets too full is split, which hands one entry up to its parent.
void NtxIndex::insert(std::string_view key, std::uint32_t recno) {
  WriteGuard g(*this);
  const int ks = info_.keySize;
  std::string k(key.substr(0, std::min(key.size(), static_cast<size_t>(ks))));
  k.resize(static_cast<size_t>(ks), ' ');
  Path path;
  // In a unique index the first record with a key keeps it; a further one is left out without an
  // error. done() is still needed, or the guard would treat this as a failed update.
  if (info_.unique) {
    if (lowerBound(k, 0, false, path)) {
      NtxEntry e;
      entryAt(path, e);
      if (e.key == k) {
        g.done();
        return;
      }
    }
  }
  // Descend to the leaf position without normalising.
  path.clear();
  // lowerBound cannot be used here: it ends on an entry, which may be in a branch, or on nothing
  // at all for a key behind the last one. Inserting needs the leaf slot itself.
  std::uint32_t off = root_;
  for (;;) {
    if (path.size() > static_cast<size_t>(maxDepth())) damaged("tree deeper than its pages allow (a cycle)");
    Page& p = page(off);
    int lo = 0, hi = p.n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = cmpKey(p.key(mid, ks), k);
      if (c > 0 || (c == 0 && p.rec[static_cast<size_t>(mid)] >= recno)) hi = mid;
      else lo = mid + 1;
    }
    path.push_back({off, lo});
    std::uint32_t c = p.child[static_cast<size_t>(lo)];
    if (!c) break;
    off = c;
  }
  // Unknown counts stay unknown, since there is no number to count on from.
  if (statsKnown_) {
    ++keyCount_;
    maxRecno_ = std::max(maxRecno_, recno);
  }
  // Insert into the leaf, then split upwards while a page overflows.
  std::uint32_t newChild = 0, rec = recno;
  std::string ikey = k;
  // Each round puts one entry, with newChild as its left child, into the page of that level. The
  // page index in the path fits without change, because the old child keeps its offset and so
  // stays to the right of the new entry.
  for (size_t level = path.size(); level-- > 0;) {
    Page& p = page(path[level].page);
    int i = path[level].idx;
    p.keys.insert(static_cast<size_t>(i) * static_cast<size_t>(ks), ikey);
    p.rec.insert(p.rec.begin() + i, rec);
    p.child.insert(p.child.begin() + i, newChild);
    ++p.n;
    // A page may hold one entry too many in memory, but it is not written in that state.
    if (p.n <= maxItems_) {
      writePage(p);
      g.done();
      return;
    }
    // The middle entry moves up. With a limit of 4 the overfull page has 5 and m is 2: entries 0
    // and 1 go to the new left page, entry 2 to the parent, and 3 and 4 stay.
    int m = p.n / 2;
    Page left;
    left.off = allocPage();
    Page& pp = page(path[level].page);  // still valid: the cache is node-based
    left.n = m;
    left.rec.assign(pp.rec.begin(), pp.rec.begin() + m);
    left.keys.assign(pp.keys, 0, static_cast<size_t>(m) * static_cast<size_t>(ks));
    left.child.assign(pp.child.begin(), pp.child.begin() + m + 1);
    // Taken before the erase below, which removes this entry from the page along with the left
    // half.
    rec = pp.rec[static_cast<size_t>(m)];
    ikey.assign(pp.key(m, ks));
    pp.rec.erase(pp.rec.begin(), pp.rec.begin() + m + 1);
    pp.keys.erase(0, static_cast<size_t>(m + 1) * static_cast<size_t>(ks));
    pp.child.erase(pp.child.begin(), pp.child.begin() + m + 1);
    pp.n -= m + 1;
    writePage(left);
    writePage(pp);
    cache_.emplace(left.off, left);
    newChild = left.off;
  }
  // The root split: a new root over the two halves.
  Page r;
  // Reached when the root itself was split. The old root page now holds the right half, so it
  // becomes the second child. The file points to the new root once done() has written the header.
  r.off = allocPage();
  r.n = 1;
  r.rec = {rec};
  r.keys = ikey;
  r.child = {newChild, root_};
  writePage(r);
  cache_.emplace(r.off, r);
  root_ = r.off;
  g.done();
}

// Lowers the recorded highest record when the table has become shorter. Otherwise requireMatches
// would refuse the index: a mark of 120 against a table that now ends at 100.
void NtxIndex::tableEndsAt(std::uint32_t lastRec) {
  WriteGuard g(*this);
  if (statsKnown_ && maxRecno_ > lastRec) {
    maxRecno_ = lastRec;
    g.done();
  }
}

// Removes exactly this key and record number and answers false if they are not there. The key is
// cut or filled like in insert, so both see the same bytes.
bool NtxIndex::remove(std::string_view key, std::uint32_t recno) {
  WriteGuard g(*this);
  const int ks = info_.keySize;
  std::string k(key.substr(0, std::min(key.size(), static_cast<size_t>(ks))));
  k.resize(static_cast<size_t>(ks), ' ');
  Path path;
  if (!locate(NtxEntry{k, recno}, path)) {
    g.done();
    return false;
  }
  // maxRecno_ is left as it is: finding the new highest record would take a walk over all entries,
  // so after a removal it is an upper bound.
  if (statsKnown_ && keyCount_ > 0) --keyCount_;
  Step at = path.back();
  Page& p = page(at.page);
  std::uint32_t c = p.child[static_cast<size_t>(at.idx)];
  if (c) {
    // A branch entry: take its predecessor from the leaf below, then remove that from the leaf.
    Path sub = path;
    // The entry just before a branch entry is the last one of the rightmost leaf below its left
    // child. Moving it up keeps the key order and leaves the branch page's children as they are.
    std::uint32_t off = c;
    for (;;) {
      if (sub.size() > static_cast<size_t>(maxDepth())) damaged("tree deeper than its pages allow (a cycle)");
      Page& q = page(off);
      // Index n names the rightmost child taken here; fixUnderflow later reads it to find the
      // siblings.
      sub.push_back({off, q.n});
      if (!q.child[static_cast<size_t>(q.n)]) break;
      off = q.child[static_cast<size_t>(q.n)];
    }
    Page& leaf = page(sub.back().page);
    if (leaf.n == 0) damaged("empty leaf page " + std::to_string(leaf.off));
    int li = leaf.n - 1;
    Page& bp = page(at.page);
    bp.rec[static_cast<size_t>(at.idx)] = leaf.rec[static_cast<size_t>(li)];
    bp.keys.replace(static_cast<size_t>(at.idx) * static_cast<size_t>(ks), static_cast<size_t>(ks), leaf.key(li, ks));
    writePage(bp);
    leaf.rec.pop_back();
    leaf.keys.resize(static_cast<size_t>(li) * static_cast<size_t>(ks));
    // All children of a leaf are zero, so it does not matter which one goes; their number just has
    // to stay one above the entries.
    leaf.child.pop_back();
    leaf.n = li;
    writePage(leaf);
    sub.back().idx = li;
    // The leaf is the page that lost an entry, so the repair has to start there and not at the
    // branch page.
    path = std::move(sub);
  } else {
    p.rec.erase(p.rec.begin() + at.idx);
    p.keys.erase(static_cast<size_t>(at.idx) * static_cast<size_t>(ks), static_cast<size_t>(ks));
    p.child.erase(p.child.begin() + at.idx);
    --p.n;
    writePage(p);
  }
  fixUnderflow(path);
  g.done();
  return true;
}

// Goes up from the page that lost an entry. A page below half_ takes one entry from a sibling that
// can spare it, or else is merged with a sibling, which costs the parent an entry and moves the
// question one level up.
void NtxIndex::fixUnderflow(Path& path) {
  const int ks = info_.keySize;
  const size_t kss = static_cast<size_t>(ks);
  while (!path.empty()) {
    Page& p = page(path.back().page);
    // The root may hold fewer than half_. When a merge has taken its last entry, its single child
    // becomes the root and the tree loses a level. An empty root without children is an empty
    // index and stays.
    if (path.size() == 1) {
      if (p.n == 0 && p.child[0] != 0) {
        std::uint32_t old = p.off;
        root_ = p.child[0];
        freePage(old);
      }
      return;
    }
    if (p.n >= half_) return;
    Step parent = path[path.size() - 2];
    Page& pp = page(parent.page);
    int ci = parent.idx;
    // These references stay valid together: a writer holds the lock, so loading one page does not
    // drop the others.
    Page* left = ci > 0 ? &page(pp.child[static_cast<size_t>(ci) - 1]) : nullptr;
    Page* right = ci < pp.n ? &page(pp.child[static_cast<size_t>(ci) + 1]) : nullptr;
    Page& cur = page(path.back().page);
    // The entry goes round through the parent, which keeps the order. With half_ 2, left 10 20 30,
    // separator 40 and this page 50, the result is left 10 20, separator 30 and this page 40 50.
    // Left's last child moves along as the first child here.
    if (left && left->n > half_) {
      int s = ci - 1;
      cur.keys.insert(0, pp.key(s, ks));
      cur.rec.insert(cur.rec.begin(), pp.rec[static_cast<size_t>(s)]);
      cur.child.insert(cur.child.begin(), left->child.back());
      ++cur.n;
      pp.keys.replace(static_cast<size_t>(s) * kss, kss, left->key(left->n - 1, ks));
      pp.rec[static_cast<size_t>(s)] = left->rec.back();
      left->keys.resize(static_cast<size_t>(left->n - 1) * kss);
      left->rec.pop_back();
      left->child.pop_back();
      --left->n;
      writePage(*left);
      writePage(cur);
      writePage(pp);
      return;
    }
    // The mirror image: the separator is added at the end, together with the first child of the
    // right page, and the right page's first entry replaces it.
    if (right && right->n > half_) {
      int s = ci;
      cur.keys.append(pp.key(s, ks));
      cur.rec.push_back(pp.rec[static_cast<size_t>(s)]);
      cur.child.push_back(right->child.front());
      ++cur.n;
      pp.keys.replace(static_cast<size_t>(s) * kss, kss, right->key(0, ks));
      pp.rec[static_cast<size_t>(s)] = right->rec.front();
      right->keys.erase(0, kss);
      right->rec.erase(right->rec.begin());
      right->child.erase(right->child.begin());
      --right->n;
      writePage(*right);
      writePage(cur);
      writePage(pp);
      return;
    }
    // Merge with a sibling through the separating entry.
    Page* a = left ? left : &cur;
    // a is the left page of the pair in both cases, so the entries can simply be joined: a, the
    // separator, then b. With half_ at half of maxItems_, as writeFile sets it, at most (half_ -
    // 1) + half_ + 1 entries come together, which fits one page.
    Page* b = left ? &cur : right;
    int s = left ? ci - 1 : ci;
    if (!b) return;  // a lone child: nothing to merge with
    a->keys.append(pp.key(s, ks));
    a->rec.push_back(pp.rec[static_cast<size_t>(s)]);
    a->keys.append(b->keys);
    a->rec.insert(a->rec.end(), b->rec.begin(), b->rec.end());
    a->child.insert(a->child.end(), b->child.begin(), b->child.end());
    a->n += 1 + b->n;
    pp.keys.erase(static_cast<size_t>(s) * kss, kss);
    pp.rec.erase(pp.rec.begin() + s);
    // The slot behind the separator pointed to b, while a keeps its place at s.
    pp.child.erase(pp.child.begin() + s + 1);
    --pp.n;
    // Copied now, because freePage erases b from the cache.
    std::uint32_t gone = b->off;
    writePage(*a);
    writePage(pp);
    freePage(gone);
    path.pop_back();
  }
}

// Calls fn for each entry in key order, with the lock held for the whole walk. It does not go
// through reading(), where a restart would give fn the same entries twice; with the lock taken at
// once none can occur. The entry object is reused, so fn has to copy what it keeps.
void NtxIndex::forEach(const std::function<void(const NtxEntry&)>& fn) {
  ReadGuard g(*this, true);
  Path path;
  if (!descendLeft(root_, path)) return;
  NtxEntry e;
  const std::uint64_t most = pageCount() * static_cast<std::uint64_t>(maxItems_ + 1);
  std::uint64_t steps = 0;
  do {
    if (++steps > most) damaged("more keys than the file can hold (a cycle)");
    entryAt(path, e);
    fn(e);
  } while (stepForward(path));
}

// Checks the whole file and returns the problems found, an empty list when there are none. With
// maxRecno 0 the record numbers have no upper limit. It starts from the file, not from cached
// pages.
std::vector<std::string> NtxIndex::check(std::uint32_t maxRecno) {
  std::vector<std::string> problems;
  try {
    ReadGuard g(*this, true);
    dropCache();
    readHeader();
    std::unordered_set<std::uint32_t> seen;
    auto problem = [&](std::string p) {
      // Stops collecting soon after 20, and the list is cut to 20 at the end, so a badly damaged
      // file does not fill memory with messages.
      if (problems.size() <= 20) problems.push_back(std::move(p));
    };
    int leafDepth = -1;
    std::string prevKey;
    std::uint32_t prevRec = 0;
    bool havePrev = false;
    std::uint64_t entries = 0;
    const int ks = info_.keySize;
    auto visitEntry = [&](std::string_view key, std::uint32_t rec) {
      ++entries;
      if (rec == 0 || (maxRecno && rec > maxRecno)) problem("record number " + std::to_string(rec) + " out of range");
      if (havePrev) {
        // Equal keys are a fault just in a unique index. Their record order is not judged, since
        // locate also copes with files that keep another one.
        int c = std::memcmp(prevKey.data(), key.data(), key.size());
        if (c > 0 || (c == 0 && info_.unique)) problem("keys out of order at record " + std::to_string(rec));
      }
      prevKey.assign(key);
      prevRec = rec;
      havePrev = true;
    };
    std::function<void(std::uint32_t, int)> walk = [&](std::uint32_t off, int depth) {
      if (depth > maxDepth()) damaged("tree deeper than its pages allow (a cycle)");
      if (!seen.insert(off).second) {
        problem("page " + std::to_string(off) + " is reached twice");
        return;
      }
      Page p = page(off);  // a copy: the walk below may evict nothing, but stay safe
      if (p.n == 0 && off != root_) problem("page " + std::to_string(off) + " holds no keys");
      bool leaf = p.child[0] == 0;
      if (leaf) {
        if (leafDepth < 0) leafDepth = depth;
        else if (leafDepth != depth) problem("leaves at different depths");
      }
      for (int i = 0; i <= p.n; ++i) {
        // Child i comes before entry i, so visitEntry sees the keys in index order across all
        // pages. The last child has no entry after it.
        if (!leaf) walk(p.child[static_cast<size_t>(i)], depth + 1);
        if (i < p.n) visitEntry(p.key(i, ks), p.rec[static_cast<size_t>(i)]);
      }
    };
    walk(root_, 0);
    (void)prevRec;
    // The free list: pages the tree does not reach, each once.
    std::unordered_set<std::uint32_t> freed;
    // Read from the header bytes and not from free_, which readHeader sets to 0 when the offset is
    // bad; the fault would go unseen.
    for (std::uint32_t f = getU32(header_ + 8); f != 0;) {
      if (f < kPage || f % kPage != 0 || static_cast<off_t>(f) + kPage > end_) {
        problem("free page offset " + std::to_string(f) + " out of range");
        break;
      }
      if (seen.count(f)) {
        problem("free page " + std::to_string(f) + " is in use by the tree");
        break;
      }
      if (!freed.insert(f).second) {
        problem("free list goes round at page " + std::to_string(f));
        break;
      }
      unsigned char b[8];
      file_.readExact(f, b, sizeof b, "free page");
      int o = getU16(b + 2);
      if (o + 4 > kPage) break;
      unsigned char c[4];
      file_.readExact(static_cast<off_t>(f) + o, c, sizeof c, "free page");
      f = getU32(c);
    }
    if (statsKnown_ && entries != keyCount_)
      problem("the header counts " + std::to_string(keyCount_) + " keys, the tree holds " + std::to_string(entries));
    if (problems.size() > 20) problems.resize(20);
  } catch (const Error& e) {
    // Damage that stops the walk ends up in the list as well, after what was found before it.
    problems.push_back(e.what());
  }
  return problems;
}

namespace {
// The first bytes of an index header as this program writes them: a table, a memo file or a text
// never reads so (a memo file's first block number may be 6, but its root offset is zero).
bool looksLikeIndexHeader(const unsigned char* h, size_t n) {
  // Judges as far as the bytes go. An index cut to 10 bytes is still recognised by its signature
  // and root, and can so be called damaged rather than foreign.
  if (n < 2 || (getU16(h) & 0xFF) != 6) return false;
  if (n >= 8) {
    const std::uint32_t root = getU32(h + 4);
    if (root < NtxIndex::kPage || root % NtxIndex::kPage != 0) return false;
  }
  if (n >= 22) {
    const unsigned keySize = getU16(h + 14), itemSize = getU16(h + 12), maxItems = getU16(h + 18);
    if (keySize < 1 || keySize > 256 || itemSize != keySize + 8 || maxItems < 2) return false;
  }
  return true;
}
}  // namespace

// A missing or empty file may be built over, and so may anything that begins like an index,
// damaged or not. A file of another kind is refused.
bool NtxIndex::mayBuildOver(const std::string& path) {
  File f;
  if (!f.open(path, false)) return true;  // missing; an unreadable one fails the build by itself
  unsigned char h[32] = {};
  const off_t size = f.size();
  return size == 0 || looksLikeIndexHeader(h, f.readAt(0, h, sizeof h));
}

// Renames the file and returns its new name. For a.ntx the first choice is a.ntx.unbrauchbar, then
// a.ntx-1.unbrauchbar and so on up to 99; names in use are passed over, so an earlier file set
// aside is kept.
std::string NtxIndex::setAside(const std::string& path, const char* op) {
  rt::sys::refuseProgramFile(path, op);
  for (int k = 0; k < 100; ++k) {
    const std::string name = path + (k ? "-" + std::to_string(k) : "") + ".unbrauchbar";
    if (::access(name.c_str(), F_OK) == 0) continue;
    // Held while it goes, as any file replaced: an open that reached it opens again.
    File held;
    if (held.openLocked(path, true, true) == File::Locked::Held)
      throw Error(ErrorCode::Share, "index is in use by another process", op, {}, path);
    if (::rename(path.c_str(), name.c_str()) != 0)
      throw osError(ErrorCode::Create, "not an index file: it cannot be set aside", errno, op, path);
    return name;
  }
  throw Error(ErrorCode::Create, "not an index file: no free name to set it aside", op, {}, path);
}

// Reads key expression, sizes and tag without opening the index or waiting for a lock. Anything
// that does not hold a full header page, or has no end to its key expression within 256 bytes,
// gives nothing.
std::optional<NtxInfo> NtxIndex::headerInfo(const std::string& path) {
  File f;
  if (!f.open(path, false)) return std::nullopt;
  unsigned char h[kPage] = {};
  if (f.readAt(0, h, kPage) != static_cast<size_t>(kPage) || !looksLikeIndexHeader(h, kPage)) return std::nullopt;
  NtxInfo info;
  info.keySize = getU16(h + 14);
  info.keyDec = getU16(h + 16);
  size_t n = 0;
  while (n < 256 && h[22 + n] != 0) ++n;
  if (n == 0 || n == 256) return std::nullopt;
  info.keyExpr = Text::fromBytes(std::string(reinterpret_cast<const char*>(h + 22), n));
  info.unique = h[278] != 0;
  for (size_t i = 0; i < 11 && h[536 + i] >= 0x20 && h[536 + i] < 0x7F; ++i) info.tag += static_cast<char>(h[536 + i]);
  return info;
}

// Sorts a file into whole, foreign or damaged, with cheap looks at size and first bytes before the
// full check. A missing file returns the state as it was created. Errors that say nothing about
// the content count as whole, so that the build meets and reports them.
IndexFileState NtxIndex::judgeFile(const std::string& path) {
  IndexFileState s;
  {
    File f;
    if (!f.open(path, false)) {
      if (errno != ENOENT) s.kind = IndexFileState::Whole;  // the build says what keeps it out
      return s;
    }
    const off_t size = f.size();
    unsigned char h[32] = {};
    if (size == 0) {
      s.kind = IndexFileState::Damaged;
      s.clause = "die Datei ist leer";
      s.what = "damaged index: the file is empty";
      return s;
    }
    // Asked before the length is judged, so a file of another kind is called foreign and not a
    // damaged index.
    if (!looksLikeIndexHeader(h, f.readAt(0, h, sizeof h))) {
      s.kind = IndexFileState::Foreign;
      s.what = "not an index file";
      return s;
    }
    if (size % kPage != 0) {
      s.kind = IndexFileState::Damaged;
      s.clause = "ihre Länge von " + std::to_string(size) + " Bytes ist kein Vielfaches der Seitengröße von " +
                 std::to_string(kPage) + " Bytes (sie wurde gekürzt oder verlängert)";
      s.what = "damaged index: " + std::to_string(size) + " bytes are no whole number of pages";
      return s;
    }
  }
  try {
    // The file was closed at the end of the block above and is opened again here with its lock. No
    // table is at hand, so record numbers are checked without an upper limit.
    std::vector<std::string> problems = open(path, OpenMode::ReadOnly)->check(0);
    if (problems.empty()) {
      s.kind = IndexFileState::Whole;
      return s;
    }
    s.what = "damaged index: " + problems.front();
  } catch (const Error& e) {
    if (e.code() != ErrorCode::Corruption) {
      s.kind = IndexFileState::Whole;  // in use, unreadable: the build says so
      return s;
    }
    s.what = e.description();
  }
  s.kind = IndexFileState::Damaged;
  s.clause = "ihre Seiten passen nicht zusammen";
  return s;
}

void NtxIndex::build(const std::string& path, const NtxInfo& info, std::string keys, std::vector<std::uint32_t> recnos) {
  // A program under the index's name is refused as every write over one is, before the file is
  // judged as an index that is none: the fault is the name the text gave.
  rt::sys::refuseProgramFile(path, "OrdCreate");
  if (!mayBuildOver(path))
    throw Error(ErrorCode::Create, "not an index file: it is not replaced by one", "OrdCreate", {}, path);
  // The new file is complete before the old one is touched, so an error while sorting or writing
  // leaves the old index as it was.
  TempFile f = buildTemp(path, info, std::move(keys), std::move(recnos));
  // Another process holding the old file open keeps it; one that opens it meanwhile opens again.
  if (!f.holdTarget()) throw Error(ErrorCode::Share, "index is in use by another process", "OrdCreate", {}, path);
  f.publish();
}

void NtxIndex::build(const std::string& path, const NtxInfo& info, const Gather& gather) {
  rt::sys::refuseProgramFile(path, "OrdCreate");
  if (!mayBuildOver(path))
    throw Error(ErrorCode::Create, "not an index file: it is not replaced by one", "OrdCreate", {}, path);
  TempFile f(path);
  auto hold = [&] {
    if (!f.holdTarget()) throw Error(ErrorCode::Share, "index is in use by another process", "OrdCreate", {}, path);
  };
  // Held before the first key is read: whoever had the old file open has stored all it will.
  hold();
  std::string keys;
  std::vector<std::uint32_t> recnos;
  gather(keys, recnos);
  if (!f.holdsTarget()) {
    // There was none: one that took the name meanwhile may hold keys read too early.
    hold();
    if (f.holdsTarget()) {
      keys.clear();
      recnos.clear();
      gather(keys, recnos);
    }
  }
  // The keys are final here, and the target is replaced by publish() after the whole file has been
  // written.
  writeFile(f.file(), path, info, keys, recnos);
  f.publish();
}

namespace {
// The tree of the keys, written level by level from page offset first on (items: record, key, with
// a child on the left of each and one at the end). Answers the root's offset; keyCount, maxRecno
// and end (the offset past the last page) describe what was written.
struct Tree {
  std::uint32_t root = 0, keyCount = 0, maxRecno = 0;
  off_t end = 0;
};
// Sorts the keys and writes the leaves first, then each level above from the entries that separate
// the pages below, until one page is left as the root. Pages are written once, in ascending
// offsets.
Tree writeTree(File& f, off_t first, const NtxInfo& info, const std::string& keys, const std::vector<std::uint32_t>& recnos) {
  const int ks = info.keySize;
  const size_t kss = static_cast<size_t>(ks);
  std::vector<std::uint32_t> order = sortFixedKeys(keys, kss, recnos);
  const char* kd = keys.data();
  if (info.unique) {
    // Of equal keys the first in order stays, which is the one with the lowest record number: for
    // (K,3), (K,8) record 3 is kept.
    auto e = std::unique(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(kd + a * kss, kd + b * kss, kss) == 0;
    });
    order.erase(e, order.end());
  }
  Tree t;
  // Counted after repeated keys are gone, so the figures describe what the tree holds.
  for (std::uint32_t i : order) t.maxRecno = std::max(t.maxRecno, recnos[i]);
  t.keyCount = static_cast<std::uint32_t>(order.size());
  const int itemSize = ks + 8;
  const int M = maxItemsFor(itemSize);
  std::string out;
  // Room for one page beyond the flush limit, so the buffer does not have to grow while pages are
  // added.
  out.reserve((4u << 20) + NtxIndex::kPage);
  off_t outStart = first;
  std::uint32_t nextOff = static_cast<std::uint32_t>(first);
  unsigned char pg[NtxIndex::kPage];
  auto flush = [&]() {
    f.writeAt(outStart, out.data(), out.size());
    outStart += static_cast<off_t>(out.size());
    out.clear();
  };
  std::vector<std::uint32_t> items(std::move(order));  // indexes into keys/recnos
  std::vector<std::uint32_t> children(items.size() + 1, 0);
  auto writeLevelPage = [&](size_t from, int cnt) {
    encodePage(pg, M, itemSize, ks, cnt, [&](int i) { return children[from + static_cast<size_t>(i)]; },
               [&](int i) { return recnos[items[from + static_cast<size_t>(i)]]; },
               [&](int i) { return kd + items[from + static_cast<size_t>(i)] * kss; });
    out.append(reinterpret_cast<const char*>(pg), NtxIndex::kPage);
    if (out.size() >= (4u << 20)) flush();
    // The page may still be in the buffer, but its offset is settled, because pages are written in
    // the order they are numbered. The level above stores this offset as its child.
    std::uint32_t off = nextOff;
    nextOff += NtxIndex::kPage;
    return off;
  };
  for (;;) {
    size_t s = items.size();
    // This also covers an index without keys: one empty leaf, whose single child is 0.
    if (s <= static_cast<size_t>(M)) {
      t.root = writeLevelPage(0, static_cast<int>(s));
      break;
    }
    // A page takes up to M entries, and between two pages one entry goes up. With M 50 and 120
    // entries, P is 171 / 51 = 3; two go up and 118 remain, shared out as 40, 39 and 39. The even
    // spread keeps the last page from ending up nearly empty.
    size_t P = (s + 1 + static_cast<size_t>(M)) / (static_cast<size_t>(M) + 1);
    size_t total = s - (P - 1), base = total / P, extra = total % P;
    std::vector<std::uint32_t> upItems, upChildren;
    upItems.reserve(P);
    upChildren.reserve(P);
    size_t pos = 0;
    for (size_t j = 0; j < P; ++j) {
      size_t cnt = base + (j < extra ? 1 : 0);
      upChildren.push_back(writeLevelPage(pos, static_cast<int>(cnt)));
      pos += cnt;
      // Skipping the separator also keeps entries and children in step: a page of cnt entries used
      // cnt + 1 children, and pos has now moved on by cnt + 1.
      if (j + 1 < P) upItems.push_back(items[pos++]);
    }
    items = std::move(upItems);
    children = std::move(upChildren);
  }
  flush();
  t.end = static_cast<off_t>(nextOff);
  return t;
}

// Refuses what the format cannot hold before anything is written. 255 bytes of key expression
// leave a closing zero in its 256-byte field, and the key bytes must be exactly one key per record
// number.
void checkBuildable(const std::string& path, const NtxInfo& info, const std::string& keys, size_t n) {
  const int ks = info.keySize;
  if (ks < 1 || ks > NtxIndex::kMaxKey)
    throw Error(ErrorCode::Create, "index key length " + std::to_string(ks) + " out of range (1 to 250)", "OrdCreate", {}, path);
  if (info.keyExpr.size() > 255) throw Error(ErrorCode::Create, "key expression too long", "OrdCreate", {}, path);
  if (keys.size() != n * static_cast<size_t>(ks)) throw Error(ErrorCode::Create, "key data does not match", "OrdCreate", {}, path);
}
}  // namespace

// The caller decides when to publish the finished file, or drops it.
TempFile NtxIndex::buildTemp(const std::string& path, const NtxInfo& info, std::string keys,
                             std::vector<std::uint32_t> recnos) {
  TempFile tmp(path);
  writeFile(tmp.file(), path, info, keys, recnos);
  return tmp;
}

// Writes a complete index file: the tree from the second page on, then the header, whose root
// offset is known only after the tree. Header fields not set here stay zero.
void NtxIndex::writeFile(File& f, const std::string& path, const NtxInfo& info, const std::string& keys,
                         const std::vector<std::uint32_t>& recnos) {
  checkBuildable(path, info, keys, recnos.size());
  const int ks = info.keySize;
  const int itemSize = ks + 8;
  const int M = maxItemsFor(itemSize);
  const Tree t = writeTree(f, kPage, info, keys, recnos);
  unsigned char h[kPage] = {};
  putU16(h, 6);
  // The counter starts at 1, and the counts further down carry the same 1; if the two differed,
  // readHeader would take the counts as unknown.
  putU16(h + 2, 1);
  putU32(h + 4, t.root);
  putU32(h + 8, 0);
  putU16(h + 12, static_cast<std::uint32_t>(itemSize));
  putU16(h + 14, static_cast<std::uint32_t>(ks));
  putU16(h + 16, static_cast<std::uint32_t>(info.keyDec));
  putU16(h + 18, static_cast<std::uint32_t>(M));
  // Half of the capacity, so that two pages too small to lend an entry fit into one when
  // fixUnderflow merges them.
  putU16(h + 20, static_cast<std::uint32_t>(M / 2));
  std::memcpy(h + 22, info.keyExpr.bytes().data(), info.keyExpr.size());
  h[278] = info.unique ? 1 : 0;
  std::string tag = info.tag.substr(0, 11);
  std::memcpy(h + 536, tag.data(), tag.size());
  std::memcpy(h + 548, kStatsMark, 4);
  putU16(h + 552, 1);
  putU32(h + 556, t.keyCount);
  putU32(h + 560, t.maxRecno);
  f.writeAt(0, h, kPage);
  // The bytes have to be on disk before the caller puts the file under its name, or a crash could
  // leave the name on an unfinished file.
  f.sync();
}

void NtxIndex::rebuildInPlace(std::string keys, std::vector<std::uint32_t> recnos) {
  // Checked before the guard, so unsuitable keys are refused without taking the lock.
  checkBuildable(path(), info_, keys, recnos.size());
  WriteGuard g(*this);
  // The new tree goes past the end of the file and the header turns to it in one write: a crash
  // before that leaves the old tree, readers of other processes see the counter move. The old
  // pages stay unused until the next build of the file.
  const off_t first = (end_ + kPage - 1) / kPage * kPage;
  const Tree t = writeTree(file_, first, info_, keys, recnos);
  // The tree must reach the disk before the header names it. In the other order a crash could
  // leave a root that points to pages never written.
  file_.sync();
  // The cached pages and the live set describe the old tree, and the new root is set just below.
  dropCache();
  end_ = t.end;
  root_ = t.root;
  free_ = 0;
  statsKnown_ = true;
  keyCount_ = t.keyCount;
  maxRecno_ = t.maxRecno;
  g.done();
  // Once this returns, the switch to the new tree is on disk too.
  file_.sync();
}

}  // namespace rt::db
