#include "rt/db/dbf.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <filesystem>
#include <set>
#include <vector>

#include "rt/db/paths.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {
constexpr int kMemoBlock = 512;
// Code page 850 (DOS Multilingual) in the language driver byte of the header.
constexpr unsigned char kCodePage850 = 0x02;
// A memo without its end mark runs to the end of the file; beyond this it is damage, not text.
constexpr off_t kMaxMemo = 64 << 20;
// Gathered writes: at most this many bytes wait; records at most kGap bytes apart go out in one
// write with the unchanged bytes between them (exclusive use: they are the file's own). A write
// call into a large cached file costs the kernel about as much as copying a few ten KB.
constexpr size_t kMaxGathered = 32u << 20;
constexpr off_t kGap = 16 << 10;
constexpr size_t kMaxRun = 8u << 20;

[[noreturn]] void damaged(const std::string& what, const std::string& path, const char* op = "DbUseArea") {
  throw Error(ErrorCode::Corruption, "damaged table: " + what, op, {}, path);
}

void stampDate(unsigned char* p) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  p[0] = static_cast<unsigned char>(tm.tm_year);  // years since 1900
  p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
  p[2] = static_cast<unsigned char>(tm.tm_mday);
}

std::string headerFor(const Layout& layout, const std::string& keep) {
  size_t hlen = 32 + 32 * layout.fields().size() + 1;
  std::string h(hlen, '\0');
  auto* p = reinterpret_cast<unsigned char*>(h.data());
  if (keep.size() >= 32) std::memcpy(p, keep.data(), 32);  // code page byte and the rest as found
  else p[29] = kCodePage850;  // so that other programs read the umlauts right unasked
  p[0] = layout.hasMemo() ? 0x83 : 0x03;
  stampDate(p + 1);
  putU32(p + 4, 0);
  putU16(p + 8, static_cast<std::uint32_t>(hlen));
  putU16(p + 10, static_cast<std::uint32_t>(layout.recordLength()));
  size_t i = 32;
  for (auto& f : layout.fields()) {
    std::memcpy(p + i, f.name.data(), f.name.size());
    p[i + 11] = static_cast<unsigned char>(f.type);
    if (f.type == 'C') {
      p[i + 16] = static_cast<unsigned char>(f.len & 0xFF);
      p[i + 17] = static_cast<unsigned char>(f.len >> 8);
    } else {
      p[i + 16] = static_cast<unsigned char>(f.len);
      p[i + 17] = static_cast<unsigned char>(f.dec);
    }
    i += 32;
  }
  p[i] = 0x0D;
  return h;
}

// Writes an empty memo file beside path under a temporary name; the caller publishes it after
// the table, so that no table ever refers into a memo file that lost its texts.
TempFile writeNewMemo(const std::string& path) {
  TempFile m(path);
  unsigned char h[kMemoBlock] = {};
  putU32(h, 1);
  h[16] = 0x03;
  m.file().writeAt(0, h, sizeof h);
  return m;
}

// The block number in a memo field's ten characters; 0 for none (blank or no digits).
std::uint64_t memoBlockOf(std::string_view fieldBytes) {
  std::uint64_t block = 0;
  for (char c : fieldBytes)
    if (c >= '0' && c <= '9') block = block * 10 + static_cast<unsigned>(c - '0');
  return block;
}
// Does the note from off on reach its end mark before the file's end (within the longest note)?
bool memoEndsBefore(const File& memo, off_t off, off_t end) {
  char buf[kMemoBlock];
  for (off_t read = 0; off < end && read <= kMaxMemo;) {
    const size_t n = memo.readAt(off, buf, sizeof buf);
    if (n == 0) break;
    if (std::memchr(buf, '\x1A', n)) return true;
    off += static_cast<off_t>(n);
    read += static_cast<off_t>(n);
  }
  return false;
}
}  // namespace

std::string memoPathFor(const std::string& dbfPath) { return siblingWithExt(dbfPath, ".dbt"); }

namespace {
std::mutex gDamageLock;
DamagedTableHandler gDamageHandler;
std::set<std::string> gLeftDamaged;  // tables the user chose to leave as they are, this process
}  // namespace

void setDamagedTableHandler(DamagedTableHandler handler) {
  std::lock_guard g(gDamageLock);
  gDamageHandler = std::move(handler);
}

namespace {
ChangedTableNotice gChangedNotice;
std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
std::string bytesText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " Byte" : " Bytes"); }
std::string recordsText(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " Datensatz" : " Datensätze"); }

// A write that failed part-way (a full disk) may have grown the file by its own bytes: that growth is
// this program's, not another's, and is known as such. Growth past the write's end is left to be told.
void keepOwnGrowth(const File& f, off_t& known, off_t end) {
  try {
    const off_t size = f.size();
    if (size > known && size <= end) known = size;
  } catch (const Error&) {
    // No length to be had: the next look tells it.
  }
}

// The append lock over a step that makes or mends the file, in shared use (a table open alone needs
// none); false when another workstation keeps it.
class AppendHold {
 public:
  explicit AppendHold(Table& t) : t_(t), held_(t.shared() && t.lockAppend()) {}
  ~AppendHold() {
    if (held_) t_.unlockAppend();
  }
  AppendHold(const AppendHold&) = delete;
  AppendHold& operator=(const AppendHold&) = delete;
  explicit operator bool() const { return held_ || !t_.shared(); }

 private:
  Table& t_;
  bool held_;
};
}  // namespace

void setChangedTableNotice(ChangedTableNotice notice) {
  std::lock_guard g(gDamageLock);
  gChangedNotice = std::move(notice);
}

namespace {
UnreadableRecordNotice gUnreadableNotice;
}  // namespace

void setUnreadableRecordNotice(UnreadableRecordNotice notice) {
  std::lock_guard g(gDamageLock);
  gUnreadableNotice = std::move(notice);
}

namespace {
KnownLayouts gKnownLayouts;
}  // namespace

void setKnownLayouts(KnownLayouts known) {
  std::lock_guard g(gDamageLock);
  gKnownLayouts = std::move(known);
}

namespace {
SoleRecords gSoleRecords;
}  // namespace

void setSoleRecords(SoleRecords sole) {
  std::lock_guard g(gDamageLock);
  gSoleRecords = std::move(sole);
}

void DbfTable::lookUpSole() {
  SoleRecords sole;
  {
    std::lock_guard g(gDamageLock);
    sole = gSoleRecords;
  }
  sole_ = sole ? sole(path_, layout_) : std::nullopt;
  if (sole_ && sole_->bytes.size() != static_cast<size_t>(layout_.recordLength())) sole_.reset();
  if (!sole_) return;
  if (headless_) {
    // The question names what Ja writes into it.
    std::vector<Value> args = damage_->args();
    args.push_back(Value(Text::fromUtf8(sole_->what)));
    args.push_back(Value(Text::fromUtf8(sole_->onNo)));
    damage_.emplace(damage_->code(), damage_->description(), damage_->operation(), std::move(args), path_);
    return;
  }
  // Judged again knowing it: no record at all, or damage whose take would leave none.
  judgeLength();
}

void DbfTable::writeSole() {
  // Still no record under the append lock (or alone): the one it needs, written whole before it
  // is counted.
  std::string rec = sole_->bytes;
  rec.push_back('\x1A');
  file_.writeAt(recordOffset(1), rec.data(), rec.size());
  writeCount(1);
  file_.sync();
  unmap();
  judgeLength();
  if (!damage_) judgeMemo();
}

std::vector<Value> DbfTable::soleArgs(const std::string& clause, bool noRecordLeft) const {
  std::vector<Value> args{Value(Text::fromUtf8(clause))};
  if (sole_ && noRecordLeft) {
    args.push_back(Value(Text::fromUtf8(sole_->what)));
    args.push_back(Value(Text::fromUtf8(sole_->onNo)));
  }
  return args;
}

void DbfTable::judgeSole() {
  recordless_ = false;
  if (!sole_ || count_ != 0 || headless_) return;
  recordless_ = true;
  damage_.emplace(ErrorCode::Corruption, "damaged table: no record", "DbUseArea",
                  soleArgs("sie enthält keinen Datensatz", true), path_);
}

