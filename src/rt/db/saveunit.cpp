#include "rt/db/saveunit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/db/workarea.h"
#include "rt/sys/paths.h"
#include "rt/value/error.h"

namespace rt::db {

namespace fs = std::filesystem;

namespace {

thread_local SaveUnit* gActive = nullptr;
constexpr std::string_view kMagic = "SVJ1";
// A journal with whole-file replacements after its images.
constexpr std::string_view kMagicWithFiles = "SVJ2";
// Today's journal: replacements always, and each image's memo texts from before the save.
constexpr std::string_view kMagicRedo = "SVJ3";
// The same journal turned round in place (four bytes, one sector): a save that failed and whose
// undo could not finish; the next start takes it back out instead of completing it.
constexpr std::string_view kMagicUndo = "SVU3";

// ---- journal bytes: the magic, the images, then an FNV-1a sum of all before it (an undo journal's
// sum is that of its redo form). A journal whose sum does not match was cut short by a crash
// before any table was written.
void putU32s(std::string& out, std::uint32_t v) {
  unsigned char b[4];
  putU32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}
void putStr(std::string& out, std::string_view s) {
  putU32s(out, static_cast<std::uint32_t>(s.size()));
  out.append(s);
}
std::uint64_t fnv(std::string_view s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

struct Reader {
  std::string_view s;
  bool ok = true;
  std::uint32_t u32() {
    if (s.size() < 4) return ok = false, 0;
    std::uint32_t v = getU32(reinterpret_cast<const unsigned char*>(s.data()));
    s.remove_prefix(4);
    return v;
  }
  std::string str() {
    std::uint32_t n = u32();
    if (!ok || s.size() < n) return ok = false, std::string();
    std::string v(s.substr(0, n));
    s.remove_prefix(n);
    return v;
  }
};

std::string encode(const std::vector<std::unique_ptr<SaveUnit::Image>>& images,
                   const std::vector<std::pair<std::string, std::string>>& replaced, const std::string& dir) {
  std::string out(kMagicRedo);
  putU32s(out, static_cast<std::uint32_t>(images.size()));
  // Bare names of the journal's own directory: the data may be moved, and a reader completes no
  // journal that names anything else. A save reaching past its directory is refused before it writes.
  auto rel = [&](const std::string& p) {
    fs::path fp(p);
    if (fp.parent_path().lexically_normal() != fs::path(dir).lexically_normal())
      throw Error(ErrorCode::Write, "a file of the save lies outside the data directory of its journal", "DbCommit", {},
                  p);
    return fp.filename().string();
  };
  for (const auto& im : images) {
    putStr(out, rel(im->table));
    // An index outside (a search's scratch index of this process) is no business of a completion:
    // it goes with its process.
    std::vector<std::string> own;
    for (const auto& x : im->indexes)
      if (fs::path(x).parent_path().lexically_normal() == fs::path(dir).lexically_normal()) own.push_back(rel(x));
    putU32s(out, static_cast<std::uint32_t>(own.size()));
    for (const auto& x : own) putStr(out, x);
    putU32s(out, im->recno);
    putU32s(out, im->appended ? 1 : 0);
    putU32s(out, im->appendBase);
    putStr(out, im->before);
    putStr(out, im->after);
    for (const auto* memos : {&im->memos, &im->beforeMemos}) {
      putU32s(out, static_cast<std::uint32_t>(memos->size()));
      for (const auto& [n, text] : *memos) {
        putU32s(out, static_cast<std::uint32_t>(n));
        putStr(out, text.bytes());
      }
    }
  }
  putU32s(out, static_cast<std::uint32_t>(replaced.size()));
  for (const auto& [fresh, target] : replaced) {
    putStr(out, rel(fresh));
    putStr(out, rel(target));
  }
  const std::uint64_t h = fnv(out);
  putU32s(out, static_cast<std::uint32_t>(h));
  putU32s(out, static_cast<std::uint32_t>(h >> 32));
  return out;
}

// A name a journal may hold: a bare name of its own directory, as encode writes it, and never a
// journal's (a journal that renamed or wrote another would reach past what its save wrote).
bool isBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !rt::sys::isJournalName(name) &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}
// The new file of a whole-file replacement, as the save unit names it beside its target: the
// target's work-file name (tempNameBeside), or a memo file beside such a work file.
bool isFreshNameFor(const std::string& fresh, const std::string& target) {
  if (workFileTarget(fresh) == target) return true;
  auto lowerEnd = [](const std::string& s, std::string_view end) {
    if (s.size() <= end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
    return true;
  };
  return lowerEnd(fresh, ".dbt") && lowerEnd(target, ".dbt") &&
         workFileTarget(fresh.substr(0, fresh.size() - 4) + ".svtmp") != fresh.substr(0, fresh.size() - 4) + ".svtmp";
}

enum class Decoded {
  CutShort,  // or not a journal at all: no table was written by it
  Whole,
  Foreign,   // whole, but naming a file the save unit does not make in its directory
};

// The images of a journal. undo: the save failed and is to be taken back out. foreign: the first
// name that is not one of the journal's directory's, as it stands in the journal.
Decoded decode(std::string_view bytes, const std::string& dir, std::vector<SaveUnit::Image>& out,
               std::vector<std::pair<std::string, std::string>>& replaced, bool& undo, std::string& foreign) {
  if (bytes.size() < kMagic.size() + 12) return Decoded::CutShort;
  std::string_view magic = bytes.substr(0, kMagic.size());
  undo = magic == kMagicUndo;
  if (undo) magic = kMagicRedo;
  if (magic != kMagic && magic != kMagicWithFiles && magic != kMagicRedo) return Decoded::CutShort;
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  const auto* t = reinterpret_cast<const unsigned char*>(bytes.data() + body.size());
  const std::uint64_t sum = getU32(t) | (static_cast<std::uint64_t>(getU32(t + 4)) << 32);
  if (fnv(std::string(magic) + std::string(body.substr(magic.size()))) != sum) return Decoded::CutShort;
  Reader r{body.substr(kMagic.size())};
  auto inDir = [&](const std::string& name) {
    if (!isBareName(name) && foreign.empty()) foreign = name.empty() ? std::string("\"\"") : name;
    return (fs::path(dir) / name).string();
  };
  const std::uint32_t n = r.u32();
  for (std::uint32_t i = 0; r.ok && i < n; ++i) {
    SaveUnit::Image im;
    im.table = inDir(r.str());
    const std::uint32_t nx = r.u32();
    for (std::uint32_t k = 0; r.ok && k < nx; ++k) im.indexes.push_back(inDir(r.str()));
    im.recno = r.u32();
    im.appended = r.u32() != 0;
    im.appendBase = r.u32();
    im.before = r.str();
    im.after = r.str();
    for (auto* memos : {&im.memos, &im.beforeMemos}) {
      const std::uint32_t nm = r.u32();
      for (std::uint32_t k = 0; r.ok && k < nm; ++k) {
        const int field = static_cast<int>(r.u32());
        (*memos)[field] = Text::fromBytes(r.str());
      }
      if (magic != kMagicRedo) break;  // older journals knew no memo texts from before
    }
    out.push_back(std::move(im));
  }
  if (magic != kMagic) {
    const std::uint32_t nf = r.u32();
    for (std::uint32_t i = 0; r.ok && i < nf; ++i) {
      const std::string fresh = r.str(), target = r.str();
      if (r.ok && isBareName(fresh) && isBareName(target) && !isFreshNameFor(fresh, target) && foreign.empty())
        foreign = fresh;
      std::string freshPath = inDir(fresh);
      replaced.emplace_back(std::move(freshPath), inDir(target));
    }
  }
  if (!r.ok || !r.s.empty()) return Decoded::CutShort;
  return foreign.empty() ? Decoded::Whole : Decoded::Foreign;
}

std::string journalName(const std::string& dir, const std::string& name) {
  static std::atomic<unsigned> counter{0};
  char host[64] = "ws";
  if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "ws");
  host[sizeof host - 1] = 0;
  return (fs::path(dir) / (name + "." + host + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                           std::string(rt::sys::kJournalEnding)))
      .string();
}


// An area of this thread open on the table, or nullptr.
WorkArea* areaOn(const std::string& table) {
  for (int n = 1; n <= 255; ++n) {
    WorkArea* wa = areas().find(n);
    if (wa && wa->used() && wa->table().path() == table) return wa;
  }
  return nullptr;
}

// The files a save replaces, each held alone from before its journal until the new file has its
// name: another program that opens one meanwhile finds it no longer named and opens the new one.
// One held already is held by the save's caller, which takes what it replaces alone first (a work
// area used exclusively, the description tables held): it stays held the same way.
std::vector<File> holdTargets(const std::vector<std::pair<std::string, std::string>>& replaced) {
  std::vector<File> held;
  for (const auto& [fresh, target] : replaced) {
    File f;
    if (f.openLocked(target, true, true) == File::Locked::Yes) held.push_back(std::move(f));
  }
  return held;
}

// The journal a process keeps per data directory between its saves: empty when no save runs.
// Made, its directory entry durable, once: at the program's start (recovery) or its first save
// there; each save then pays only the journal's own sync.
// It goes when the process ends; one a killed process left empty is dropped by the next start.
struct Journal {
  File file;
  std::string path;
};
struct KeptJournals {
  std::mutex lock;
  std::map<std::string, Journal> byDir;
  ~KeptJournals() {
    for (auto& [dir, j] : byDir) {
      j.file.close();
      ::unlink(j.path.c_str());
    }
  }
};
KeptJournals& keptJournals() {
  static KeptJournals kept;
  return kept;
}

std::string dirKey(const std::string& dir) {
  std::string k = fs::path(dir).lexically_normal().string();
  while (k.size() > 1 && k.back() == '/') k.pop_back();
  return k;
}

// The kept journal of dir for one save (closed when there is none yet).
Journal takeJournal(const std::string& dir) {
  KeptJournals& k = keptJournals();
  std::lock_guard g(k.lock);
  auto it = k.byDir.find(dirKey(dir));
  if (it == k.byDir.end()) return {};
  Journal j = std::move(it->second);
  k.byDir.erase(it);
  // Gone or replaced under its name (the directory emptied by hand): a journal nobody would find.
  struct stat byName{}, held{};
  if (::stat(j.path.c_str(), &byName) != 0 || ::fstat(j.file.fd(), &held) != 0 || byName.st_ino != held.st_ino ||
      byName.st_dev != held.st_dev)
    j.file.close();
  return j;
}

void dropJournal(Journal& j) {
  if (!j.file.isOpen()) return;
  j.file.close();
  ::unlink(j.path.c_str());
}

// After a save that left nothing to do: emptied, it waits for the next save.
void keepJournal(const std::string& dir, Journal j) {
  try {
    j.file.truncate(0);
  } catch (const Error&) {
    dropJournal(j);
    return;
  }
  KeptJournals& k = keptJournals();
  std::lock_guard g(k.lock);
  if (k.byDir.count(dirKey(dir))) dropJournal(j);  // another thread's save made its own meanwhile
  else k.byDir.emplace(dirKey(dir), std::move(j));
}

// A new journal, held, its directory entry durable.
Journal makeJournal(const std::string& dir, const std::string& name) {
  Journal j;
  j.path = journalName(dir, name);
  j.file.create(j.path, true);
  // Held (share byte) while this process lives: recovery elsewhere leaves a live journal alone.
  j.file.tryLock(kShareByte, 1, false);
  syncDirectory(j.path);
  return j;
}

// A failed save whose undo could not finish (the disk still full): its journal stays held, turned
// into an undo journal, and the undo is tried again before the next save of this process.
struct PendingUndo {
  Journal journal;
  std::vector<SaveUnit::Image> images;  // written: the records still to be taken back
  std::string named;
};
std::mutex gPendingLock;
std::vector<PendingUndo>& pendingUndos() {
  static std::vector<PendingUndo> list;
  return list;
}

bool sameBytes(const std::string& a, const std::string& b, const FieldDesc& f) {
  return a.compare(static_cast<size_t>(f.offset), static_cast<size_t>(f.len), b, static_cast<size_t>(f.offset),
                   static_cast<size_t>(f.len)) == 0;
}

// The table a failed write names to the user: its own file, unless that is a work file.
std::string userTable(const Error& e, const std::string& named) {
  const std::string& f = e.filename();
  return f.empty() || isEngineTempName(fs::path(f).filename().string()) ? named : f;
}

Text memoText(WorkArea& wa, int n) {
  const FieldDesc& f = wa.table().layout().at(static_cast<size_t>(n - 1));
  return wa.table().readMemo(
      std::string_view(wa.recordBytes()).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len)));
}

}  // namespace