bool DbfTable::noTableHeader(off_t size) const {
  unsigned char h[32] = {};
  const size_t n = file_.readAt(0, h, static_cast<size_t>(std::min<off_t>(size, 32)));
  if (n == 0) return false;
  if ((h[0] & 0x07) != 0x03) return true;
  // A table's first bytes always hold a zero (the count's top byte, reserved bytes); a text none.
  if (n >= 8 && std::memchr(h, 0, n) == nullptr) return true;
  if (n < 12) return false;  // too little to tell from a table cut inside its header
  const std::uint32_t headerLen = getU16(h + 8), recLen = getU16(h + 10);
  if (headerLen < 33 || recLen == 0) return true;
  // Every descriptor's name ends with a zero by its eleventh byte; the descriptors end with their
  // mark, and their lengths add up to the record's.
  std::string d(std::min<size_t>(static_cast<size_t>(size), 0xFFFF), '\0');
  d.resize(file_.readAt(0, d.data(), d.size()));
  const auto* p = reinterpret_cast<const unsigned char*>(d.data());
  std::uint64_t sum = 1;
  for (size_t i = 32;; i += 32) {
    if (i >= d.size() || (p[i] != 0x0D && i + 32 > d.size()))
      return static_cast<off_t>(headerLen) <= size;  // no end mark: cut inside its header, or none
    if (p[i] == 0x0D) break;
    if (p[i + 10] != 0) return true;
    sum += p[i + 11] == 'C' ? p[i + 16] + p[i + 17] * 256u : p[i + 16];
  }
  return static_cast<off_t>(headerLen) > size || sum != recLen;
}

Error DbfTable::told(const Error& e) const {
  // Another program's file where no layout is known to stand in: said so, not only "damaged".
  if (!e.args().empty() || !noTableHeader(file_.size())) return e;
  return Error(e.code(), e.description(), e.operation(), {Value(Text::fromUtf8("die Datei ist keine Tabelle"))},
               e.filename());
}

bool DbfTable::standIn() {
  KnownLayouts known;
  {
    std::lock_guard g(gDamageLock);
    known = gKnownLayouts;
  }
  const std::optional<Layout> layout = known ? known(path_) : std::nullopt;
  if (!layout || layout->count() == 0) return false;
  const std::string h = headerFor(*layout, {});
  const off_t size = file_.size();
  // What is left of a cut header must be this layout's (its version byte, its header and record
  // lengths); bytes that are no table header at all are another program's file put in its place.
  // A header only damaged inside its descriptors is left to the error: its records may be whole.
  bool foreign = false;
  if (size >= static_cast<off_t>(h.size())) {
    if (!noTableHeader(size)) return false;
    foreign = true;
  } else if (size > 0) {
    unsigned char got[12] = {};
    const size_t n = std::min<size_t>(static_cast<size_t>(size), sizeof got);
    bool ours = file_.readAt(0, got, n) == n && (got[0] == 0x03 || got[0] == 0x83);
    for (size_t i = 8; ours && i < n; ++i) ours = got[i] == static_cast<unsigned char>(h[i]);
    if (!ours) {
      if (!noTableHeader(size)) return false;
      foreign = true;
    }
  }
  layout_ = *layout;
  header_ = h;
  headerLen_ = statedHeaderLen_ = static_cast<std::uint32_t>(h.size());
  count_ = 0;
  knownSize_ = size;
  mappable_ = false;
  headless_ = true;
  foreign_ = foreign;
  const std::string clause = foreign    ? "die Datei ist keine Tabelle mehr, ein anderes Programm hat sie wohl ersetzt; "
                                          "sie enthält keinen lesbaren Datensatz"
                             : size == 0 ? "die Datei ist leer, sie enthält keinen Datensatz mehr"
                                         : "die Datei endet nach " + bytesText(static_cast<std::uint64_t>(size)) +
                                               " mitten in ihrem Dateikopf, sie enthält keinen Datensatz mehr";
  damage_.emplace(ErrorCode::Corruption,
                  std::string(foreign ? "damaged table: no header, the file is no table" : "damaged table: no header") +
                      ", the file is " + std::to_string(size) + " bytes long",
                  "DbUseArea", std::vector<Value>{Value(Text::fromUtf8(clause))}, path_);
  return true;
}

void DbfTable::keepAsBackup() {
  TempFile copy(siblingWithExt(path_, ".bup"));
  char buf[1 << 16];
  for (off_t off = 0;;) {
    const size_t n = file_.readAt(off, buf, sizeof buf);
    if (n == 0) break;
    copy.file().writeAt(off, buf, n);
    off += static_cast<off_t>(n);
  }
  copy.publish();
}

void DbfTable::makeAnew() {
  if (!headless_ || readOnly()) return;
  // Another workstation may make it at the same moment: under the append lock, and only while the
  // file still lacks its header.
  const AppendHold hold(*this);
  if (!hold) return;
  // Another program's file is kept beside it as <name>.bup (the question promised it) before the
  // table is written in its place; unless another workstation made the table meanwhile.
  const off_t size = file_.size();
  const bool foreign = foreign_ && size > 0 && noTableHeader(size);
  if (foreign) {
    keepAsBackup();
    file_.truncate(0);
  }
  if (foreign || file_.size() < static_cast<off_t>(headerLen_)) {
    std::string h = headerFor(layout_, {});
    // A table that needs its record gets it in the same write: nobody ever reads it without.
    if (sole_) {
      putU32(reinterpret_cast<unsigned char*>(h.data()) + 4, 1);
      h += sole_->bytes;
    }
    h.push_back('\x1A');
    file_.writeAt(0, h.data(), h.size());
    file_.sync();
  }
  if (layout_.hasMemo()) {
    // Notes of an earlier table stay where they are; a missing memo file is made empty.
    TempFile memo = writeNewMemo(memoPathFor(path_));
    memo.publishNew();
  }
  headless_ = false;
  foreign_ = false;
  mappable_ = mode_ == OpenMode::Exclusive || file_.onLocalFileSystem();
  unmap();
  readHeader();
  if (layout_.hasMemo()) {
    openMemo();
    judgeMemo();
  }
}

void tellUnreadableRecord(const Error& damage, std::uint32_t recno) {
  UnreadableRecordNotice notice;
  {
    std::lock_guard g(gDamageLock);
    notice = gUnreadableNotice;
  }
  if (notice) notice(damage, recno);
}

bool DbfTable::changedUnder(off_t size) const {
  // Nobody else writes a table held alone; in shared use the others only ever append.
  return mode_ == OpenMode::Exclusive ? size != knownSize_ : size < knownSize_;
}

bool DbfTable::appendTakenBack(off_t size) {
  // Shorter in shared use, yet still holding every record its count names and their end mark: an
  // append another workstation began and took back (a full disk) after this open saw it grow, or
  // appends of a save that failed, taken back with their count (takeBackLast).
  if (mode_ == OpenMode::Exclusive || !mappable_ || size <= static_cast<off_t>(headerLen_)) return false;
  unsigned char c[4], mark = 0;
  file_.readExact(4, c, 4, "header");
  const std::uint32_t said = getU32(c);
  const off_t end = recordOffset(said + 1);
  if (size != end + 1 || file_.readAt(end, &mark, 1) != 1 || mark != 0x1A) return false;
  // A record this open has read is not one taken back before anyone saw it: a table that lost it
  // (an older copy written over it) is told, never taken as shorter without a word.
  if (said < count_ && highestRead_ > said) return false;
  count_ = std::min(count_, said);
  knownSize_ = size;
  mapLen_ = std::min(mapLen_, static_cast<size_t>(size));
  return true;
}

void DbfTable::watch(std::uint32_t recno) {
  if (changed_) return;
  // Whether the names still lead to the files: looked at now and then, not at every record of a
  // long run (a look at a name costs more than one at a length).
  const auto now = std::chrono::steady_clock::now();
  if (now - nameLooked_ >= std::chrono::milliseconds(200)) {
    nameLooked_ = now;
    watchName();
    if (changed_) return;
  }
  const off_t size = file_.size();
  if (size == knownSize_) return;
  if (changedUnder(size) && !appendTakenBack(size)) return tableChanged(size, recno);
  if (mappable_ && size > static_cast<off_t>(headerLen_)) {
    // Grown in shared use: by appends of others, unless bytes stand after the end mark of the
    // counted records (an append overwrites that mark before the file grows past it). Judged only
    // where every process sees one page cache, and only while the count holds still.
    unsigned char c[4], mark = 0;
    file_.readExact(4, c, 4, "header");
    const std::uint32_t said = getU32(c);
    const off_t end = recordOffset(said + 1);
    if (size > end + 1 && file_.readAt(end, &mark, 1) == 1 && mark == 0x1A) {
      file_.readExact(4, c, 4, "header");
      if (getU32(c) == said) {
        knownSize_ = end + 1;
        return tableChanged(size, recno);
      }
    }
  }
  knownSize_ = size;
}

void DbfTable::watchName() {
  if (changed_) return;
  if (file_.isOpen() && !file_.isNamed())
    markChanged("sie wurde während der Arbeit von einem anderen Programm ersetzt oder gelöscht",
                "the file was replaced or erased under this open", 0, true);
  else if (memo_.isOpen() && !memo_.isNamed())
    markChanged("ihre Memodatei " + fileNameOf(memoPath_) +
                    " wurde während der Arbeit von einem anderen Programm ersetzt oder gelöscht",
                "the memo file was replaced or erased under this open", 0, true);
  else {
    watchHeader();
    watchMemoHeader();
  }
}

void DbfTable::watchHeader() {
  if (changed_ || headless_ || !file_.isOpen() || header_.size() < 12) return;
  // Its kind and its header's and records' lengths never change while it is open: bytes written
  // over them in place (a text of the same length) leave the length alone.
  unsigned char h[12];
  if (file_.readAt(0, h, sizeof h) != sizeof h) return;  // cut: the length watch tells it
  const auto* k = reinterpret_cast<const unsigned char*>(header_.data());
  if (h[0] == k[0] && std::memcmp(h + 8, k + 8, 4) == 0) return;
  const off_t size = file_.size();
  markChanged(noTableHeader(size) ? "die Datei ist keine Tabelle mehr, ein anderes Programm hat sie wohl ersetzt"
                                  : "ihr Dateikopf wurde während der Arbeit von einem anderen Programm verändert",
              "the header was overwritten under this open", 0, true);
}

void DbfTable::rememberMemoHead() {
  memoHeadKnown_ = memo_.isOpen() && memo_.readAt(4, memoHead_.data(), memoHead_.size()) == memoHead_.size();
}

void DbfTable::watchMemoHeader() {
  if (changed_ || !memoHeadKnown_ || !memo_.isOpen()) return;
  // Past the next free block (which other workstations move) the memo file's first bytes stay as
  // they were found.
  std::array<unsigned char, 28> h;
  if (memo_.readAt(4, h.data(), h.size()) != h.size() || h == memoHead_) return;  // cut: the length watch
  markChanged("ihre Memodatei " + fileNameOf(memoPath_) +
                  " wurde während der Arbeit von einem anderen Programm überschrieben",
              "the memo file's header was overwritten under this open", 0, true);
}

void DbfTable::tableChanged(off_t size, std::uint32_t recno) {
  const std::uint64_t recLen = static_cast<std::uint64_t>(layout_.recordLength());
  std::string clause;
  if (size == 0) {
    clause = "sie wurde während der Arbeit von einem anderen Programm geleert";
  } else if (!headless_ && noTableHeader(size)) {
    clause = "die Datei ist keine Tabelle mehr, ein anderes Programm hat sie wohl ersetzt";
  } else if (size < knownSize_) {
    const std::uint64_t whole =
        size > static_cast<off_t>(headerLen_) ? (static_cast<std::uint64_t>(size) - headerLen_) / recLen : 0;
    clause = "sie wurde während der Arbeit von einem anderen Programm gekürzt und enthält nur noch " +
             std::to_string(std::min<std::uint64_t>(whole, count_)) + " der " + recordsText(count_);
  } else if (size == knownSize_) {
    clause = "sie wurde während der Arbeit von einem anderen Programm verändert";
  } else {
    clause = "sie wurde während der Arbeit von einem anderen Programm um " +
             bytesText(static_cast<std::uint64_t>(size - knownSize_)) + " verlängert, die zu keinem Datensatz gehören";
  }
  const bool readable = recno == 0 || recordOffset(recno) + static_cast<off_t>(recLen) <= size;
  markChanged(clause,
              "the file is " + std::to_string(size) + " bytes long under this open, which knew " +
                  std::to_string(knownSize_),
              recno, readable);
}

void DbfTable::watchMemo(std::uint32_t recno, off_t note) {
  if (changed_ || !memo_.isOpen()) return;
  const off_t size = memo_.size();
  if (size == knownMemoSize_) return;
  // Notes are written in whole blocks: a length grown to no whole block came from outside.
  const bool changed = mode_ == OpenMode::Exclusive ? true : size < knownMemoSize_ || size % kMemoBlock != 0;
  if (changed) return memoChanged(size, recno, note);
  knownMemoSize_ = size;
}

void DbfTable::memoChanged(off_t size, std::uint32_t recno, off_t note) {
  std::string clause = "ihre Memodatei " + fileNameOf(memoPath_) + " wurde während der Arbeit von einem anderen Programm ";
  if (size == 0) clause += "geleert";
  else if (size < knownMemoSize_) clause += "gekürzt";
  else clause += "um " + bytesText(static_cast<std::uint64_t>(size - knownMemoSize_)) + " verlängert";
  // The note being read: still readable when it ends inside the file.
  if (recno && note > 0 && (note >= size || !memoEndsBefore(memo_, note, size)))
    clause += "; die Notiz von Datensatz " + std::to_string(recno) + " kann nicht gelesen werden";
  markChanged(clause,
              "the memo file is " + std::to_string(size) + " bytes long under this open, which knew " +
                  std::to_string(knownMemoSize_),
              0, true);
}

void DbfTable::markChanged(const std::string& clause, const std::string& what, std::uint32_t recno, bool readable) {
  std::string c = clause;
  if (!readable) c += "; Datensatz " + std::to_string(recno) + " kann nicht gelesen werden";
  changed_ = true;
  damage_.emplace(ErrorCode::Corruption, "damaged table: " + what, "DbUseArea",
                  std::vector<Value>{Value(Text::fromUtf8(c))}, path_);
  // Never written into a file that is no longer the one they belong to.
  gathered_.clear();
  gatheredBytes_ = 0;
  // What is still in the file is read the plain way from now on: a mapping faults past the end.
  unmap();
  mappable_ = false;
  ChangedTableNotice notice;
  {
    std::lock_guard g(gDamageLock);
    gLeftDamaged.insert(path_);  // asked about at the next start, not by another open of this one
    notice = gChangedNotice;
  }
  if (notice) notice(*damage_);
}

void DbfTable::askAboutDamage() {
  DamagedTableHandler ask;
  {
    std::lock_guard g(gDamageLock);
    if (!gDamageHandler || gLeftDamaged.count(path_)) return;
    ask = gDamageHandler;
  }
  // A table read only (a description a window is built from) is asked all the same when its files
  // may be written: Ja takes it as it stands through an open of its own.
  const bool writable = !readOnly() || (::access(path_.c_str(), W_OK) == 0 &&
                                        (memoPath_.empty() || ::access(memoPath_.c_str(), W_OK) == 0));
  std::optional<bool> answer = ask(*damage_, writable);
  if (answer && *answer) {
    std::unique_ptr<DbfTable> writer;
    if (readOnly()) writer = openUnasked(path_, OpenMode::Shared);
    DbfTable& t = writer ? *writer : *this;
    t.takeAsItStands();
    // A table taken whole may show its memo file's damage only now: asked about that too.
    if (t.damage_ && t.memoDamaged_) answer = ask(*t.damage_, true);
    if (answer && *answer) t.takeAsItStands();
    if (writer) {
      writer.reset();
      // Read again as the disk now holds it.
      unmap();
      if (headless_) {
        headless_ = foreign_ = false;
        mappable_ = mode_ == OpenMode::Exclusive || file_.onLocalFileSystem();
      }
      readHeader();
      if (!damage_ && memo_.isOpen()) judgeMemo();
    }
  }
  if (answer && !*answer) {
    std::lock_guard g(gDamageLock);
    gLeftDamaged.insert(path_);
  }
}

DbfTable::~DbfTable() {
  // A work area writes them before it lets go of the table; this is only the last resort.
  try {
    flushWrites();
  } catch (...) {
  }
  unmap();
}

void DbfTable::unmap() {
  if (map_) ::munmap(const_cast<char*>(map_), mapCap_);
  map_ = nullptr;
  mapLen_ = mapCap_ = 0;
}