// Takes one image of a failed save back out of record recno: an append goes from the table while
// it is the last record, else deleted; a changed record gets the before-bytes of each field that
// still holds what the save wrote (a field changed by someone since keeps their value), and so do
// its memos.
void SaveUnit::revertRecord(WorkArea& wa, const Image& im, std::uint32_t recno) {
  wa.reposition(recno, false);
  if (wa.eof()) return;
  const std::string now = wa.recordBytes();
  std::string target = now;
  std::map<int, Text> memos;
  if (im.appended) {
    if (wa.takeBackAppended(recno, im.after)) return;
    target[0] = '*';
  } else {
    auto back = [&](size_t off, size_t len) {
      if (target.compare(off, len, im.after, off, len) == 0) target.replace(off, len, im.before, off, len);
    };
    back(0, 1);
    for (const FieldDesc& f : wa.table().layout().fields())
      if (f.type != 'M') back(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
    for (const auto& [n, text] : im.memos)
      if (auto b = im.beforeMemos.find(n); b != im.beforeMemos.end() && memoText(wa, n) == text) memos[n] = b->second;
  }
  if (target != now || !memos.empty()) wa.writeImage(recno, target, memos);
  wa.reposition(recno, false);
  // Keys the failed apply may have put in for either state go; the record's own come back.
  wa.repairKeys(now);
  if (now != im.after) wa.repairKeys(im.after);
}

// A table of a journal in a new work area of its own, shared, with the indexes the save kept.
static WorkArea& openWithIndexes(const SaveUnit::Image& im, const std::string& alias) {
  if (!useArea(true, "DBFNTX", im.table, alias, true))
    throw Error(ErrorCode::Share, "the table is in use elsewhere", "DbUseArea", {}, im.table);
  WorkArea& wa = areas().current();
  for (const auto& x : im.indexes) {
    try {
      wa.ordListAdd(x);
    } catch (const Error&) {
      // A damaged or missing index is the start-up maintenance's to rebuild.
    }
  }
  wa.ordSetFocus(0);
  return wa;
}

// One record of a pending undo, through the area of this thread that has its table open (it may
// hold the record's lock already), else through one opened for it.
void SaveUnit::revertInSession(const Image& im) {
  const std::uint32_t recno = im.written;
  auto locked = [&](WorkArea& wa) {
    const bool mine = wa.isLocked(recno);
    if (!mine && !wa.rlock(recno, true))
      throw Error(ErrorCode::Lock, "a record of the save is locked elsewhere", "RLock", {}, im.table);
    try {
      revertRecord(wa, im, recno);
    } catch (...) {
      if (!mine) wa.unlock(recno);
      throw;
    }
    if (!mine) wa.unlock(recno);
  };
  if (WorkArea* wa = areaOn(im.table)) {
    wa->flush();
    const std::uint32_t r = wa->recNo();
    const bool atEnd = wa->eof();
    wa->suspendNotifications();
    try {
      locked(*wa);
    } catch (...) {
      wa->reposition(r, atEnd);
      wa->resumeNotifications();
      throw;
    }
    wa->reposition(r, atEnd);
    wa->resumeNotifications();
    return;
  }
  const int before = areas().selected();
  WorkArea& own = openWithIndexes(im, "SVUNDO");
  try {
    locked(own);
  } catch (...) {
    own.close();
    areas().select(before);
    throw;
  }
  own.close();
  areas().select(before);
}

// Before the next save: the records a failed save could not take back go now, or the save waits.
void SaveUnit::finishUndos() {
  std::lock_guard g(gPendingLock);
  auto& list = pendingUndos();
  while (!list.empty()) {
    PendingUndo& p = list.front();
    for (std::size_t k = p.images.size(); k-- > 0;) {
      SaveUnit::Image& im = p.images[k];
      if (im.written == 0) continue;
      try {
        revertInSession(im);
      } catch (const Error& e) {
        rethrowNaming(e, userTable(e, p.named));
      }
      im.written = 0;
    }
    dropJournal(p.journal);
    list.erase(list.begin());
  }
}

static void holdUndo(Journal j, const std::vector<std::unique_ptr<SaveUnit::Image>>& images, const std::string& named) {
  try {
    j.file.writeAt(0, kMagicUndo.data(), kMagicUndo.size());
    j.file.sync();
  } catch (const Error&) {
    // Stays a redo journal: should the process die before the undo, the next start completes it.
  }
  PendingUndo p{std::move(j), {}, named};
  for (const auto& im : images) p.images.push_back(*im);
  std::lock_guard g(gPendingLock);
  pendingUndos().push_back(std::move(p));
}

Error naming(const Error& e, const std::string& table) {
  Error out(e.code(), e.description(), e.operation(), e.args(), table);
  out.osCode = e.osCode;
  out.subsystem = e.subsystem;
  return out;
}

void rethrowNaming(const Error& e, const std::string& table) { throw naming(e, table); }

// The disk that SORVANTA_FULL_DISK_AT_WRITE fills is freed when that save unit ends, so that the
// user's next save can succeed.
static bool gFreeDiskAtUnitEnd = false;

void armFaultInjectionFromEnvironment() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  // Kills counted from the save itself, for tests whose start-up varies with what other programs did.
  if (const char* e = std::getenv("SORVANTA_FAIL_IN_SAVE_AT")) {
    const long n = std::atol(e);
    if (n > 0) killAtFileOperation(n);
  }
  if (const char* e = std::getenv("SORVANTA_FULL_DISK_AT_WRITE")) {
    const long n = std::atol(e);
    if (n > 0) {
      fullDiskAtFileOperation(n);
      gFreeDiskAtUnitEnd = true;
    }
  }
}

SaveUnit* SaveUnit::active() { return gActive; }

namespace {
thread_local int gGiveBack = 0;
}
GiveBack::GiveBack() { ++gGiveBack; }
GiveBack::~GiveBack() { --gGiveBack; }
bool GiveBack::active() { return gGiveBack > 0; }

SaveUnit::SaveUnit(std::string name) : name_(std::move(name)) {
  armFaultInjectionFromEnvironment();
  if (gActive) outer_ = gActive;
  else {
    gActive = this;
    noteFileOperations("save " + name_);
  }
}

SaveUnit::~SaveUnit() {
  if (outer_) return;
  if (gActive == this) gActive = nullptr;
  if (gFreeDiskAtUnitEnd) {
    gFreeDiskAtUnitEnd = false;
    fullDiskAtFileOperation(0);
  }
  // Not committed: the areas show their records as the files hold them again.
  for (int a : areas_)
    if (WorkArea* wa = areas().find(a); wa && wa->used()) {
      const bool atEnd = wa->eof() || wa->recNo() > wa->table().refreshCount();
      wa->reposition(wa->recNo(), atEnd);
    }
  held_.clear();
  for (const auto& [fresh, target] : replaced_) ::unlink(fresh.c_str());
  release();
}

void SaveUnit::replace(const std::string& fresh, const std::string& target) {
  if (outer_) return outer_->replace(fresh, target);
  replaced_.emplace_back(fresh, target);
  // Held open (share byte) until the commit: another workstation's start-up leaves it alone.
  File f;
  if (f.open(fresh, false)) {
    f.tryLock(kShareByte, 1, false);
    held_.push_back(std::move(f));
  }
}