bool DbfTable::mapped(off_t off, size_t n) {
  if (!mappable_) return false;
  size_t end = static_cast<size_t>(off) + n;
  if (end <= mapLen_) return true;
  off_t size = file_.size();
  if (static_cast<size_t>(size) < end) return false;
  if (static_cast<size_t>(size) <= mapCap_) {
    mapLen_ = static_cast<size_t>(size);  // the file grew into the mapping
    return true;
  }
  // Map (again) with room for appends, so that a growing table is not remapped at every record.
  unmap();
  size_t cap = static_cast<size_t>(size) + static_cast<size_t>(size) / 2 + (16u << 20);
  // Through an open of its own: the mapping must not keep this open's locks alive (see mapReadOnly).
  const void* p = file_.mapReadOnly(cap);
  if (!p) return false;
  map_ = static_cast<const char*>(p);
  mapLen_ = static_cast<size_t>(size);
  mapCap_ = cap;
  return true;
}

void DbfTable::create(const std::string& path, const Layout& layout, const char* op) {
  if (layout.count() == 0) throw Error(ErrorCode::Create, "a table needs at least one field", op, {}, path);
  std::string h = headerFor(layout, {});
  h.push_back('\x1A');
  TempFile f(path);
  // A table another process has open is refused; one it opens meanwhile is held until replaced.
  if (!f.holdTarget()) throw Error(ErrorCode::Share, "table is in use by another process", op, {}, path);
  f.file().writeAt(0, h.data(), h.size());
  std::optional<TempFile> memo;
  if (layout.hasMemo()) {
    memo.emplace(writeNewMemo(memoPathFor(path)));
    if (!memo->holdTarget())
      throw Error(ErrorCode::Share, "memo file is in use by another process", op, {}, memo->target());
  }
  f.publish();
  if (memo) memo->publish();
}

std::unique_ptr<DbfTable> DbfTable::createNew(const std::string& path, const Layout& layout, const char* op) {
  if (layout.count() == 0) throw Error(ErrorCode::Create, "a table needs at least one field", op, {}, path);
  std::string h = headerFor(layout, {});
  h.push_back('\x1A');
  TempFile f(path);
  f.file().writeAt(0, h.data(), h.size());
  std::optional<TempFile> memo;
  if (layout.hasMemo()) memo.emplace(writeNewMemo(memoPathFor(path)));
  if (!f.publishNew()) return nullptr;
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = path;
  t->mode_ = OpenMode::Exclusive;
  t->file_ = f.release();
  t->mappable_ = true;
  t->readHeader();
  // A memo file beside it belonged to a table that is gone: the new one replaces it, and its open
  // (with its share byte held) serves the table.
  if (memo) {
    memo->publish();
    t->memoPath_ = memo->target();
    t->memo_ = memo->release();
    t->knownMemoSize_ = t->memo_.size();
  }
  return t;
}

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, OpenMode mode) {
  std::unique_ptr<DbfTable> t = openUnasked(path, mode);
  if (t->damage_) t->askAboutDamage();
  return t;
}

std::unique_ptr<DbfTable> DbfTable::openUnasked(const std::string& path, OpenMode mode) {
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = path;
  t->mode_ = mode;
  switch (t->file_.openLocked(path, mode != OpenMode::ReadOnly, mode == OpenMode::Exclusive)) {
    case File::Locked::Missing: throw osError(ErrorCode::Open, "cannot open table", errno, "DbUseArea", path);
    case File::Locked::Held: throw Error(ErrorCode::Share, "table is in use by another process", "DbUseArea", {}, path);
    case File::Locked::Yes: break;
  }
  t->mappable_ = mode == OpenMode::Exclusive || t->file_.onLocalFileSystem();
  try {
    t->readHeader();
  } catch (const Error& e) {
    if (e.code() != ErrorCode::Corruption) throw;
    if (t->standIn()) {
      t->lookUpSole();
      return t;
    }
    // Perhaps found emptied, then no longer: another workstation made the table anew in that moment.
    // Read again once its header is written (it writes it under the append lock).
    if (mode != OpenMode::Shared || !t->lockAppend()) throw t->told(e);
    try {
      t->readHeader();
    } catch (const Error& again) {
      t->unlockAppend();
      if (again.code() == ErrorCode::Corruption) throw t->told(again);
      throw;
    } catch (...) {
      t->unlockAppend();
      throw;
    }
    t->unlockAppend();
  }
  t->lookUpSole();
  if (t->damage_ && mode == OpenMode::Shared) {
    // Perhaps only another process's append caught half-way: judged again while none can run.
    if (t->lockAppend()) {
      t->judgeLength();
      t->unlockAppend();
    }
  }
  if (t->layout_.hasMemo()) {
    t->openMemo();
    t->judgeMemo();
  }
  return t;
}

Layout DbfTable::readLayout(const std::string& path) {
  DbfTable t;
  t.path_ = path;
  if (!t.file_.open(path, false))
    throw osError(ErrorCode::Open, "cannot open table", errno, "DbUseArea", path);
  try {
    t.readHeader();
  } catch (const Error& e) {
    // Emptied or cut inside its header: the layout it opens with (see standIn).
    if (e.code() != ErrorCode::Corruption || !t.standIn()) throw;
  }
  return t.layout_;
}

std::optional<Error> DbfTable::lengthDamage(const std::string& path, const char* op) {
  DbfTable t;
  t.path_ = path;
  if (!t.file_.open(path, false)) throw osError(ErrorCode::Open, "cannot open table", errno, op, path);
  try {
    t.readHeader();
  } catch (const Error& e) {
    if (e.code() != ErrorCode::Corruption) throw;
    // A header that cannot be read says why, as a wrong count does.
    const off_t size = t.file_.size();
    const char* why = size == 0                                                    ? "die Datei ist leer"
                      : e.description().find("truncated header") != std::string::npos ? "die Datei endet in ihrem Dateikopf"
                                                                                    : "ihr Dateikopf ist unlesbar";
    return Error(ErrorCode::Corruption, e.description(), op, {Value(Text::fromUtf8(why))}, path);
  }
  if (!t.damage_) return std::nullopt;
  return Error(ErrorCode::Corruption, t.damage_->description(), op, t.damage_->args(), path);
}