void SaveUnit::replaceTable(const std::string& target, const std::function<void(const std::string&)>& write,
                            const std::optional<IndexBuild>& index) {
  // A table that does not hold its header's records is never replaced by what could be read of it.
  if (::access(target.c_str(), F_OK) == 0)
    if (auto damage = DbfTable::lengthDamage(target, "DbPack")) throw *damage;
  const std::string fresh = tempNameBeside(target);
  const std::string freshMemo = memoPathFor(fresh);
  const std::string freshIndex = index ? tempNameBeside(index->path) : std::string();
  auto removeAll = [&] {
    for (const std::string* p : {&fresh, &freshMemo, &freshIndex})
      if (!p->empty()) ::unlink(p->c_str());
  };
  try {
    write(fresh);
    if (index) {
      AreaGuard back(0);
      if (!useArea(true, "DBFNTX", fresh, "SVNEW", true))
        throw Error(ErrorCode::Share, "the new table is in use", "DbUseArea", {}, target);
      WorkArea& wa = areas().current();
      try {
        wa.createIndex(freshIndex, "", index->key, {}, index->unique, "DbCreateIndex");
      } catch (...) {
        wa.close();
        throw;
      }
      wa.close();
    }
  } catch (const Error& e) {
    removeAll();
    rethrowNaming(e, target);
  } catch (...) {
    removeAll();
    throw;
  }
  replace(fresh, target);
  if (::access(freshMemo.c_str(), F_OK) == 0) replace(freshMemo, memoPathFor(target));
  if (index) replace(freshIndex, index->path);
}

std::uint32_t SaveUnit::appendedAs(const std::string& table, std::uint32_t recno) const {
  const auto it = appendedAs_.find({table, recno});
  return it == appendedAs_.end() ? recno : it->second;
}

void SaveUnit::cover(int area) {
  if (outer_) return outer_->cover(area);
  if (covers(area)) return;
  areas_.push_back(area);
  if (WorkArea* wa = areas().find(area); wa && wa->used() && !wa->table().refusal())
    writable_.emplace_back(area, wa->table().path());
}

bool SaveUnit::covers(int area) const { return std::find(areas_.begin(), areas_.end(), area) != areas_.end(); }

SaveUnit::Image* SaveUnit::find(const std::string& table, std::uint32_t recno) {
  for (auto& im : images_)
    if (im->recno == recno && im->table == table) return im.get();
  return nullptr;
}

SaveUnit::Image& SaveUnit::hold(WorkArea& wa, std::uint32_t recno, const std::string& before) {
  auto im = std::make_unique<Image>();
  im->area = wa.number();
  im->table = wa.table().path();
  im->indexes = wa.indexPaths();
  im->recno = recno;
  im->before = before;
  im->after = before;
  images_.push_back(std::move(im));
  return *images_.back();
}

std::uint32_t SaveUnit::holdAppend(WorkArea& wa) {
  const std::string& table = wa.table().path();
  const std::uint32_t base = wa.table().refreshCount();
  std::uint32_t& k = appends_[table];
  // Past every record the table has now and every append held back before.
  std::uint32_t n = base + 1;
  for (auto& im : images_)
    if (im->table == table && im->appended) n = std::max(n, im->recno + 1);
  ++k;
  Image& im = hold(wa, n, wa.table().layout().blankRecord());
  im.appended = true;
  im.appendBase = base;
  for (auto& other : images_)
    if (other->table == table && other->appended) im.appendBase = std::min(im.appendBase, other->appendBase);
  return n;
}

void SaveUnit::deferUnlock(int area, std::uint32_t recno) {
  deferred_.emplace_back(area, recno);
}

void SaveUnit::release() noexcept {
  for (auto [a, r] : deferred_) {
    WorkArea* wa = areas().find(a);
    if (!wa || !wa->used()) continue;  // closed: its locks went with the file
    try {
      if (r == 0) {
        if (!wa->fileLocked_) wa->table().unlockFile();
      } else if (!wa->isLocked(r)) {
        wa->table().unlockRecord(r);
      }
    } catch (...) {
    }
  }
  deferred_.clear();
}

void SaveUnit::undo(std::size_t applied) noexcept {
  std::vector<WorkArea*> touched;
  for (std::size_t i = applied + 1; i-- > 0;) {
    if (i >= images_.size()) continue;
    Image& im = *images_[i];
    if (im.written == 0) continue;
    WorkArea* wa = areaOn(im.table);
    if (!wa) continue;
    if (std::find(touched.begin(), touched.end(), wa) == touched.end()) touched.push_back(wa);
    try {
      // An appended record goes from the table while none follows it (undone backwards, the
      // save's own appends are each the last in turn); after another workstation's it goes deleted.
      if (im.appended && wa->takeBackAppended(im.written, im.after)) {
        im.written = 0;
        continue;
      }
      std::string back = im.appended ? im.after : im.before;
      if (im.appended) back[0] = '*';
      wa->writeImage(im.written, back, im.appended ? std::map<int, Text>{} : im.beforeMemos);
      wa->repairKeys(im.after);
      im.written = 0;
    } catch (...) {
    }
  }
  for (WorkArea* wa : touched) wa->rebuildOrdersInPlace();
}

void SaveUnit::commit() {
  if (outer_) return;
  // Before anything of this save is written: what a dead process left half done in these tables.
  for (int a : areas_)
    if (WorkArea* wa = areas().find(a); wa && wa->used()) meetUnfinishedSaves(wa->table().path());
  // Whatever an area still has in its buffer joins the unit first.
  for (int a : areas_)
    if (WorkArea* wa = areas().find(a); wa && wa->used()) wa->flush();
  // A table found changed from outside since the save began (emptied, cut, replaced) was read by
  // it only as far as it still went: what the save meant for it is not all in its images.
  for (const auto& [a, path] : writable_)
    if (WorkArea* wa = areas().find(a); wa && wa->used() && wa->table().path() == path) {
      wa->table().lookAtFiles();
      wa->table().refreshCount();
      if (const auto& why = wa->table().refusal())
        throw Error(why->code(), why->description(), "DbCommit", why->args(), path);
    }
  struct Place {
    int area;
    std::uint32_t recno;
    bool atEnd;
  };
  std::vector<Place> places;
  for (int a : areas_)
    if (WorkArea* wa = areas().find(a); wa && wa->used()) places.push_back({a, wa->recNo(), wa->eof()});
  // An append that was deleted again in the same save is nothing to write.
  std::erase_if(images_, [](const auto& im) { return im->appended && im->after[0] == '*'; });
  // Images that change nothing are left out.
  std::erase_if(images_, [](const auto& im) { return !im->appended && im->after == im->before && im->memos.empty(); });
  gActive = nullptr;  // done after this commit, whatever comes: later writes go through
  appendedAs_.clear();
  if (images_.empty() && replaced_.empty()) {
    release();
    return;
  }
  // The old memo texts, for an undo: the apply may rewrite their blocks in place.
  for (auto& im : images_)
    if (WorkArea* wa = areaOn(im->table); wa && !im->appended)
      for (auto& [n, text] : im->memos) {
        const FieldDesc& f = wa->table().layout().at(static_cast<size_t>(n - 1));
        im->beforeMemos[n] = wa->table().readMemo(
            std::string_view(im->before).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len)));
      }

  // The table the user knows, for a message.
  const std::string named = images_.empty() ? replaced_.front().second : images_.front()->table;
  const std::string dir = fs::path(named).parent_path().string();
  auto backToPlaces = [&] {
    for (const Place& p : places)
      if (WorkArea* wa = areas().find(p.area); wa && wa->used()) wa->reposition(p.recno, p.atEnd);
  };
  // What an earlier failed save left in the tables goes first; while it cannot, nothing is written.
  try {
    finishUndos();
  } catch (...) {
    backToPlaces();
    throw;
  }
  std::vector<File> oldFiles = holdTargets(replaced_);
  Journal journal = takeJournal(dir);
  try {
    // A new file must be on the disk before the journal says it is to be renamed.
    for (const auto& [fresh, target] : replaced_) {
      File f;
      if (!f.open(fresh, true)) throw Error(ErrorCode::Open, "the new file is missing", "DbCommit", {}, target);
      f.sync();
    }
    if (!journal.file.isOpen()) journal = makeJournal(dir, name_);
    const std::string bytes = encode(images_, replaced_, dir);
    journal.file.writeAt(0, bytes.data(), bytes.size());
    journal.file.sync();
  } catch (const Error& e) {
    dropJournal(journal);
    rethrowNaming(e, named);
  }

  std::size_t i = 0;
  try {
    std::vector<WorkArea*> touched;
    for (; i < images_.size(); ++i) {
      Image& im = *images_[i];
      WorkArea* wa = areaOn(im.table);
      if (!wa) throw Error(ErrorCode::Workarea, "the table was closed during its save", "DbCommit", {}, im.table);
      wa->suspendNotifications();
      const std::uint32_t count = wa->table().refreshCount();
      // A failed write may have reached the record: the undo covers it too.
      if (!im.appended) im.written = im.recno;
      try {
        im.written = wa->writeImage(im.appended ? 0 : im.recno, im.after, im.memos);
      } catch (...) {
        if (im.appended && !wa->eof() && wa->recNo() > count) im.written = wa->recNo();
        wa->resumeNotifications();
        throw;
      }
      wa->resumeNotifications();
      if (std::find(touched.begin(), touched.end(), wa) == touched.end()) touched.push_back(wa);
    }
    for (WorkArea* wa : touched) wa->table().commit();
  } catch (const Error& e) {
    undo(i);
    const bool undone = std::all_of(images_.begin(), images_.end(), [](const auto& im) { return im->written == 0; });
    if (undone) keepJournal(dir, std::move(journal));
    else holdUndo(std::move(journal), images_, named);
    backToPlaces();
    rethrowNaming(e, userTable(e, named));
  }
  // The records are written; the files follow. A rename that fails leaves the journal: the next
  // start completes the save (a rename cannot be taken back once the old file is gone).
  try {
    completeReplacements(replaced_);
  } catch (const Error& e) {
    replaced_.clear();
    held_.clear();
    journal.file.close();  // the file stays for the next start
    rethrowNaming(e, named);
  }
  replaced_.clear();
  held_.clear();
  oldFiles.clear();
  keepJournal(dir, std::move(journal));

  // The areas stand where they stood; a record appended by the save has its real number now.
  for (auto& im : images_)
    if (im->appended) appendedAs_[{im->table, im->recno}] = im->written;
  for (const Place& p : places) {
    WorkArea* wa = areas().find(p.area);
    if (!wa || !wa->used()) continue;
    std::uint32_t r = p.recno;
    for (auto& im : images_)
      if (im->appended && im->recno == r && im->table == wa->table().path()) r = im->written;
    wa->reposition(r, p.atEnd);
  }
  images_.clear();
  appends_.clear();
  release();
}

// ---- recovery
namespace {
// Held by the process completing a journal (beside its owner's share byte): another process that
// meets the journal meanwhile waits for it instead of reading half-written tables.
constexpr off_t kRecoveryByte = kLockBase;

// The recovery's quiet waits: a lock that a dead process's last references or another
// workstation's short write give back in a moment.
template <class Try>
bool waitFor(Try tryOnce, int ms) {
  for (int waited = 0;; waited += 5) {
    if (tryOnce()) return true;
    if (waited >= ms) return false;
    ::usleep(5000);
  }
}

thread_local bool gRecovering = false;
struct Recovering {
  bool was = gRecovering;
  Recovering() { gRecovering = true; }
  ~Recovering() { gRecovering = was; }
};

std::function<void(const Error&)>& reporter() {
  static std::function<void(const Error&)> f;
  return f;
}

std::string baseName(const std::string& p) { return fs::path(p).filename().string(); }
std::string normal(const std::string& p) { return fs::path(p).lexically_normal().string(); }
}  // namespace

// The locks that areas of this thread hold on the records of table (and the save unit's deferred
// ones): the recovery's own area would conflict with them as with another workstation, so they
// are lent to it for the moment of the recovery and taken back after.
std::vector<SaveUnit::Lent> SaveUnit::lendLocks(const std::string& table, std::optional<std::uint32_t> recno, int except) {
  std::vector<Lent> lent;
  auto give = [&](WorkArea& wa, std::uint32_t r) {
    if (recno && r != 0 && r != *recno) return;
    if (r == 0) wa.table().unlockFile();
    else wa.table().unlockRecord(r);
    lent.push_back({&wa, r});
  };
  for (int n = 1; n <= 255; ++n) {
    WorkArea* wa = areas().find(n);
    if (!wa || n == except || !wa->used() || wa->table().path() != table || !wa->table().shared()) continue;
    if (wa->fileLocked_) give(*wa, 0);
    else
      for (std::uint32_t r : wa->locks_) give(*wa, r);
  }
  if (SaveUnit* u = gActive)
    for (auto [a, r] : u->deferred_)
      if (WorkArea* wa = areas().find(a); wa && a != except && wa->used() && wa->table().path() == table &&
                                          wa->table().shared() && !wa->isLocked(r))
        give(*wa, r);
  return lent;
}

void SaveUnit::takeBack(const std::vector<Lent>& lent) {
  for (const Lent& l : lent) {
    const bool back = waitFor([&] { return l.recno == 0 ? l.area->table().lockFile() : l.area->table().lockRecord(l.recno); },
                              2000);
    if (!back)
      throw Error(ErrorCode::Lock, "a lock lent to the recovery was taken elsewhere", "RLock", {},
                  l.area->table().path());
  }
}