void DbfTable::readHeader() {
  off_t fsize = file_.size();
  unsigned char h[32];
  if (fsize < 32 || file_.readAt(0, h, 32) != 32) damaged("truncated header", path_);
  unsigned char ver = h[0];
  if ((ver & 0x07) != 0x03) damaged("not a version-3 DBF table (version byte " + std::to_string(ver) + ")", path_);
  headerLen_ = getU16(h + 8);
  statedHeaderLen_ = headerLen_;
  std::uint32_t recLen = getU16(h + 10);
  if (headerLen_ < 33 || static_cast<off_t>(headerLen_) > fsize) damaged("truncated header", path_);
  // The descriptors are read as far as their end mark, wherever the stated length puts it: a
  // length that does not fit them is damage told like a wrong count, and the records are read
  // where the descriptors end, never shifted.
  const size_t room = static_cast<size_t>(std::min<off_t>(fsize, 0xFFFF));
  header_.assign(std::max<size_t>(room, headerLen_), '\0');
  file_.readExact(0, header_.data(), room, "header");
  auto* p = reinterpret_cast<const unsigned char*>(header_.data());
  std::vector<FieldDesc> fields;
  size_t i = 32;
  for (;; i += 32) {
    if (i >= room) damaged("field count beyond the header", path_);
    if (p[i] == 0x0D) break;
    if (i + 32 > room) damaged("field count beyond the header", path_);
    FieldDesc f;
    size_t n = 0;
    while (n < 11 && p[i + n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(p + i), n);
    f.type = static_cast<char>(p[i + 11]);
    f.len = p[i + 16];
    f.dec = p[i + 17];
    if (f.type == 'C') {
      f.len += f.dec * 256;
      f.dec = 0;
    }
    if (f.type != 'C' && f.type != 'N' && f.type != 'D' && f.type != 'L' && f.type != 'M' && f.type != 'F')
      damaged("field " + f.name + " has the unknown type " + std::string(1, f.type), path_);
    if (f.type == 'F') f.type = 'N';
    if ((f.type == 'D' && f.len != 8) || (f.type == 'L' && f.len != 1) || (f.type == 'M' && f.len != 10))
      damaged("field " + f.name + " has a wrong length", path_);
    fields.push_back(std::move(f));
  }
  try {
    layout_ = Layout(std::move(fields));
  } catch (const Error& e) {
    damaged(e.description(), path_);
  }
  if (layout_.count() == 0) damaged("no fields", path_);
  if (static_cast<std::uint32_t>(layout_.recordLength()) != recLen)
    damaged("record length " + std::to_string(recLen) + " does not match the fields", path_);
  // Past the end mark only zeros may pad the header (as some programs write it).
  const size_t end = i + 1;
  bool padded = headerLen_ >= end;
  for (size_t k = end; padded && k < headerLen_; ++k) padded = p[k] == 0;
  if (!padded) headerLen_ = static_cast<std::uint32_t>(end);
  header_.resize(headerLen_);
  judgeLength();
}

DbfTable::Length DbfTable::length() {
  Length l;
  l.size = file_.size();
  if (l.size < static_cast<off_t>(headerLen_)) damaged("truncated header", path_);
  const std::uint64_t recLen = static_cast<std::uint64_t>(layout_.recordLength());
  const std::uint64_t data = static_cast<std::uint64_t>(l.size) - headerLen_;
  l.whole = data / recLen;
  l.rest = data % recLen;
  unsigned char last = 0;
  if (l.rest == 1 && file_.readAt(l.size - 1, &last, 1) != 1) last = 0;
  l.endMark = l.rest == 1 && last == 0x1A;
  l.cut = l.rest != 0 && !l.endMark;
  return l;
}

std::uint64_t DbfTable::junkAfterMark(const Length& l, std::uint32_t said) {
  const std::uint64_t mark = headerLen_ + static_cast<std::uint64_t>(said) * layout_.recordLength();
  if (mark + 1 >= static_cast<std::uint64_t>(l.size)) return 0;
  // A record starts with its deletion flag, never with the end mark: what follows this one is no
  // record, not even one an append killed before its count left.
  unsigned char b = 0;
  if (file_.readAt(static_cast<off_t>(mark), &b, 1) != 1 || b != 0x1A) return 0;
  return static_cast<std::uint64_t>(l.size) - mark - 1;
}

void DbfTable::judgeLength() {
  // The count before the length: an append elsewhere writes its record before its count, so a
  // count read first never runs past the length read after it.
  unsigned char c[4];
  file_.readExact(4, c, 4, "header");
  const std::uint32_t said = getU32(c);
  const Length l = length();
  cutRec_ = 0;
  const std::uint64_t held = l.whole + (l.cut ? 1 : 0);
  count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(said, l.whole));
  knownSize_ = l.size;
  damage_.reset();
  recordless_ = false;
  if (statedHeaderLen_ != headerLen_) {
    const std::string clause = "die Länge ihres Dateikopfs (" + std::to_string(statedHeaderLen_) +
                               " Bytes) passt nicht zu ihren Feldern (" + std::to_string(headerLen_) + " Bytes)";
    damage_.emplace(ErrorCode::Corruption,
                    "damaged table: the header length " + std::to_string(statedHeaderLen_) + " does not fit the fields (" +
                        std::to_string(headerLen_) + ")",
                    "DbUseArea", std::vector<Value>{Value(Text::fromUtf8(clause))}, path_);
    return;
  }
  if ((held == said && !l.cut) || (l.endMark && l.whole == static_cast<std::uint64_t>(said) + 1)) return judgeSole();
  if (const std::uint64_t junk = junkAfterMark(l, said)) {
    const std::string clause = "hinter ihrer Endmarke stehen noch " + std::to_string(junk) +
                               (junk == 1 ? " Byte, das" : " Bytes, die") + " zu keinem Datensatz gehören";
    damage_.emplace(ErrorCode::Corruption,
                    "damaged table: " + std::to_string(junk) + " bytes after the end mark after record " +
                        std::to_string(said),
                    "DbUseArea", soleArgs(clause, said == 0), path_);
    return;
  }
  // What the user is told: the table, then this clause.
  auto records = [](std::uint64_t n) { return std::to_string(n) + (n == 1 ? " Datensatz" : " Datensätze"); };
  std::string clause;
  if (held == said) {
    clause = "der letzte Datensatz ist unvollständig";
  } else if (held < said) {
    clause = "die Datei enthält nur " + std::to_string(held) + " der " + records(said);
    if (l.cut) clause += "; der letzte davon ist unvollständig";
  } else {
    clause = "die Datei enthält " + records(held) + ", ihr Dateikopf zählt nur " + std::to_string(said);
    if (l.cut) clause += "; der letzte ist unvollständig";
  }
  const std::string what =
      "the header counts " + std::to_string(said) + " records, the file holds " + std::to_string(l.whole) +
      (l.cut ? " and " + std::to_string(l.rest) + " of the " + std::to_string(layout_.recordLength()) + " bytes of one more"
             : "");
  damage_.emplace(ErrorCode::Corruption, "damaged table: " + what, "DbUseArea", soleArgs(clause, held == 0), path_);
}

void DbfTable::refuseIfDamaged(const char* op) const {
  if (damage_) throw Error(ErrorCode::Corruption, damage_->description(), op, damage_->args(), path_);
  if (held_) throw *held_;
}

void DbfTable::takeAsItStands() {
  takeWhatStands();
  // A table that needs its record and is left without one gets it by the same Ja (its question
  // named it), under the append lock and only while it is still missing.
  if (!recordless_ || readOnly()) return;
  const AppendHold hold(*this);
  if (!hold) return;
  judgeLength();
  if (recordless_) writeSole();
}

void DbfTable::takeWhatStands() {
  if (!damage_ || readOnly() || recordless_) return;
  if (headless_) return makeAnew();
  if (memoDamaged_) {
    fillMemo();
    return;
  }
  // In shared use no append may come between the look at the length and the count written.
  const AppendHold hold(*this);
  if (!hold) return;
  judgeLength();
  if (!damage_ || recordless_) return;
  if (statedHeaderLen_ != headerLen_) {
    // The length the fields give, where the records are read from; then the count is judged.
    unsigned char hl[2];
    putU16(hl, headerLen_);
    file_.writeAt(8, hl, 2);
    putU16(reinterpret_cast<unsigned char*>(header_.data()) + 8, headerLen_);
    statedHeaderLen_ = headerLen_;
    file_.sync();
    judgeLength();
    if (!damage_) {
      judgeMemo();
      return;
    }
  }
  const Length l = length();
  unsigned char c[4];
  file_.readExact(4, c, 4, "header");
  if (const std::uint64_t junk = junkAfterMark(l, getU32(c))) {
    // The records counted stay; the bytes after their end mark, told in the box, are cut off.
    file_.truncate(l.size - static_cast<off_t>(junk));
    file_.sync();
    unmap();
    judgeLength();
    if (!damage_) judgeMemo();
    return;
  }
  std::uint64_t held = l.whole;
  if (l.cut) {
    std::string fill(static_cast<size_t>(layout_.recordLength()) - static_cast<size_t>(l.rest), ' ');
    fill.push_back('\x1A');
    file_.writeAt(l.size, fill.data(), fill.size());
    ++held;
  }
  writeCount(static_cast<std::uint32_t>(std::min<std::uint64_t>(held, 0xFFFFFFFFull)));
  file_.sync();
  unmap();
  judgeLength();
  if (!damage_) judgeMemo();
}

void DbfTable::openMemo() {
  memoPath_ = memoPathFor(path_);
  // Held as the table is: a program text or another workstation that replaced or erased it under
  // this open would leave the notes typed here in a file nobody sees.
  switch (memo_.openLocked(memoPath_, mode_ != OpenMode::ReadOnly, mode_ == OpenMode::Exclusive)) {
    case File::Locked::Missing:
      throw Error(ErrorCode::Open, "memo file missing or unreadable", "DbUseArea", {}, memoPath_);
    case File::Locked::Held:
      throw Error(ErrorCode::Share, "memo file is in use by another process", "DbUseArea", {}, memoPath_);
    case File::Locked::Yes: break;
  }
}