void SaveUnit::completeReplacements(const std::vector<std::pair<std::string, std::string>>& replaced) {
  // Renamed already where the new file is gone: a repeat does nothing.
  for (const auto& [fresh, target] : replaced)
    if (::access(fresh.c_str(), F_OK) == 0) replaceFile(fresh, target);
}

namespace {
// A journal whose images do not fit their tables: it was not written by a save of these tables (a
// program's fault, or bytes made to look like a journal), and nothing of it is done.
struct Unfit {
  std::string table;
  std::string why;
};

// What keeps an image from fitting the table as its save found it; nullopt when it fits. appends:
// the records the journal appends to the table.
std::optional<std::string> misfit(const SaveUnit::Image& im, WorkArea& wa, std::uint32_t appends) {
  const Layout& lay = wa.table().layout();
  const auto len = static_cast<std::size_t>(lay.recordLength());
  if (im.before.size() != len || im.after.size() != len)
    return "a record image of " + std::to_string(im.after.size()) + " bytes where the table's records have " +
           std::to_string(len);
  if (!im.appended && (im.recno == 0 || im.recno > wa.lastRec() + appends))
    return "record " + std::to_string(im.recno) + " past the table's " + std::to_string(wa.lastRec()) +
           " records and the save's appends";
  for (const auto* memos : {&im.memos, &im.beforeMemos})
    for (const auto& [n, text] : *memos)
      if (n < 1 || n > static_cast<int>(lay.fields().size()) || lay.at(n - 1).type != 'M')
        return "a memo text for field " + std::to_string(n) + ", which is no memo field";
  return std::nullopt;
}
}  // namespace