void DbfTable::judgeMemo() {
  memoDamaged_ = false;
  if (!memo_.isOpen()) return;
  rememberMemoHead();
  std::vector<std::pair<std::uint32_t, std::uint64_t>> named;  // record, first block
  std::string rec;
  for (std::uint32_t r = 1; r <= count_; ++r) {
    if (!read(r, rec)) break;
    for (const FieldDesc& f : layout_.fields()) {
      if (f.type != 'M') continue;
      const std::uint64_t block = memoBlockOf(std::string_view(rec).substr(static_cast<size_t>(f.offset), 10));
      if (block != 0) named.emplace_back(r, block);
    }
  }
  // Measured after the records: a note is written before the record naming it, so another
  // workstation's note stored while they were read is inside this length.
  const off_t size = memo_.size();
  knownMemoSize_ = size;
  std::vector<std::uint32_t> lost;
  std::uint64_t lastStart = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> notes;
  for (const auto& [r, block] : named) {
    if (static_cast<off_t>(block * kMemoBlock) >= size) lost.push_back(r);
    else lastStart = std::max(lastStart, block), notes.emplace_back(r, block);
  }
  // Only the last note can run into the file's end: the others end where the next one starts.
  if (lastStart && !memoEndsBefore(memo_, static_cast<off_t>(lastStart) * kMemoBlock, size))
    for (const auto& [r, block] : notes)
      if (block == lastStart) lost.push_back(r);
  if (lost.empty() || damage_) return;
  std::sort(lost.begin(), lost.end());
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  memoDamaged_ = true;
  std::string which;
  for (std::size_t i = 0; i < lost.size() && i < 10; ++i) which += (i ? ", " : "") + std::to_string(lost[i]);
  if (lost.size() > 10) which += " …";
  const std::string memoName = std::filesystem::path(memoPath_).filename().string();
  const std::string clause =
      (lost.size() == 1 ? "die Notiz von Datensatz " + which + " kann" : "die Notizen der Datensätze " + which + " können") +
      " nicht aus der Memodatei " + memoName + " gelesen werden (die Datei ist zu kurz)";
  damage_.emplace(ErrorCode::Corruption,
                  "damaged memo file: the notes of records " + which + " lie past its end (" + std::to_string(size) +
                      " bytes)",
                  "DbUseArea", std::vector<Value>{Value(Text::fromUtf8(clause))}, path_);
}

void DbfTable::fillMemo() {
  if (!memoDamaged_ || readOnly()) return;
  const off_t size = memo_.size();
  unsigned char h[4] = {};
  const std::uint64_t nextFree = memo_.readAt(0, h, 4) == 4 ? getU32(h) : 0;
  // Filled up to the last block named, unless that lies absurdly far (a pointer of junk): such a
  // record's note is gone, and its pointer is blanked rather than a hole of gigabytes made.
  const std::uint64_t reach = static_cast<std::uint64_t>(size + kMaxMemo) / kMemoBlock;
  std::uint64_t last = nextFree <= reach ? nextFree : 0;
  std::string rec;
  for (std::uint32_t r = 1; r <= count_ && read(r, rec); ++r)
    for (const FieldDesc& f : layout_.fields()) {
      if (f.type != 'M') continue;
      const std::uint64_t block = memoBlockOf(std::string_view(rec).substr(static_cast<size_t>(f.offset), 10));
      if (block <= reach) {
        last = std::max(last, block + 1);
        continue;
      }
      const std::string none(10, ' ');
      file_.writeAt(recordOffset(r) + f.offset, none.data(), none.size());
      unmap();
    }
  file_.sync();
  // Two end marks past the end close a note cut short; then whole blocks up to the last one named.
  off_t target = std::max<off_t>(static_cast<off_t>(last) * kMemoBlock, size + 2);
  target = (target + kMemoBlock - 1) / kMemoBlock * kMemoBlock;
  std::string fill(static_cast<size_t>(target - size), '\x1A');
  if (size < kMemoBlock) {
    // The header block itself was cut: what is missing of it is zeros, the next free block set below.
    std::fill(fill.begin(), fill.begin() + (kMemoBlock - size), '\0');
    if (size <= 16) fill[static_cast<size_t>(16 - size)] = 0x03;
  }
  memo_.writeAt(size, fill.data(), fill.size());
  const auto blocks = static_cast<std::uint32_t>(target / kMemoBlock);
  if (blocks > nextFree) {
    putU32(h, blocks);
    memo_.writeAt(0, h, 4);
  }
  memo_.sync();
  damage_.reset();
  judgeMemo();
}

std::uint32_t DbfTable::refreshCount() {
  if (mode_ == OpenMode::Exclusive || changed_ || headless_ || !inPlaceOfNone_.empty()) return count_;
  watch(0);
  if (changed_) return count_;
  unsigned char c[4];
  file_.readExact(4, c, 4, "header");
  std::uint32_t n = getU32(c);
  off_t fsize = file_.size();
  std::uint64_t fit = static_cast<std::uint64_t>(fsize - headerLen_) / layout_.recordLength();
  count_ = n > fit ? static_cast<std::uint32_t>(fit) : n;
  if (cutRec_ && count_ + 1 == cutRec_) count_ = cutRec_;
  return count_;
}

ChangeStamp DbfTable::changeStamp() {
  ChangeStamp s;
  s.count = refreshCount();
  struct stat st {};
  if (!file_.isOpen() || ::fstat(file_.fd(), &st) != 0) {
    s.recent = true;  // nothing to compare by: never trusted
    return s;
  }
  s.changedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // File systems keep the time in steps of their own clock (a tick, or seconds on some shares).
  s.recent = nowNs - s.changedNs < 2'000'000'000;
  return s;
}

std::string DbfTable::cutRecordBytes() {
  if (!damage_ || memoDamaged_ || headless_) return {};
  const Length l = length();
  if (!l.cut) return {};
  std::string rec(static_cast<size_t>(l.rest), ' ');
  file_.readExact(recordOffset(static_cast<std::uint32_t>(l.whole + 1)), rec.data(), rec.size(), "record");
  return rec;
}

bool DbfTable::readInPlaceOfNone(const std::string& rec) {
  if (!damage_ || count_ != 0 || rec.size() != static_cast<size_t>(layout_.recordLength())) return false;
  inPlaceOfNone_ = rec;
  count_ = 1;
  return true;
}

bool DbfTable::readCutRecord() {
  if (!damage_ || memoDamaged_ || headless_) return false;
  const Length l = length();
  unsigned char c[4];
  file_.readExact(4, c, 4, "header");
  if (!l.cut || count_ != l.whole || getU32(c) <= l.whole) return false;
  cutRec_ = static_cast<std::uint32_t>(l.whole + 1);
  cutBytes_ = l.rest;
  count_ = cutRec_;
  return true;
}

void DbfTable::endsAsCounted() {
  if (changed_ || headless_) return;
  // Under the append lock (or alone) no append is half-way: the file ends where its count says,
  // or one whole record later where an append died before its count.
  unsigned char c[4];
  file_.readExact(4, c, 4, "header");
  const std::uint32_t said = getU32(c);
  const off_t size = file_.size();
  if (size < static_cast<off_t>(headerLen_)) return tableChanged(size, 0);
  const Length l = length();
  if ((l.whole == said && !l.cut) || (l.endMark && l.whole == static_cast<std::uint64_t>(said) + 1)) return;
  const off_t expected = recordOffset(said + 1) + 1;
  if (size < expected - 1) knownSize_ = std::max(knownSize_, expected - 1);
  else knownSize_ = std::min(knownSize_, expected);
  tableChanged(size, 0);
}

bool DbfTable::read(std::uint32_t recno, std::string& rec) {
  if (recno < 1 || recno > count_) return false;
  if (!inPlaceOfNone_.empty()) {
    rec = inPlaceOfNone_;
    return true;
  }
  if (recno == cutRec_) {
    rec.assign(static_cast<size_t>(layout_.recordLength()), ' ');
    file_.readExact(recordOffset(recno), rec.data(), static_cast<size_t>(cutBytes_), "record");
    return true;
  }
  if (!gathered_.empty()) {
    const auto it = gathered_.find(recno);
    if (it != gathered_.end()) {
      rec = it->second;
      return true;
    }
  }
  const size_t len = static_cast<size_t>(layout_.recordLength());
  lastRead_ = recno;
  watch(recno);
  // Appends taken back by the workstation that made them (watch) end the table before it.
  if (recno > count_) return false;
  highestRead_ = std::max(highestRead_, recno);
  rec.resize(len);
  if (mapped(recordOffset(recno), len)) {
    if (copyMapped(rec.data(), map_ + recordOffset(recno), len)) return true;
    // Cut between the look at its length and the copy.
    tableChanged(file_.size(), recno);
  }
  // A record that is no longer in the file is none (its table is told damaged).
  if (file_.readAt(recordOffset(recno), rec.data(), len) == len) return true;
  if (!changed_) tableChanged(file_.size(), recno);
  return false;
}

std::uint32_t DbfTable::readMany(std::uint32_t recno, std::uint32_t n, std::string& out) {
  if (recno < 1 || recno > count_) {
    out.clear();
    return 0;
  }
  if (!gathered_.empty()) {
    try {
      flushWrites();
    } catch (const Error&) {
      // Kept for the next write that can store them: read meanwhile as written, one by one.
      return Table::readMany(recno, n, out);
    }
  }
  watch(recno);
  if (recno > count_) {
    out.clear();
    return 0;
  }
  n = std::min(n, count_ - recno + 1);
  highestRead_ = std::max(highestRead_, recno + n - 1);
  if ((cutRec_ && recno + n > cutRec_) || !inPlaceOfNone_.empty()) return Table::readMany(recno, n, out);
  const size_t len = static_cast<size_t>(layout_.recordLength());
  out.resize(static_cast<size_t>(n) * len);
  const size_t got = file_.readAt(recordOffset(recno), out.data(), out.size());
  if (got < out.size()) {
    // Never fewer records than asked for as if the table ended there (an index built of them).
    if (!changed_) tableChanged(file_.size(), recno + static_cast<std::uint32_t>(got / len));
    refuseIfDamaged("DbUseArea");
  }
  return n;
}

void DbfTable::write(std::uint32_t recno, const std::string& rec) {
  if (readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbCommit", {}, path_);
  if (mode_ != OpenMode::Exclusive) {
    watchName();
    watch(0);
    // A record goes with its notes: none is written beside a memo file changed from outside.
    watchMemo(0);
  }
  refuseIfDamaged("DbCommit");
  if (recno < 1 || recno > count_ || rec.size() != static_cast<size_t>(layout_.recordLength()))
    throw Error(ErrorCode::Write, "write beyond the table", "DbCommit", {}, path_);
  if (mode_ != OpenMode::Exclusive) {
    file_.writeAt(recordOffset(recno), rec.data(), rec.size());
    return;
  }
  auto [it, added] = gathered_.insert_or_assign(recno, rec);
  if (added) gatheredBytes_ += rec.size();
  if (gatheredBytes_ >= kMaxGathered) flushWrites();
}

void DbfTable::flushWrites() {
  if (gathered_.empty()) return;
  watchName();
  watch(0);
  watchMemo(0);
  if (changed_) refuseIfDamaged("DbCommit");
  // A write that fails keeps what it had gathered: the next flush writes it again (each record goes
  // to its own place, so a part written before the failure is written once more as it is), and
  // until one succeeds this process reads the records as they were written to it.
  const size_t len = static_cast<size_t>(layout_.recordLength());
  std::string run;
  off_t start = 0;
  const auto put = [&] {
    if (!run.empty()) file_.writeAt(start, run.data(), run.size());
    run.clear();
  };
  for (const auto& [recno, rec] : gathered_) {
    const off_t off = recordOffset(recno);
    const off_t end = start + static_cast<off_t>(run.size());
    if (!run.empty() && (off - end > kGap || run.size() >= kMaxRun || !mapped(end, static_cast<size_t>(off - end))))
      put();
    if (run.empty()) {
      start = off;
    } else {
      const size_t gap = static_cast<size_t>(off - end);
      run.resize(run.size() + gap);
      if (!copyMapped(run.data() + run.size() - gap, map_ + end, gap)) {
        tableChanged(file_.size(), 0);
        refuseIfDamaged("DbCommit");
      }
    }
    run.append(rec, 0, len);
  }
  put();
  gathered_.clear();
  gatheredBytes_ = 0;
}

void DbfTable::writeCount(std::uint32_t n) {
  unsigned char h[7];
  stampDate(h);
  putU32(h + 3, n);
  file_.writeAt(1, h, sizeof h);
}

void DbfTable::takeBackAppend(std::uint32_t n) noexcept {
  // A full disk may have taken part of the record: the file goes back to ending with the counted
  // records and their end mark, so that the next append (here or at another workstation) finds
  // the table as it was. The mark goes first: it never makes the file longer.
  try {
    const off_t at = recordOffset(n);
    const off_t size = file_.size();
    unsigned char last = 0;
    if (size > at + 1 || (size == at + 1 && file_.readAt(at, &last, 1) == 1 && last != 0x1A)) {
      const char mark = '\x1A';
      file_.writeAt(at, &mark, 1);
      file_.truncate(at + 1);
      knownSize_ = at + 1;
      mapLen_ = std::min(mapLen_, static_cast<size_t>(at + 1));
    }
  } catch (const Error&) {
    // Still no room: the bytes stay for now, and the next append takes them back first.
    takeBackAt_ = n;
    return;
  }
  takeBackAt_ = 0;
}

std::uint32_t DbfTable::append(const std::string& rec) {
  if (readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbAppend", {}, path_);
  watchName();
  watch(0);
  watchMemo(0);
  refuseIfDamaged("DbAppend");
  if (takeBackAt_) {
    // Under the append lock as before, and the count not moved meanwhile: the bytes are still ours.
    unsigned char c[4];
    file_.readExact(4, c, 4, "header");
    if (getU32(c) + 1 == takeBackAt_) takeBackAppend(takeBackAt_);
    takeBackAt_ = 0;
  }
  refreshCount();
  endsAsCounted();
  refuseIfDamaged("DbAppend");
  std::uint32_t n = count_ + 1;
  // Record, then the end mark, then the count: a crash at any point leaves a readable table.
  std::string buf = rec;
  buf.push_back('\x1A');
  const off_t end = recordOffset(n) + static_cast<off_t>(buf.size());
  try {
    file_.writeAt(recordOffset(n), buf.data(), buf.size());
  } catch (...) {
    keepOwnGrowth(file_, knownSize_, end);
    takeBackAppend(n);
    throw;
  }
  wrote(end);
  writeCount(n);
  count_ = n;
  return n;
}

bool DbfTable::takeBackLast(std::uint32_t recno) {
  if (readOnly() || headless_ || changed_ || damage_ || recno == 0) return false;
  watchName();
  watch(0);
  if (changed_) return false;
  unsigned char c[4];
  file_.readExact(4, c, 4, "header");
  if (getU32(c) != recno || refreshCount() != recno) return false;
  // The count first: from then on every open reads the record as an append that died before its
  // count, and the next append writes over it, should the rest fail or the process die.
  writeCount(recno - 1);
  count_ = recno - 1;
  highestRead_ = std::min(highestRead_, count_);
  for (auto it = gathered_.lower_bound(recno); it != gathered_.end();) {
    gatheredBytes_ -= it->second.size();
    it = gathered_.erase(it);
  }
  const off_t at = recordOffset(recno);
  try {
    const char mark = '\x1A';
    file_.writeAt(at, &mark, 1);
    file_.truncate(at + 1);
    knownSize_ = at + 1;
    mapLen_ = std::min(mapLen_, static_cast<size_t>(at + 1));
  } catch (const Error&) {
    // Past the count the bytes are no record of the table.
  }
  return true;
}

Text DbfTable::readMemo(std::string_view fieldBytes) {
  std::uint64_t block = memoBlockOf(fieldBytes);
  if (block == 0 || !memo_.isOpen()) return {};
  off_t off = static_cast<off_t>(block) * kMemoBlock;
  watchMemo(lastRead_, off);
  off_t end = memo_.size();
  // A note a change from outside cut off reads as none, never as a part of what now stands there.
  if (changed_ && (off >= end || !memoEndsBefore(memo_, off, end))) return {};
  // A note the open found past the end, or cut, was told then (naming its record): it reads as
  // none, never as a part of another note.
  if (memoDamaged_ && (off >= end || !memoEndsBefore(memo_, off, end))) return {};
  if (off >= end) damaged("memo block " + std::to_string(block) + " beyond the end of the memo file", memoPath_, "FieldGet");
  std::string out;
  char buf[kMemoBlock];
  while (off < end) {
    if (static_cast<off_t>(out.size()) > kMaxMemo)
      damaged("memo at block " + std::to_string(block) + " has no end within 64 MB", memoPath_, "FieldGet");
    size_t n = memo_.readAt(off, buf, sizeof buf);
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) {
      if (buf[i] == '\x1A') {
        out.append(buf, i);
        return Text::fromBytes(std::move(out));
      }
    }
    out.append(buf, n);
    off += static_cast<off_t>(n);
  }
  return Text::fromBytes(std::move(out));  // no end mark: the memo runs to the end of the file
}

std::string DbfTable::writeMemo(std::string_view oldFieldBytes, const Text& text) {
  if (readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "FieldPut", {}, path_);
  watchName();
  watch(0);
  watchMemo(0);
  refuseIfDamaged("FieldPut");
  std::string out(10, ' ');
  if (text.empty()) return out;
  std::string data = text.bytes();
  data.append("\x1A\x1A");
  const std::uint64_t need = (data.size() + kMemoBlock - 1) / kMemoBlock;
  // Reuse the old blocks when the new text fits into them (a reference beyond the end of the
  // file is damage elsewhere: the text then goes to the end).
  const std::uint64_t oldBlock = memoBlockOf(oldFieldBytes);
  std::uint64_t block = 0;
  if (oldBlock && static_cast<off_t>(oldBlock * kMemoBlock) < memo_.size()) {
    Text old = readMemo(oldFieldBytes);
    std::uint64_t had = (old.size() + 2 + kMemoBlock - 1) / kMemoBlock;
    if (need <= had) block = oldBlock;
  }
  bool locked = false;
  if (!block) {
    if (shared()) {
      for (int i = 0; i < 2000 && !(locked = memo_.tryLock(kAppendByte, 1, true)); ++i) ::usleep(500);
      if (!locked) throw Error(ErrorCode::Lock, "memo file is locked by another process", "FieldPut", {}, memoPath_);
    }
    // New texts go to the real end of the file. The header's next free block is not trusted: one
    // beyond the end (written elsewhere, or damaged) would leave a hole of terabytes, and block
    // numbers cut to 32 bits would then land on other records' memos.
    std::uint64_t endBlock = static_cast<std::uint64_t>((memo_.size() + kMemoBlock - 1) / kMemoBlock);
    block = std::max<std::uint64_t>(endBlock, 1);
    if (block + need > 0xFFFFFFFFull) {
      if (locked) memo_.unlock(kAppendByte, 1);
      throw Error(ErrorCode::Write, "memo file full (4 billion blocks)", "FieldPut", {}, memoPath_);
    }
  }
  data.resize(static_cast<size_t>(need) * kMemoBlock, '\0');
  const off_t end = static_cast<off_t>(block) * kMemoBlock + static_cast<off_t>(data.size());
  try {
    try {
      memo_.writeAt(static_cast<off_t>(block) * kMemoBlock, data.data(), data.size());
    } catch (...) {
      keepOwnGrowth(memo_, knownMemoSize_, end);
      throw;
    }
    knownMemoSize_ = std::max(knownMemoSize_, end);
    if (block != oldBlock) {
      unsigned char h[4];
      putU32(h, static_cast<std::uint32_t>(block + need));
      memo_.writeAt(0, h, 4);
    }
  } catch (...) {
    if (locked) memo_.unlock(kAppendByte, 1);
    throw;
  }
  if (locked) memo_.unlock(kAppendByte, 1);
  std::string num = std::to_string(block);
  std::memcpy(out.data() + 10 - num.size(), num.data(), num.size());
  return out;
}

void DbfTable::commit() {
  if (readOnly()) return;
  flushWrites();
  file_.sync();
  if (memo_.isOpen()) memo_.sync();
}

void DbfTable::pack(const std::function<bool(const std::string&)>& keep,
                    const std::function<void(std::uint32_t, const std::string&)>& visit,
                    const std::function<void()>& beforeReplace) {
  if (readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbPack", {}, path_);
  watchName();
  watch(0);
  refuseIfDamaged("DbPack");
  flushWrites();
  // Held open and locked until it takes the old one's name, so no other process slips in.
  TempFile out(path_);
  std::string h = header_;
  auto* hp = reinterpret_cast<unsigned char*>(h.data());
  stampDate(hp + 1);
  std::uint32_t n = 0;
  std::string rec;
  const size_t recLen = static_cast<size_t>(layout_.recordLength());
  // Records are copied in large chunks: pack runs over whole tables at every start.
  const std::uint32_t chunk = static_cast<std::uint32_t>(std::max<size_t>(1, (1 << 20) / recLen));
  std::string in, buf;
  off_t outOff = static_cast<off_t>(headerLen_);
  for (std::uint32_t r = 1; r <= count_; r += chunk) {
    std::uint32_t k = std::min(chunk, count_ - r + 1);
    in.resize(k * recLen);
    file_.readExact(recordOffset(r), in.data(), in.size(), "record");
    buf.clear();
    for (std::uint32_t j = 0; j < k; ++j) {
      rec.assign(in, j * recLen, recLen);
      if (keep(rec)) {
        buf += rec;
        ++n;
        if (visit) visit(n, rec);
      }
    }
    out.file().writeAt(outOff, buf.data(), buf.size());
    outOff += static_cast<off_t>(buf.size());
  }
  out.file().writeAt(outOff, "\x1A", 1);
  putU32(hp + 4, n);
  out.file().writeAt(0, h.data(), h.size());
  if (beforeReplace) beforeReplace();
  out.publish();
  if (mode_ != OpenMode::Exclusive) out.file().tryLock(kShareByte, 1, false);
  if (n == 0 && memo_.isOpen()) {
    // Nothing refers to the memo blocks any more: start the memo file afresh.
    TempFile fresh = writeNewMemo(memoPath_);
    fresh.publish();
    memo_ = fresh.release();
    knownMemoSize_ = memo_.size();
    rememberMemoHead();
    if (!memo_.tryLock(kShareByte, 1, mode_ == OpenMode::Exclusive))
      throw Error(ErrorCode::Share, "memo file is in use by another process", "DbPack", {}, memoPath_);
  }
  // The new file's descriptor (with its lock) now serves under the table's name.
  unmap();
  file_ = out.release();
  readHeader();
}

bool DbfTable::lockRecord(std::uint32_t recno) {
  if (mode_ == OpenMode::Exclusive) return true;
  return file_.tryLock(kLockBase + recno, 1, true);
}
void DbfTable::unlockRecord(std::uint32_t recno) {
  if (mode_ != OpenMode::Exclusive) file_.unlock(kLockBase + recno, 1);
}
bool DbfTable::lockFile() {
  if (mode_ == OpenMode::Exclusive) return true;
  return file_.tryLock(kAppendByte, kFileLockLen + 1, true);
}
void DbfTable::unlockFile() {
  if (mode_ != OpenMode::Exclusive) file_.unlock(kAppendByte, kFileLockLen + 1);
}
bool DbfTable::takeAlone() {
  if (mode_ == OpenMode::Exclusive) return true;
  return mode_ == OpenMode::Shared && file_.tryLock(kShareByte, 1, true);
}
void DbfTable::shareAgain() {
  if (mode_ == OpenMode::Shared) file_.tryLock(kShareByte, 1, false);
}
bool DbfTable::lockAppend() {
  if (mode_ == OpenMode::Exclusive) return true;
  // Appends hold this byte only for the moment of writing: wait briefly for another appender. An
  // index build elsewhere holds it for as long as it reads the table: waited for while it goes on.
  std::optional<IndexBuildWait> build;
  for (int i = 0; i < 4000;) {
    if (file_.tryLock(kAppendByte, 1, true)) return true;
    // A file lock of another open lasts: refuse at once instead of waiting for it. Its last byte
    // belongs to no record that a table can have.
    if (file_.conflicts(kAppendByte + kFileLockLen, 1, true)) return false;
    if (indexBuiltElsewhere()) {
      if (!build) build.emplace(path_);
      if (!build->goesOn()) return false;
      ::usleep(1000);
      continue;
    }
    ++i;
    ::usleep(250);
  }
  return false;
}

namespace {
std::mutex gBuildQuestionLock;
IndexBuildQuestion gBuildQuestion;
// The quiet part of a wait for a build elsewhere, before the user is asked.
constexpr auto kBuildQuiet = std::chrono::milliseconds(1500);
}  // namespace

void setIndexBuildQuestion(IndexBuildQuestion question) {
  std::lock_guard g(gBuildQuestionLock);
  gBuildQuestion = std::move(question);
}

IndexBuildWait::IndexBuildWait(std::string table) : table_(std::move(table)), since_(std::chrono::steady_clock::now()) {}

bool IndexBuildWait::goesOn() {
  IndexBuildQuestion ask;
  {
    std::lock_guard g(gBuildQuestionLock);
    ask = gBuildQuestion;
  }
  const auto waited = std::chrono::steady_clock::now() - since_;
  if (!ask) return waited < std::chrono::seconds(kIndexBuildWait);
  if (waited < kBuildQuiet) return true;
  if (!ask(table_)) return false;
  since_ = std::chrono::steady_clock::now();
  return true;
}

void DbfTable::markIndexBuild(bool on) {
  if (mode_ == OpenMode::Exclusive) return;
  if (on) file_.tryLock(kBuildByte, 1, true);
  else file_.unlock(kBuildByte, 1);
}

bool DbfTable::indexBuiltElsewhere() { return shared() && file_.conflicts(kBuildByte, 1, true); }
void DbfTable::unlockAppend() {
  if (mode_ != OpenMode::Exclusive) file_.unlock(kAppendByte, 1);
}

}  // namespace rt::db