void SaveUnit::complete(const std::vector<Image>& images, bool undo) {
  std::map<std::string, int> opened;  // table -> area
  std::map<std::string, std::vector<std::string>> indexes;  // table -> the index files the save kept
  std::map<std::string, std::vector<std::uint32_t>> claimed;
  const int before = areas().selected();
  auto areaFor = [&](const SaveUnit::Image& im) -> WorkArea& {
    auto& xs = indexes[im.table];
    for (const auto& x : im.indexes)
      if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
    auto it = opened.find(im.table);
    if (it != opened.end()) return areas().area(it->second);
    // Held exclusively elsewhere (another workstation's start packing it): a moment's wait.
    const std::string alias = "SVJRN" + std::to_string(opened.size() + 1);
    const bool had = waitFor([&] { return useArea(true, "DBFNTX", im.table, alias, true) && !areas().netErr; }, 2000);
    if (!had) throw Error(ErrorCode::Share, "the table is in use elsewhere", "DbUseArea", {}, im.table);
    // Without its indexes: a kill inside an index update may have damaged them, and every one the
    // save kept is built anew below.
    WorkArea& wa = areas().current();
    opened[im.table] = wa.number();
    return wa;
  };
  // The record's lock, waited for a moment; one an area of this thread holds is lent.
  auto lockFor = [&](WorkArea& wa, std::uint32_t recno) {
    std::vector<Lent> lent = lendLocks(wa.table().path(), recno, wa.number());
    if (!waitFor([&] { return wa.rlock(recno, true); }, 2000)) {
      takeBack(lent);
      throw Error(ErrorCode::Lock, "a record of the save is locked elsewhere", "RLock", {}, wa.table().path());
    }
    return lent;
  };
  auto unlockFor = [&](WorkArea& wa, std::uint32_t recno, const std::vector<Lent>& lent) {
    wa.unlock(recno);
    takeBack(lent);
  };
  try {
    // Before anything is written: every image fits its table, or nothing of the journal is done.
    std::map<std::string, std::uint32_t> appends;
    for (const auto& im : images)
      if (im.appended) ++appends[im.table];
    // A table that cannot take the save as it stands (damaged, left so by the user) keeps the
    // whole journal: a save carried out in part would be a state nobody saved. Judged before the
    // fit, which counts only the records a damaged table can read.
    for (const auto& im : images)
      if (const auto& damage = areaFor(im).table().damage())
        throw Error(damage->code(), damage->description(), "DbUseArea", damage->args(), im.table);
    for (const auto& im : images)
      if (auto why = misfit(im, areaFor(im), appends[im.table])) throw Unfit{im.table, *why};
    for (std::size_t k = 0; k < images.size(); ++k) {
      // An undo goes backwards: a record the save wrote twice gets its first before-image.
      const SaveUnit::Image& im = images[undo ? images.size() - 1 - k : k];
      WorkArea& wa = areaFor(im);
      const Layout& lay = wa.table().layout();
      if (im.appended) {
        // Done already when a record past the table's length at the save matches it.
        std::uint32_t found = 0;
        const std::uint32_t last = wa.lastRec();
        auto& taken = claimed[im.table];
        for (std::uint32_t r = im.appendBase + 1; r <= last && !found; ++r) {
          if (std::find(taken.begin(), taken.end(), r) != taken.end()) continue;
          wa.reposition(r, false);
          bool same = wa.recordBytes()[0] == im.after[0];
          for (const FieldDesc& f : lay.fields()) {
            if (!same) break;
            if (f.type != 'M') same = sameBytes(wa.recordBytes(), im.after, f);
          }
          for (auto& [n, text] : im.memos)
            if (same) same = memoText(wa, n) == text;
          if (same) found = r;
        }
        if (undo) {
          if (found) revertRecord(wa, im, found);
        } else if (!found) {
          found = wa.writeImage(0, im.after, im.memos);
        }
        if (found) taken.push_back(found);
        continue;
      }
      const std::vector<Lent> lent = lockFor(wa, im.recno);
      if (undo) {
        revertRecord(wa, im, im.recno);
        unlockFor(wa, im.recno, lent);
        continue;
      }
      wa.reposition(im.recno, false);
      if (wa.eof()) {  // the record is gone (a pack elsewhere): nothing to complete
        unlockFor(wa, im.recno, lent);
        continue;
      }
      std::string target = wa.recordBytes();
      // Per field: still as before the save -> the save's value; already the save's -> kept;
      // changed by someone else since the crash -> theirs.
      auto take = [&](size_t off, size_t len) {
        if (target.compare(off, len, im.before, off, len) == 0) target.replace(off, len, im.after, off, len);
      };
      take(0, 1);
      for (const FieldDesc& f : lay.fields())
        if (f.type != 'M') take(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
      std::map<int, Text> memos;
      for (auto& [n, text] : im.memos)
        if (memoText(wa, n) != text) memos[n] = text;
      if (target != wa.recordBytes() || !memos.empty()) wa.writeImage(im.recno, target, memos);
      unlockFor(wa, im.recno, lent);
    }
    for (auto& [t, a] : opened) {
      WorkArea& wa = areas().area(a);
      wa.table().commit();
      // The process died inside an index update: each index of the save is built anew (a header
      // count or a page may be half written), with the table held still (its file lock). One
      // that another process holds open is rebuilt inside its file, under its update lock.
      std::vector<Lent> lent = lendLocks(t, std::nullopt, a);
      if (!waitFor([&] { return wa.flock(); }, 2000)) {
        takeBack(lent);
        throw Error(ErrorCode::Lock, "the table is locked elsewhere", "FLock", {}, t);
      }
      try {
        for (const std::string& x : indexes[t]) {
          if (::access(x.c_str(), F_OK) != 0) continue;  // the start-up maintenance makes it
          try {
            wa.rebuildIndex(x, false);
          } catch (const Error& e) {
            if (e.code() != ErrorCode::Share) throw;
            wa.rebuildIndex(x, true);
          }
        }
      } catch (...) {
        wa.unlock();
        takeBack(lent);
        throw;
      }
      wa.unlock();
      takeBack(lent);
    }
  } catch (...) {
    // The areas go whatever their close meets: the error that stopped the completion is the one told.
    for (auto& [t, a] : opened) {
      try {
        areas().area(a).close();
      } catch (const Error&) {
      }
    }
    areas().select(before);
    throw;
  }
  for (auto& [t, a] : opened) areas().area(a).close();
  areas().select(before);
}

namespace {

// What the recovery knows of a data directory: the other processes' journals seen in it (held
// open, so that a look costs two lock tests each and no directory read while the directory is
// unchanged), and the journals it could not complete yet with the tables they keep closed.
struct Seen {
  std::string path;
  File file;
};
struct Blocked {
  std::vector<std::string> tables;
  Error error;
};
struct DirState {
  struct timespec mtime {};
  bool scanned = false;
  std::vector<Seen> journals;
  std::map<std::string, Blocked> blocked;  // journal path -> why
};
std::recursive_mutex gDirsLock;
// Journals completed without the files that were gone, to be reported once the look is over.
std::vector<Error> gReports;

void reportCompletedWithout() {
  std::vector<Error> now;
  {
    std::lock_guard g(gDirsLock);
    now.swap(gReports);
  }
  for (const Error& e : now)
    if (reporter()) reporter()(e);
}
std::map<std::string, DirState>& dirStates() {
  static std::map<std::string, DirState> m;
  return m;
}

enum class Claim { Alive, Claimed, Gone };

// The journal is completed by whoever claims it: the recovery byte first, then its owner's share
// byte (free only when the owner is dead). A journal another process is completing is waited for.
Claim claim(File& f) {
  if (f.conflicts(kShareByte, 1, true) && !f.conflicts(kRecoveryByte, 1, true)) return Claim::Alive;
  if (!waitFor([&] { return f.tryLock(kRecoveryByte, 1, true); }, 30000))
    throw Error(ErrorCode::Lock, "another process is still completing the save", "RecoverSave", {}, f.path());
  if (!f.tryLock(kShareByte, 1, true)) {
    f.unlock(kRecoveryByte, 1);
    return Claim::Alive;
  }
  struct stat st {};
  if (::fstat(f.fd(), &st) != 0 || st.st_nlink == 0) {  // completed and removed meanwhile
    f.unlock(kShareByte, 1);
    f.unlock(kRecoveryByte, 1);
    return Claim::Gone;
  }
  return Claim::Claimed;
}

std::vector<Value> tableNames(const std::vector<std::string>& tables) {
  std::vector<Value> out;
  for (const auto& t : tables) out.push_back(Value(Text::fromUtf8(baseName(t))));
  return out;
}

}  // namespace

namespace {
// A journal that can never be completed leaves every look: renamed beside itself to a name no look
// reads (kept for whoever wants to see what it held), and reported once, naming it, what keeps it
// from being completed and the tables it names, which it left unchanged.
constexpr std::string_view kAsideEnding = ".unbrauchbar";

void setAside(const std::string& dir, const std::string& path, const char* operation, const std::string& why,
              const std::string& offending, const std::vector<SaveUnit::Image>& images,
              const std::vector<std::pair<std::string, std::string>>& replaced) {
  std::string aside;
  for (int k = 0; k < 100 && aside.empty(); ++k) {
    const std::string name = path + (k ? "-" + std::to_string(k) : "") + std::string(kAsideEnding);
    if (::access(name.c_str(), F_OK) == 0) continue;
    if (::rename(path.c_str(), name.c_str()) != 0) break;
    aside = name;
    try {
      syncDirectory(aside);
    } catch (const Error&) {
      // Renamed; should a crash undo it, the next look sets it aside again.
    }
  }
  std::vector<std::string> tables;
  auto note = [&](const std::string& p) {
    const fs::path fp = fs::path(p).lexically_normal();
    if (fp.parent_path() != fs::path(dir).lexically_normal()) return;  // named as the offending one
    const std::string n = fp.filename().string();
    if (std::find(tables.begin(), tables.end(), n) == tables.end()) tables.push_back(n);
  };
  for (const auto& im : images) note(im.table);
  for (const auto& [fresh, target] : replaced) note(target);
  // Said as it stands in the journal, but without control characters and not without end.
  std::string said = offending.substr(0, 200) + (offending.size() > 200 ? "..." : "");
  for (char& c : said)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  std::vector<Value> args{Value(Text::fromUtf8(baseName(path))), Value(Text::fromUtf8(baseName(aside))),
                          Value(Text::fromUtf8(said))};
  for (const auto& t : tables) args.push_back(Value(Text::fromUtf8(t)));
  Error e(ErrorCode::Corruption, why, operation, std::move(args), aside.empty() ? path : aside);
  gReports.push_back(std::move(e));
}
}  // namespace

// A claimed journal: completed (or taken back out) and removed; answers false when it cannot be
// now (its tables are recorded as blocked). A file it names that is gone for good is left out and
// reported once. completed: it held a save (not an empty or cut-short journal).
bool SaveUnit::recoverJournal(bool& completed, const std::string& dir, const std::string& path, File& f) {
  DirState& st = dirStates()[dirKey(dir)];
  const off_t size = f.size();
  std::string bytes(static_cast<size_t>(size), '\0');
  if (size > 0) f.readExact(0, bytes.data(), bytes.size(), "journal");
  std::vector<SaveUnit::Image> images;
  std::vector<std::pair<std::string, std::string>> replaced;
  bool undo = false;
  std::string foreign;
  const Decoded d = decode(bytes, dir, images, replaced, undo, foreign);
  if (d == Decoded::CutShort) {
    // Empty (kept between saves) or cut short before it was synced: no table was written yet.
    ::unlink(path.c_str());
    st.blocked.erase(path);
    return true;
  }
  if (d == Decoded::Foreign) {
    setAside(dir, path, "RecoverSaveForeign", "the journal names a file that is not one of its directory's", foreign,
             images, replaced);
    return true;
  }
  completed = true;
  std::vector<std::string> tables, missing;
  auto note = [](std::vector<std::string>& v, const std::string& t) {
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  };
  for (const auto& im : images) note(::access(im.table.c_str(), F_OK) == 0 ? tables : missing, normal(im.table));
  for (const auto& [fresh, target] : replaced) note(tables, normal(target));
  std::erase_if(images, [&](const Image& im) {
    return std::find(missing.begin(), missing.end(), normal(im.table)) != missing.end();
  });
  try {
    Recovering r;
    SaveUnit::complete(images, undo);
    // A failed save failed before its renames: its new files only go.
    if (undo)
      for (const auto& [fresh, target] : replaced) ::unlink(fresh.c_str());
    else
      SaveUnit::completeReplacements(replaced);
  } catch (const Unfit& u) {
    completed = false;
    setAside(dir, path, "RecoverSaveUnfit", "the journal does not fit its table: " + u.why, baseName(u.table), images,
             replaced);
    return true;
  } catch (const Error& e) {
    // Told with the journal, what keeps it (a table's damage says what is wrong) and its tables.
    std::vector<Value> args{Value(Text::fromUtf8(baseName(path))),
                            !e.args().empty() && e.args()[0].isText() ? e.args()[0] : Value(Text())};
    for (Value& t : tableNames(tables)) args.push_back(std::move(t));
    Error why(e.code(), e.description(), "RecoverSave", std::move(args), e.filename());
    why.osCode = e.osCode;
    st.blocked.insert_or_assign(path, Blocked{tables, why});
    return false;
  } catch (const std::exception& e) {
    // Bytes no save of these tables would write, past what the fit finds: at every start again.
    completed = false;
    setAside(dir, path, "RecoverSaveUnfit", std::string("the journal cannot be carried out: ") + e.what(),
             tables.empty() ? std::string() : baseName(tables.front()), images, replaced);
    return true;
  }
  ::unlink(path.c_str());
  st.blocked.erase(path);
  if (!missing.empty()) {
    // Once: the journal is gone now.
    Error e(ErrorCode::Open, "a save that ended unfinished was completed without the files that are gone",
            "RecoverSaveMissing", tableNames(missing), missing.front());
    e.osCode = ENOENT;
    gReports.push_back(std::move(e));
  }
  return true;
}

// One look at dir: every journal of a dead process in it is completed, or recorded as blocked.
int SaveUnit::lookAt(const std::string& dir, bool readDirectory) {
  int completed = 0;
  DirState& st = dirStates()[dirKey(dir)];
  struct stat ds {};
  const bool changed = ::stat(dir.c_str(), &ds) != 0 || !st.scanned || ds.st_mtim.tv_sec != st.mtime.tv_sec ||
                       ds.st_mtim.tv_nsec != st.mtime.tv_nsec;
  if (changed || readDirectory) {
    st.mtime = ds.st_mtim;
    st.scanned = true;
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (rt::sys::isJournalName(name)) names.push_back(it->path().string());
    }
    std::sort(names.begin(), names.end());
    std::string own;
    {
      KeptJournals& k = keptJournals();
      std::lock_guard g(k.lock);
      if (auto it = k.byDir.find(dirKey(dir)); it != k.byDir.end()) own = it->second.path;
    }
    std::vector<Seen> now;
    for (const std::string& p : names) {
      if (p == own) continue;
      auto it = std::find_if(st.journals.begin(), st.journals.end(), [&](const Seen& s) { return s.path == p; });
      if (it != st.journals.end()) {
        now.push_back(std::move(*it));
        continue;
      }
      Seen s{p, {}};
      if (s.file.open(p, true)) now.push_back(std::move(s));
    }
    st.journals = std::move(now);
    for (auto it = st.blocked.begin(); it != st.blocked.end();)
      it = std::any_of(st.journals.begin(), st.journals.end(), [&](const Seen& s) { return s.path == it->first; })
               ? std::next(it)
               : st.blocked.erase(it);
  }
  for (std::size_t i = 0; i < st.journals.size();) {
    Seen& s = st.journals[i];
    const Claim c = claim(s.file);
    if (c == Claim::Alive) {
      ++i;
      continue;
    }
    bool done = true;
    if (c == Claim::Claimed) {
      bool held = false;
      done = recoverJournal(held, dir, s.path, s.file);
      completed += done && held;
      s.file.unlock(kShareByte, 1);
      s.file.unlock(kRecoveryByte, 1);
    }
    if (done) {
      st.blocked.erase(s.path);
      st.journals.erase(st.journals.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return completed;
}

void setUnfinishedSaveReporter(std::function<void(const Error&)> report) { reporter() = std::move(report); }

void meetUnfinishedSaves(const std::string& table) {
  if (auto refused = unfinishedSaveHolding(table)) throw *refused;
}

std::optional<Error> unfinishedSaveHolding(const std::string& tableIn) {
  if (gRecovering || tableIn.empty()) return std::nullopt;
  const std::string table = normal(tableIn);
  const std::string dir = fs::path(table).parent_path().string();
  if (dir.empty()) return std::nullopt;
  std::optional<Error> refused;
  {
    std::lock_guard g(gDirsLock);
    SaveUnit::lookAt(dir, false);
    for (const auto& [path, b] : dirStates()[dirKey(dir)].blocked)
      if (std::find(b.tables.begin(), b.tables.end(), table) != b.tables.end()) refused = b.error;
  }
  reportCompletedWithout();
  return refused;
}

bool namedByUnfinishedSave(const std::string& pathIn) {
  const std::string path = normal(pathIn);
  std::lock_guard g(gDirsLock);
  const std::string dir = fs::path(path).parent_path().string();
  auto it = dirStates().find(dirKey(dir));
  if (it == dirStates().end()) return false;
  for (const auto& [j, b] : it->second.blocked)
    if (std::find(b.tables.begin(), b.tables.end(), path) != b.tables.end()) return true;
  return false;
}

int recoverSaves(const std::string& dir) {
  int completed = 0;
  std::vector<Error> blocked;
  {
    std::lock_guard g(gDirsLock);
    completed = SaveUnit::lookAt(dir, true);
    for (const auto& [path, b] : dirStates()[dirKey(dir)].blocked) blocked.push_back(b.error);
  }
  reportCompletedWithout();
  // Said at the start too: the user knows then why those tables stay closed.
  for (const Error& e : blocked)
    if (reporter()) reporter()(e);
  // The journal of this process's saves, made now: a save then pays only its own sync.
  try {
    Journal j = takeJournal(dir);
    keepJournal(dir, j.file.isOpen() ? std::move(j) : makeJournal(dir, "save"));
  } catch (const Error&) {
    // A directory this process cannot write: its first save says so.
  }
  return completed;
}

}  // namespace rt::db
