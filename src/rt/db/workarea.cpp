#include "rt/db/workarea.h"
#include "rt/db/saveunit.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <tuple>

#include "rt/db/dbf.h"
#include "rt/db/paths.h"
#include "rt/db/record.h"
#include "rt/db/settings.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {
ExprCompiler& compilerSlot() {
  static ExprCompiler c;
  return c;
}
bool gFaithful = false;
}  // namespace

void setExprCompiler(ExprCompiler c, bool faithful) {
  compilerSlot() = std::move(c);
  gFaithful = faithful;
}

Expr compileExpr(const Text& source, int area) {
  if (compilerSlot()) {
    Expr e = compilerSlot()(source, area);
    if (!e) throw Error(ErrorCode::Syntax, "cannot evaluate \"" + source.toUtf8() + "\"");
    return e;
  }
  // Without the language only a bare field name can be evaluated.
  std::string name = source.bytes();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);
  WorkArea& wa = areas().area(area);
  int pos = wa.fieldPos(name);
  if (pos == 0) throw Error(ErrorCode::Syntax, "cannot evaluate \"" + source.toUtf8() + "\"");
  return [area, pos]() { return areas().area(area).fieldGet(pos); };
}

Expr compileIndexKey(const Text& source, int area, const std::string& indexPath, const char* op) {
  try {
    return compileExpr(source, area);
  } catch (const Error& e) {
    // The operation's place names what was being done, so the column goes with the key text it
    // counts in.
    std::string why = e.description();
    if (e.column > 0) why += " (column " + std::to_string(e.column) + ")";
    throw Error(e.code(), "index key \"" + source.toUtf8() + "\" cannot be used: " + why, op, {}, indexPath);
  }
}

std::string keyText(const Value& v, int size, int dec) {
  const size_t sz = static_cast<size_t>(size);
  std::string s;
  switch (v.type()) {
    case Type::Character: s = v.text().bytes(); break;
    case Type::Date: s = dateToKey(v.date()); break;
    case Type::Logical: s = v.logical() ? "T" : "F"; break;
    case Type::Numeric: {
      // Sortable form: the absolute value zero-padded; a negative number has its digits
      // complemented and a leading "," (which sorts before every digit).
      double a = std::fabs(v.num());
      s = formatNumber(a, size, dec);
      if (s.empty()) s = std::string(sz, '9');
      for (auto& c : s)
        if (c == ' ') c = '0';
      if (v.num() < 0 && formatNumber(v.num(), size, dec).find_first_not_of("-0. ") != std::string::npos) {
        for (auto& c : s)
          if (c >= '0' && c <= '9') c = static_cast<char>('9' - (c - '0'));
        s[0] = ',';
      }
      break;
    }
    default: s.clear();
  }
  s.resize(sz, ' ');
  return s;
}

// ---- WorkAreas
WorkAreas& areas() {
  thread_local WorkAreas a;
  return a;
}

WorkArea& WorkAreas::area(int n) {
  if (n < 1 || n > kMaxArea) throw Error(ErrorCode::Workarea, "work area number out of range", {}, {Value(n)});
  auto& p = areas_[n];
  if (!p) p = std::make_unique<WorkArea>(n);
  return *p;
}

WorkArea* WorkAreas::find(int n) {
  auto it = areas_.find(n);
  return it == areas_.end() ? nullptr : it->second.get();
}

void WorkAreas::select(int n) {
  if (n < 0 || n > kMaxArea) throw Error(ErrorCode::Workarea, "work area number out of range", {}, {Value(n)});
  selected_ = n == 0 ? lowestFree() : n;
}

std::vector<int> WorkAreas::usedNumbers() const {
  std::vector<int> out;
  for (auto& [k, a] : areas_)
    if (a->used()) out.push_back(k);
  return out;
}

int WorkAreas::lowestFree() const {
  int n = 1;
  for (auto& [k, a] : areas_) {
    if (k < n) continue;
    if (k > n) break;
    if (!a->used()) return n;
    ++n;
  }
  return n;
}

int WorkAreas::byAlias(std::string_view alias) const {
  while (!alias.empty() && alias.back() == ' ') alias.remove_suffix(1);
  for (auto& [k, a] : areas_)
    if (a->used() && namesEqual(a->alias(), alias)) return k;
  return 0;
}

void WorkAreas::closeAll() {
  for (auto& [k, a] : areas_) a->close();
  selected_ = 1;
}

// ---- damaged indexes met while the table is open
namespace {
struct KnownKey {
  Text key;
  std::string tag;
};
std::map<std::string, KnownKey>& knownKeys() {
  static std::map<std::string, KnownKey> keys;
  return keys;
}
DamagedIndexNotice& damagedIndexNotice() {
  static DamagedIndexNotice notice;
  return notice;
}
std::string lowerName(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string stemOf(const std::string& path) {
  std::string name = lowerName(baseName(path));
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
// The user's words for what is wrong with the file (the clause after "ist beschädigt:").
std::string damageClause(const IndexFileState& st, const Error& damage) {
  if (!st.clause.empty()) return st.clause;
  if (st.kind == IndexFileState::Foreign || st.kind == IndexFileState::Missing) return "die Datei ist keine Indexdatei";
  if (damage.description().find("written over in place") != std::string::npos)
    return "sie wurde während der Arbeit von einem anderen Programm überschrieben";
  if (damage.description().find("does not belong") != std::string::npos)
    return "sie passt nicht zum Stand ihrer Tabelle";
  return "ihre Seiten passen nicht zusammen";
}
}  // namespace

void knowIndexKey(const std::string& file, const Text& key, const std::string& tag) {
  knownKeys()[stemOf(file)] = KnownKey{key, tag};
}

void setDamagedIndexNotice(DamagedIndexNotice notice) { damagedIndexNotice() = std::move(notice); }

bool WorkArea::replaceDamaged(const Error& e) {
  const int i = damagedOrder(e);
  if (i < 0) return false;
  const size_t k = static_cast<size_t>(i);
  const NtxInfo info = orders_[k].ntx->info();
  orders_[k].ntx.reset();  // our own open would keep the file from being replaced
  std::optional<Order> sound;
  try {
    sound = recoverOrder(orders_[k].path, e, info);
  } catch (...) {
    orders_.erase(orders_.begin() + i);
    if (focus_ == i + 1) focus_ = 0;
    else if (focus_ > i + 1) --focus_;
    cursor_.reset();
    throw;
  }
  orders_[k] = std::move(*sound);
  cursor_.reset();
  return true;
}

template <class F>
auto WorkArea::soundOrders(F f) -> decltype(f()) {
  try {
    return f();
  } catch (const Error& e) {
    if (!replaceDamaged(e)) throw;
  }
  return f();
}

int WorkArea::damagedOrder(const Error& e) const {
  // Without anyone to tell (a tool, a test) the damage goes to the caller as it is.
  if (e.code() != ErrorCode::Corruption || !damagedIndexNotice()) return -1;
  for (size_t i = 0; i < orders_.size(); ++i)
    if (orders_[i].ntx && !orders_[i].privateCopy && orders_[i].ntx->path() == e.filename()) return static_cast<int>(i);
  return -1;
}

void WorkArea::updateKeys(size_t i, const std::function<void()>& update) {
  try {
    update();
  } catch (const Error& e) {
    // The order made anew comes from the table, which holds the record already: nothing to redo.
    if (damagedOrder(e) != static_cast<int>(i) || !replaceDamaged(e)) throw;
  }
}

namespace {
// The area's record, kept while every record is read for an index and given back after.
struct Spot {
  std::uint32_t recno;
  bool eof, bof;
  std::string rec;
};
}  // namespace

std::optional<Order> WorkArea::recoverOrder(const std::string& path, const Error& damage, std::optional<NtxInfo> known) {
  const Spot spot{recno_, eof_, bof_, rec_};
  auto back = [&] {
    recno_ = spot.recno;
    eof_ = spot.eof;
    bof_ = spot.bof;
    rec_ = spot.rec;
    cursor_.reset();
  };
  std::optional<NtxInfo> info = known ? known : NtxIndex::headerInfo(path);
  Expr key;
  if (info) {
    key = compileIndexKey(info->keyExpr, number_, path, "OrdListAdd");
  } else if (auto it = knownKeys().find(stemOf(path)); it != knownKeys().end()) {
    // The header is lost: the key the program makes it with, its size from the blank record.
    key = compileIndexKey(it->second.key, number_, path, "OrdListAdd");
    loadEof();
    const Value proto = evalInArea(key);
    back();
    NtxInfo made;
    made.keyExpr = it->second.key;
    made.tag = it->second.tag;
    if (proto.isText()) made.keySize = static_cast<int>(proto.text().size());
    else if (proto.isNumber()) {
      made.keySize = proto.width() > 0 ? proto.width() : 10 + (proto.dec() > 0 ? proto.dec() + 1 : 0);
      made.keyDec = proto.dec() > 0 ? proto.dec() : 0;
    } else if (proto.isDate()) made.keySize = 8;
    else made.keySize = 1;
    info = made;
  }
  const IndexFileState state = NtxIndex::judgeFile(path);
  std::vector<Value> clause{Value(Text::fromUtf8(damageClause(state, damage)))};
  const Error told(ErrorCode::Corruption, state.what.empty() ? damage.description() : state.what,
                   damage.operation(), clause, path);
  const DamagedIndexNotice& notice = damagedIndexNotice();
  if (info && table_->takeAlone()) {
    struct ShareAgain {
      Table& t;
      ~ShareAgain() { t.shareAgain(); }
    } shareAgain{*table_};
    try {
      const std::string aside = state.kind == IndexFileState::Foreign ? NtxIndex::setAside(path, "OrdListAdd") : std::string();
      std::string keys;
      std::vector<std::uint32_t> recnos;
      std::shared_ptr<const KeyPlan> plan = planFor(info->keyExpr, info->keySize);
      try {
        collectKeys(key, plan.get(), *info, keys, recnos);
      } catch (...) {
        back();
        throw;
      }
      back();
      NtxIndex::build(path, *info, std::move(keys), std::move(recnos));
      Order o;
      o.ntx = NtxIndex::open(path, table_->mode());
      o.key = key;
      o.plan = std::move(plan);
      o.path = path;
      if (notice) notice(told, table_->path(), aside, true);
      return o;
    } catch (const Error& e) {
      // Another open of the index file itself: it is left as it is, as below.
      if (e.code() != ErrorCode::Share) throw;
    }
  }
  // Another workstation (or another area of this program) has the table open: its file is left as
  // it is for whoever starts next without it. This program reads by a copy of its own and writes
  // nothing into the table, whose index it could not keep.
  if (!table_->refusal()) {
    std::vector<Value> args = clause;
    args.push_back(Value(Text::fromUtf8(std::filesystem::path(table_->path()).filename().string())));
    table_->holdWrites(Error(ErrorCode::Corruption, told.description(), "IndexHeld", std::move(args), path));
  }
  if (notice) notice(told, table_->path(), {}, false);
  if (!info) return std::nullopt;
  Order o = privateOrder(path, *info);
  back();
  return o;
}

Order WorkArea::privateOrder(const std::string& path, const NtxInfo& info) {
  static int made = 0;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  const std::string copy =
      (dir / ("sv-index-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".ntx")).string();
  Order o;
  o.key = compileIndexKey(info.keyExpr, number_, path, "OrdListAdd");
  o.plan = planFor(info.keyExpr, info.keySize);
  o.path = path;
  o.privateCopy = true;
  o.copiedOver = table_->changeStamp();
  std::string keys;
  std::vector<std::uint32_t> recnos;
  collectKeys(o.key, o.plan.get(), info, keys, recnos);
  NtxIndex::build(copy, info, std::move(keys), std::move(recnos));
  try {
    o.ntx = NtxIndex::open(copy, OpenMode::Exclusive);
  } catch (...) {
    ::unlink(copy.c_str());
    throw;
  }
  ::unlink(copy.c_str());  // open, it lasts as long as the order; nothing is left behind
  return o;
}

void WorkArea::freshenCopies() {
  bool any = false;
  for (const Order& o : orders_) any = any || o.privateCopy;
  if (!any) return;
  const ChangeStamp now = table_->changeStamp();
  for (Order& o : orders_) {
    if (!o.privateCopy || o.copiedOver.holds(now)) continue;
    const Spot spot{recno_, eof_, bof_, rec_};
    Order fresh = privateOrder(o.path, o.ntx->info());
    recno_ = spot.recno;
    eof_ = spot.eof;
    bof_ = spot.bof;
    rec_ = spot.rec;
    cursor_.reset();
    o = std::move(fresh);
  }
}

// ---- WorkArea
WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {
  }
}

Table& WorkArea::table() {
  requireUsed("table");
  return *table_;
}

void WorkArea::requireUsed(const char* op) const {
  if (!table_) throw Error(ErrorCode::Workarea, "no table in use in work area " + std::to_string(number_), op);
}

void WorkArea::use(const std::string& path, const std::string& alias, OpenMode, const std::string& engine,
                   std::unique_ptr<Table> table) {
  close();
  (void)path;
  table_ = std::move(table);
  alias_ = alias;
  engine_ = engine;
  focus_ = 0;
  top();
}

void WorkArea::close() {
  if (!table_) return;
  try {
    flush();
    table_->flushWrites();
    unlock();
    orders_.clear();
    if (!table_->readOnly()) table_->commit();
  } catch (...) {
    // Still release everything (a file left open would stay locked, its erase refused); the error
    // goes to the caller. The refused change goes too: it must never reach the next table opened
    // in this area.
    locks_.clear();
    orders_.clear();
    table_.reset();
    dirty_ = new_ = false;
    pendingMemo_.clear();
    throw;
  }
  table_.reset();
  new_ = false;
  focus_ = 0;
  filter_ = {};
  filterText_ = {};
  cursor_.reset();
  rec_.clear();
  recno_ = 0;
  eof_ = bof_ = true;
  found_ = false;
  alias_.clear();
}

int WorkArea::fieldCount() const { return table_ ? table_->layout().count() : 0; }

std::string WorkArea::fieldName(int n) const {
  if (!table_ || n < 1 || n > fieldCount()) return {};
  return table_->layout().at(n - 1).name;
}

int WorkArea::fieldPos(std::string_view name) const { return table_ ? table_->layout().find(name) + 1 : 0; }

const FieldDesc& WorkArea::field(int n) const {
  requireUsed("FieldGet");
  if (n < 1 || n > fieldCount()) throw Error(ErrorCode::Argument, "no field number " + std::to_string(n), "FieldGet");
  return table_->layout().at(n - 1);
}

Value WorkArea::fieldGet(int n) {
  const FieldDesc& f = field(n);
  if (f.type == 'M') return Value(memoOf(n));
  return decodeField(f, std::string_view(rec_).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len)));
}

Text WorkArea::memoOf(int n) {
  const FieldDesc& f = field(n);
  auto it = pendingMemo_.find(n);
  if (it != pendingMemo_.end()) return it->second;
  if (eof_ || new_) return {};
  return table_->readMemo(std::string_view(rec_).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len)));
}

namespace {
// Refused before the record buffer takes it: a change that can never be written would make every
// later move's commit fail, and a refusal guards a write, never a move away.
void refuseWrite(const Table& t, const char* op) {
  const auto& why = t.refusal();
  if (!why) return;
  if (t.damage()) throw Error(why->code(), why->description(), op, why->args(), t.path());
  throw *why;
}
}  // namespace

void WorkArea::fieldPut(int n, const Value& v) {
  const FieldDesc& f = field(n);
  if (table_->readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "FieldPut", {v}, table_->path());
  // A table that takes no writes says so also where there is no record to write into (emptied,
  // or its record gone under a running open): the typing is not dropped without a word.
  refuseWrite(*table_, "FieldPut");
  if (eof_) return;  // no record at the end of file: nothing to write into
  if (table_->shared() && !isLocked(recno_))
    throw Error(ErrorCode::Lock, "record " + std::to_string(recno_) + " is not locked", "FieldPut", {v}, table_->path());
  if (f.type == 'M') {
    if (!v.isText() && !v.isNil()) throw Error(ErrorCode::Argument, "data type error: memo field " + f.name, "FieldPut", {v});
    beginChange();
    pendingMemo_[n] = v.text();
    return;
  }
  std::string bytes(static_cast<size_t>(f.len), ' ');
  encodeField(f, v, bytes.data());  // throws before anything changes
  beginChange();
  std::memcpy(rec_.data() + f.offset, bytes.data(), bytes.size());
}

void WorkArea::beginChange() {
  if (dirty_) return;
  oldKeys_.clear();
  for (size_t i = 0; i < orders_.size(); ++i) oldKeys_.push_back(keyOf(static_cast<int>(i)));
  dirty_ = true;
}

Value WorkArea::evalInArea(const Expr& e) {
  AreaGuard g(number_);
  return e();
}

std::string WorkArea::keyOf(int i) {
  std::string s;
  appendKey(orders_[static_cast<size_t>(i)], s);
  return s;
}

void WorkArea::appendKey(const Order& o, std::string& out) {
  if (o.plan && o.plan->append(rec_.data(), out)) return;
  out += keyText(evalInArea(o.key), o.ntx->info().keySize, o.ntx->info().keyDec);
}

std::shared_ptr<const KeyPlan> WorkArea::planFor(const Text& keyText, int keySize) const {
  if (compilerSlot() && !gFaithful) return nullptr;
  std::shared_ptr<const KeyPlan> p = KeyPlan::fromText(keyText.bytes(), table_->layout());
  return p && p->size() == keySize ? p : nullptr;
}

void WorkArea::countStep(long& steps) {
  if (++steps <= 2L * static_cast<long>(table_->count()) + 64) return;
  if (steps <= 2L * static_cast<long>(table_->refreshCount()) + 64) return;
  throw Error(ErrorCode::Corruption, "damaged index: a walk over it comes round again (keys out of order)", "DbSkip", {},
              orders_[static_cast<size_t>(focus_ - 1)].ntx->path());
}

void WorkArea::flush() {
  if (!dirty_ || !table_) return;
  if (heldBack()) {
    if (new_) {
      // Held back like an append: the record gets its number at the commit.
      const std::uint32_t n = SaveUnit::active()->holdAppend(*this);
      if (!fileLocked_) {
        for (auto r : locks_) releaseRecordLock(r);
        locks_.clear();
        locks_.insert(n);
      }
      recno_ = n;
      new_ = false;
    }
    holdChange();
    return;
  }
  if (new_) {
    writeNew();
    return;
  }
  for (auto& [n, text] : pendingMemo_) {
    const FieldDesc& f = table_->layout().at(n - 1);
    std::string old = rec_.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
    std::string ref = table_->writeMemo(old, text);
    std::memcpy(rec_.data() + f.offset, ref.data(), ref.size());
  }
  pendingMemo_.clear();
  table_->write(recno_, rec_);
  std::vector<std::string> newKeys;
  newKeys.reserve(orders_.size());
  bool keysChange = false;
  for (size_t i = 0; i < orders_.size(); ++i) {
    newKeys.push_back(keyOf(static_cast<int>(i)));
    keysChange = keysChange || i >= oldKeys_.size() || newKeys[i] != oldKeys_[i];
  }
  // A gathered write goes out before an index names the record's new key: a process killed in
  // between leaves the record and its keys as they were, or both new.
  if (keysChange) table_->flushWrites();
  dirty_ = false;
  for (size_t i = 0; i < orders_.size(); ++i) {
    const std::string& nk = newKeys[i];
    if (i < oldKeys_.size() && nk == oldKeys_[i]) continue;
    updateKeys(i, [&] {
      if (i < oldKeys_.size()) orders_[i].ntx->remove(oldKeys_[i], recno_);
      orders_[i].ntx->insert(nk, recno_);
    });
    if (focus_ == static_cast<int>(i) + 1) cursor_ = NtxEntry{nk, recno_};
  }
  oldKeys_.clear();
}

void WorkArea::writeNew() {
  meetUnfinishedSaves(table_->path());
  refuseWrite(*table_, "DbAppend");
  // The append lock is held until the record and its keys are written: nobody sees half of it.
  const bool appendLocked = table_->shared() && !fileLocked_;
  if (appendLocked && !table_->lockAppend())
    throw Error(ErrorCode::Lock, "the table cannot be locked for an append", "DbAppend", {}, table_->path());
  try {
    // The notes first: the record names them from its one write on.
    for (auto it = pendingMemo_.begin(); it != pendingMemo_.end();) {
      const FieldDesc& f = table_->layout().at(static_cast<size_t>(it->first - 1));
      std::string old = rec_.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
      std::string ref = table_->writeMemo(old, it->second);
      std::memcpy(rec_.data() + f.offset, ref.data(), ref.size());
      it = pendingMemo_.erase(it);
    }
    refuseTakenKey();
    const std::uint32_t n = table_->append(rec_);
    // Written: whatever fails after this is an error of a stored record, never a second append.
    recno_ = n;
    new_ = dirty_ = false;
    eof_ = false;
    oldKeys_.clear();
    cursor_.reset();
    for (size_t i = 0; i < orders_.size(); ++i) {
      std::string k = keyOf(static_cast<int>(i));
      updateKeys(i, [&] { orders_[i].ntx->insert(k, n); });
      if (focus_ == static_cast<int>(i) + 1) cursor_ = NtxEntry{k, n};
    }
  } catch (...) {
    if (appendLocked) table_->unlockAppend();
    throw;
  }
  if (appendLocked) table_->unlockAppend();
}

void WorkArea::refuseTakenKey() {
  if (uniqueOrder_ < 1 || uniqueOrder_ > static_cast<int>(orders_.size())) return;
  const Order& o = orders_[static_cast<size_t>(uniqueOrder_ - 1)];
  const std::string key = keyOf(uniqueOrder_ - 1);
  if (key.find_first_not_of(' ') == std::string::npos) return;  // no key typed: nothing to take
  NtxEntry e;
  std::string other;
  for (bool at = o.ntx->seek(key, e); at && e.key.compare(0, key.size(), key) == 0; at = o.ntx->next(e, e))
    if (table_->read(e.recno, other) && other[0] != '*')
      throw Error(ErrorCode::Write, "key already taken", "KeyTaken",
                  {Value(Text::fromBytes(key.substr(0, key.find_last_not_of(' ') + 1)))}, table_->path());
}

void WorkArea::writeGathered() {
  try {
    table_->flushWrites();
  } catch (...) {
    // The record in the buffer may hold what was not written: show the file's.
    if (!eof_ && !dirty_) {
      try {
        const auto c = cursor_;
        load(recno_);
        cursor_ = c;
      } catch (...) {
      }
    }
    throw;
  }
}

void WorkArea::load(std::uint32_t recno) {
  new_ = false;
  if (heldBack()) {
    pendingMemo_.clear();
    if (const SaveUnit::Image* im = SaveUnit::active()->find(table_->path(), recno)) {
      rec_ = im->after;
      pendingMemo_ = im->memos;
      recno_ = recno;
      eof_ = false;
      cursor_.reset();
      return;
    }
  }
  // Another process may have appended it since the count was read (an index names it already).
  if (recno > table_->count()) table_->refreshCount();
  if (!table_->read(recno, rec_)) {
    loadEof();
    return;
  }
  recno_ = recno;
  eof_ = false;
  cursor_.reset();
}

void WorkArea::loadEof() {
  new_ = false;
  rec_ = table_->layout().blankRecord();
  recno_ = table_->count() + 1;
  eof_ = true;
  cursor_.reset();
}

bool WorkArea::visible() {
  if (eof_) return false;
  if (deletedHidden() && deleted()) return false;
  if (filter_) {
    Value v = evalInArea(filter_);
    if (!v.logical()) return false;
  }
  return true;
}

bool WorkArea::visibleAt(std::uint32_t recno) {
  load(recno);
  if (eof_ && table_->damage()) ++passedOver_;
  return visible();
}

NtxEntry WorkArea::currentEntry() {
  if (cursor_ && cursor_->recno == recno_) return *cursor_;
  return NtxEntry{keyOf(focus_ - 1), recno_};
}

void WorkArea::top() {
  flush();
  if (table_) table_->lookAtFiles();
  soundOrders([&] {
    freshenCopies();
    topWalk();
  });
}

void WorkArea::topWalk() {
  bof_ = false;
  found_ = false;
  forwardSteps_ = backwardSteps_ = 0;
  table_->refreshCount();
  if (focus_ == 0) {
    for (std::uint32_t r = 1; r <= table_->count(); ++r)
      if (visibleAt(r)) return;
  } else {
    NtxIndex& x = *orders_[static_cast<size_t>(focus_ - 1)].ntx;
    NtxEntry e;
    for (bool ok = x.first(e); ok; ok = x.next(e, e)) {
      countStep(forwardSteps_);
      if (visibleAt(e.recno)) {
        cursor_ = e;
        return;
      }
    }
  }
  loadEof();
  bof_ = true;
}

void WorkArea::bottom() {
  flush();
  if (table_) table_->lookAtFiles();
  soundOrders([&] {
    freshenCopies();
    bottomWalk();
  });
}

void WorkArea::bottomWalk() {
  bof_ = false;
  found_ = false;
  forwardSteps_ = backwardSteps_ = 0;
  table_->refreshCount();
  if (focus_ == 0) {
    for (std::uint32_t r = table_->count(); r >= 1; --r)
      if (visibleAt(r)) return;
  } else {
    NtxIndex& x = *orders_[static_cast<size_t>(focus_ - 1)].ntx;
    NtxEntry e;
    for (bool ok = x.last(e); ok; ok = x.prev(e, e)) {
      countStep(backwardSteps_);
      if (visibleAt(e.recno)) {
        cursor_ = e;
        return;
      }
    }
  }
  loadEof();
  bof_ = true;
}

bool WorkArea::forward() {
  return soundOrders([&] { return forwardWalk(); });
}

bool WorkArea::forwardWalk() {
  if (eof_) return false;
  if (focus_ == 0) {
    std::uint32_t r = recno_;
    for (;;) {
      ++r;
      if (r > table_->count() && r > table_->refreshCount()) break;
      if (visibleAt(r)) return true;
    }
  } else {
    NtxIndex& x = *orders_[static_cast<size_t>(focus_ - 1)].ntx;
    NtxEntry e = currentEntry();
    backwardSteps_ = 0;
    while (x.next(e, e)) {
      countStep(forwardSteps_);
      if (visibleAt(e.recno)) {
        cursor_ = e;
        return true;
      }
    }
  }
  loadEof();
  return false;
}

bool WorkArea::backward() {
  return soundOrders([&] { return backwardWalk(); });
}

bool WorkArea::backwardWalk() {
  if (focus_ == 0) {
    std::uint32_t r = eof_ ? table_->refreshCount() + 1 : recno_;
    while (r > 1) {
      --r;
      if (visibleAt(r)) return true;
    }
  } else {
    NtxIndex& x = *orders_[static_cast<size_t>(focus_ - 1)].ntx;
    NtxEntry e;
    bool ok;
    forwardSteps_ = 0;
    if (eof_) ok = x.last(e);
    else {
      e = currentEntry();
      ok = x.prev(e, e);
    }
    for (; ok; ok = x.prev(e, e)) {
      countStep(backwardSteps_);
      if (visibleAt(e.recno)) {
        cursor_ = e;
        return true;
      }
    }
  }
  return false;
}

void WorkArea::notify(int code) {
  if (code != kBeforeMove) quietOrderMove_.reset();
  if (suspended_ > 0 || clients_.empty()) return;
  auto list = clients_;  // a client may deregister while notified
  for (auto& c : list) {
    if (!c || !c->isAlive()) continue;
    Args a{Value(kDbNotification), Value(code), Value()};
    c->callMethod("notify", a);
  }
}

void WorkArea::goTop() {
  requireUsed("DbGoTop");
  notify(kBeforeMove);
  top();
  notify(kAfterTop);
}

void WorkArea::goBottom() {
  requireUsed("DbGoBottom");
  notify(kBeforeMove);
  bottom();
  notify(kAfterBottom);
}

void WorkArea::skip(long n) {
  requireUsed("DbSkip");
  notify(kBeforeMove);
  // The same record again: a new one stays as it is, typing and all, and is not written by it.
  if (!(n == 0 && new_)) flush();
  found_ = false;
  if (n == 0) {
    if (new_) {
    } else if (eof_) {
      loadEof();
    } else {
      auto c = cursor_;
      load(recno_);
      cursor_ = c;
    }
  } else if (n > 0) {
    if (new_) loadEof();  // left unwritten: from the end
    bof_ = false;
    for (long i = 0; i < n; ++i)
      if (!forward()) break;
  } else {
    if (new_) loadEof();
    bof_ = false;
    for (long i = 0; i < -n; ++i) {
      if (!backward()) {
        // Before the first record: stand on the first one, with Bof set.
        top();
        bof_ = true;
        break;
      }
    }
  }
  notify(kAfterMove);
}

long WorkArea::skipper(long n) {
  requireUsed("DbSkipper");
  long done = 0;
  notify(kBeforeMove);
  flush();
  if (new_) loadEof();  // a new record left unwritten: from the end
  if (n > 0) {
    while (done < n) {
      std::uint32_t here = recno_;
      auto c = cursor_;
      if (!forward()) {
        // Stay on the last record rather than past it.
        load(here);
        cursor_ = c;
        break;
      }
      ++done;
    }
  } else if (n < 0) {
    if (eof_) {
      bottom();
      if (!eof_) --done;
    }
    while (done > n) {
      std::uint32_t here = recno_;
      auto c = cursor_;
      if (eof_ || !backward()) {
        if (!eof_) {
          load(here);
          cursor_ = c;
        }
        break;
      }
      --done;
    }
  }
  bof_ = false;
  notify(kAfterMove);
  return done;
}

void WorkArea::goTo(std::uint32_t recno) {
  requireUsed("DbGoto");
  notify(kBeforeMove);
  flush();
  if (table_) table_->lookAtFiles();
  found_ = false;
  bof_ = false;
  if (recno > table_->count()) table_->refreshCount();
  forwardSteps_ = backwardSteps_ = 0;
  load(recno);
  notify(kAfterMove);
  // A save goes to the records it means to write: one its table cannot give (emptied or cut from
  // outside) fails the save, which would otherwise go on past it as if it had been written.
  if (eof_ && recno > 0 && heldBack() && table_->refusal()) {
    const Error& why = *table_->refusal();
    throw Error(why.code(), why.description(), "DbCommit", why.args(), table_->path());
  }
}

bool WorkArea::returnTo(std::uint32_t recno) {
  if (!table_ || recno == 0) return false;
  if (recno > table_->count()) table_->refreshCount();
  std::string rec;
  if (!table_->read(recno, rec) || (deletedHidden() && !rec.empty() && rec[0] == '*')) return false;
  goTo(recno);
  return !eof_;
}

ShownRecords::ShownRecords() {
  for (int n : areas().usedNumbers()) {
    WorkArea* wa = areas().find(n);
    if (!wa) continue;
    const auto& c = wa->clients();
    if (std::none_of(c.begin(), c.end(), [](const ObjectPtr& o) { return o && o->isAlive(); })) continue;
    wa->forgetQuietOrderMove();
    if (wa->eof() && !wa->isNew()) continue;
    shown_.push_back({n, &wa->table(), wa->recNo(), wa->isNew()});
  }
}

void ShownRecords::back() noexcept {
  const std::vector<Shown> shown = std::move(shown_);
  shown_.clear();
  for (const Shown& s : shown) {
    try {
      WorkArea* wa = areas().find(s.area);
      if (!wa || !wa->used() || &wa->table() != s.table) continue;
      if (const auto from = wa->quietOrderMove()) {
        // An order the text gave moved the area unseen: the window still shows the record before.
        wa->forgetQuietOrderMove();
        if (*from == 0 && s.isNew) wa->beginNew();
        else if (!wa->returnTo(*from != 0 ? *from : s.recno)) wa->skip(0);  // gone: the window shows where it stands
        continue;
      }
      if (!wa->eof() || wa->isNew()) continue;
      if (!wa->returnTo(s.recno) && s.isNew) wa->beginNew();
    } catch (const std::exception&) {
      // The area stays where the text left it; the window shows that.
    }
  }
}

std::uint32_t WorkArea::lastRec() {
  if (!table_) return 0;
  return table_->refreshCount();
}

std::string WorkArea::seekKey(const Order& o, const Value& v) const {
  const NtxInfo& in = o.ntx->info();
  if (v.isText()) {
    std::string s = v.text().bytes();
    if (s.size() > static_cast<size_t>(in.keySize)) s.resize(static_cast<size_t>(in.keySize));
    return s;
  }
  return keyText(v, v.isNumber() ? in.keySize : v.isDate() ? 8 : 1, in.keyDec);
}

bool WorkArea::seek(const Value& key, std::optional<bool> soft, bool last) {
  requireUsed("DbSeek");
  if (focus_ == 0) throw Error(ErrorCode::Workarea, "no controlling order", "DbSeek", {key});
  bool isSoft = soft.value_or(softSeekDefault());
  notify(kBeforeMove);
  flush();
  if (table_) table_->lookAtFiles();
  // Damage found by this search names the record it could not read already.
  const bool toldBefore = table_ && table_->damage().has_value();
  soundOrders([&] {
    freshenCopies();
    return seekWalk(key, isSoft, last);
  });
  if (unreadable_ && toldBefore && table_->damage()) tellUnreadableRecord(*table_->damage(), unreadable_);
  notify(kAfterMove);
  return found_;
}

bool WorkArea::seekWalk(const Value& key, bool isSoft, bool last) {
  bof_ = false;
  found_ = false;
  unreadable_ = 0;
  Order& o = orders_[static_cast<size_t>(focus_ - 1)];
  NtxIndex& x = *o.ntx;
  std::string k = seekKey(o, key);
  auto matches = [&](const NtxEntry& e) { return e.key.compare(0, k.size(), k) == 0; };
  NtxEntry e;
  bool done = false;
  forwardSteps_ = backwardSteps_ = 0;
  if (last) {
    for (bool ok = x.seekLast(k, e); ok && matches(e); ok = x.prev(e, e)) {
      countStep(backwardSteps_);
      if (visibleAt(e.recno)) {
        cursor_ = e;
        found_ = true;
        done = true;
        break;
      }
    }
  }
  if (!done) {
    forwardSteps_ = 0;
    for (bool ok = x.seek(k, e); ok; ok = x.next(e, e)) {
      countStep(forwardSteps_);
      if (visibleAt(e.recno)) {
        cursor_ = e;
        found_ = matches(e);
        done = found_ || isSoft;
        break;
      }
      // Named by the index, but its table cannot give it (cut from outside, told then).
      if (eof_ && !unreadable_ && matches(e)) unreadable_ = e.recno;
    }
  }
  if (!done) loadEof();
  return found_;
}

bool WorkArea::locate(const Expr& cond, const Expr& whileCond, bool rest) {
  requireUsed("Locate");
  notify(kBeforeMove);
  if (!rest) top();
  found_ = false;
  while (!eof_) {
    if (whileCond && !evalInArea(whileCond).logical()) break;
    if (evalInArea(cond).logical()) {
      found_ = true;
      break;
    }
    forward();
  }
  if (!found_ && !eof_) loadEof();
  notify(kAfterMove);
  return found_;
}

long WorkArea::eval(const std::function<void()>& fn, const Expr& cond, const Expr& whileCond, long next, bool rest) {
  requireUsed("DbEval");
  notify(kBeforeMove);
  if (!rest) top();
  else if (!eof_ && !visible()) forward();
  long count = 0;
  for (long seen = 0; !eof_ && (next < 0 || seen < next); ++seen) {
    if (whileCond && !evalInArea(whileCond).logical()) break;
    if (!cond || evalInArea(cond).logical()) {
      AreaGuard g(number_);
      fn();
      ++count;
    }
    flush();
    forward();
  }
  writeGathered();
  notify(kAfterMove);
  return count;
}

double WorkArea::position() {
  requireUsed("DbPosition");
  if (eof_) return 100;
  if (focus_ == 0) {
    std::uint32_t n = table_->refreshCount();
    return n <= 1 ? 0 : 100.0 * (recno_ - 1) / (n - 1);
  }
  return soundOrders([&] { return 100.0 * orders_[static_cast<size_t>(focus_ - 1)].ntx->position(currentEntry()); });
}

void WorkArea::goPosition(double percent) {
  requireUsed("DbGoPosition");
  notify(kBeforeMove);
  flush();
  bof_ = false;
  found_ = false;
  forwardSteps_ = backwardSteps_ = 0;
  percent = std::clamp(percent, 0.0, 100.0);
  if (focus_ == 0) {
    std::uint32_t n = table_->refreshCount();
    if (n == 0) loadEof();
    else {
      load(1 + static_cast<std::uint32_t>(std::lround(percent / 100.0 * (n - 1))));
      if (!visible() && !forward()) bottom();
    }
  } else {
    NtxEntry e;
    if (!soundOrders([&] { return orders_[static_cast<size_t>(focus_ - 1)].ntx->atPosition(percent / 100.0, e); }))
      loadEof();
    else {
      load(e.recno);
      cursor_ = e;
      if (!visible() && !forward()) bottom();
    }
  }
  notify(kAfterMove);
}

// ---- writes
bool WorkArea::append() {
  requireUsed("DbAppend");
  if (table_->readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbAppend", {}, table_->path());
  notify(kBeforeMove);
  flush();
  meetUnfinishedSaves(table_->path());
  if (heldBack()) {
    // Held back: the record gets its number at commit; until then the unit keeps it.
    const std::uint32_t n = SaveUnit::active()->holdAppend(*this);
    if (!fileLocked_) {
      for (auto r : locks_) releaseRecordLock(r);
      locks_.clear();
      locks_.insert(n);
    }
    pendingMemo_.clear();
    load(n);
    bof_ = found_ = false;
    areas().netErr = false;
    notify(kAfterMove);
    return true;
  }
  bool appendLocked = false;
  if (table_->shared() && !fileLocked_) {
    if (!table_->lockAppend()) {
      areas().netErr = true;
      notify(kAfterMove);
      return false;
    }
    appendLocked = true;
  }
  std::uint32_t n;
  // A failed append leaves the area on its record as it was: what is typed next goes into that
  // record, never into a blank buffer written over it.
  std::string before = rec_;
  try {
    if (table_->shared() && !fileLocked_) {
      // The new record is locked alone, as a single record lock replaces the others.
      for (auto r : locks_) releaseRecordLock(r);
      locks_.clear();
    }
    rec_ = table_->layout().blankRecord();
    n = table_->append(rec_);
    if (table_->shared() && !fileLocked_) {
      table_->lockRecord(n);
      locks_.insert(n);
    }
  } catch (...) {
    if (appendLocked) table_->unlockAppend();
    rec_ = std::move(before);
    throw;
  }
  if (appendLocked) table_->unlockAppend();
  recno_ = n;
  new_ = false;
  eof_ = bof_ = found_ = false;
  cursor_.reset();
  for (size_t i = 0; i < orders_.size(); ++i) {
    std::string k = keyOf(static_cast<int>(i));
    updateKeys(i, [&] { orders_[i].ntx->insert(k, n); });
    if (focus_ == static_cast<int>(i) + 1) cursor_ = NtxEntry{k, n};
  }
  areas().netErr = false;
  notify(kAfterMove);
  return true;
}

void WorkArea::deleteRecord() {
  requireUsed("DbDelete");
  if (new_) {
    // Never written: nothing to delete; the area stands at the end.
    takeNew();
    return;
  }
  if (eof_) return;
  if (table_->shared() && !isLocked(recno_))
    throw Error(ErrorCode::Lock, "record " + std::to_string(recno_) + " is not locked", "DbDelete", {}, table_->path());
  refuseWrite(*table_, "DbDelete");
  beginChange();
  rec_[0] = '*';
  flush();
}

void WorkArea::recall() {
  requireUsed("DbRecall");
  if (eof_) return;
  if (table_->shared() && !isLocked(recno_))
    throw Error(ErrorCode::Lock, "record " + std::to_string(recno_) + " is not locked", "DbRecall", {}, table_->path());
  refuseWrite(*table_, "DbRecall");
  beginChange();
  rec_[0] = ' ';
  flush();
}

void WorkArea::beginNew() { beginNew(NewRecord{}); }

void WorkArea::beginNew(const NewRecord& from) {
  requireUsed("DbAppend");
  if (table_->readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbAppend", {}, table_->path());
  // A record taken back (takeNew, or a store that failed) is the typing put back, no new write:
  // its store is refused when it comes, never its return to the window.
  if (from.record.empty()) refuseWrite(*table_, "DbAppend");
  notify(kBeforeMove);
  flush();
  if (!fileLocked_) {
    for (auto r : locks_) releaseRecordLock(r);
    locks_.clear();
  }
  const std::string blank = table_->layout().blankRecord();
  rec_ = from.record.size() == blank.size() ? from.record : blank;
  pendingMemo_ = from.memos;
  dirty_ = from.changed;
  oldKeys_.clear();
  new_ = true;
  recno_ = table_->refreshCount() + 1;
  eof_ = bof_ = found_ = false;
  cursor_.reset();
  areas().netErr = false;
  notify(kAfterMove);
}

WorkArea::NewRecord WorkArea::takeNew() {
  NewRecord r;
  if (!new_) return r;
  r.record = rec_;
  r.memos = pendingMemo_;
  r.changed = dirty_;
  dirty_ = false;
  pendingMemo_.clear();
  oldKeys_.clear();
  if (table_) loadEof();
  new_ = false;
  return r;
}

void WorkArea::commit() {
  requireUsed("DbCommit");
  flush();
  writeGathered();
  if (!heldBack()) table_->commit();
}

void WorkArea::rewrite(const std::function<bool(const std::string&)>& keep) {
  // The keys of every open index are gathered while the records are copied, with the keys the
  // index was opened with; its new file is written before the new table takes its name.
  struct Rebuilt {
    std::string path;
    NtxInfo info;
    Expr key;
    std::shared_ptr<const KeyPlan> plan;
    std::string keys;
    std::vector<std::uint32_t> recnos;
  };
  std::vector<Rebuilt> list;
  for (auto& o : orders_) list.push_back({o.path, o.ntx->info(), o.key, o.plan, {}, {}});
  std::vector<TempFile> files;
  {
    AreaGuard g(number_);
    auto visit = [&](std::uint32_t n, const std::string& rec) {
      if (list.empty()) return;
      rec_ = rec;
      recno_ = n;
      eof_ = false;
      for (size_t i = 0; i < list.size(); ++i) {
        appendKey(orders_[i], list[i].keys);
        list[i].recnos.push_back(n);
      }
    };
    auto buildIndexes = [&] {
      for (auto& r : list) files.push_back(NtxIndex::buildTemp(r.path, r.info, std::move(r.keys), std::move(r.recnos)));
    };
    try {
      table_->pack(keep, visit, buildIndexes);
    } catch (...) {
      loadEof();
      throw;
    }
  }
  // The table has its new file: its indexes follow at once.
  const int focus = focus_;
  // The old indexes are held until the new ones have their names: an open elsewhere that reached
  // an old one finds it no longer named and opens again.
  for (auto& f : files) f.publish();
  orders_.clear();
  focus_ = 0;
  files.clear();  // closed: each is opened anew below
  for (auto& r : list) {
    Order o;
    o.ntx = NtxIndex::open(r.path, table_->mode());
    o.path = r.path;
    o.key = std::move(r.key);
    o.plan = std::move(r.plan);
    orders_.push_back(std::move(o));
  }
  focus_ = focus;
  cursor_.reset();
  top();
}

void WorkArea::pack() {
  requireUsed("DbPack");
  if (table_->shared())
    throw Error(ErrorCode::Share, "pack needs exclusive use of the table", "DbPack", {}, table_->path());
  notify(kBeforeMove);
  flush();
  rewrite([](const std::string& r) { return r[0] != '*'; });
  notify(kAfterTop);
}

void WorkArea::zap() {
  requireUsed("DbZap");
  if (table_->shared())
    throw Error(ErrorCode::Share, "zap needs exclusive use of the table", "DbZap", {}, table_->path());
  notify(kBeforeMove);
  flush();
  rewrite([](const std::string&) { return false; });
  notify(kAfterTop);
}

// ---- locks
bool WorkArea::rlock(std::optional<std::uint32_t> recnoArg, bool keepOthers) {
  requireUsed("RLock");
  std::uint32_t r = recnoArg.value_or(recno_);
  // The new record holds no lock and needs none; taking one would write it.
  if (new_ && r == recno_) return true;
  if (!keepOthers) {
    flush();
    for (auto x : locks_)
      if (x != r) releaseRecordLock(x);
    std::erase_if(locks_, [r](std::uint32_t x) { return x != r; });
  }
  if (fileLocked_ || locks_.count(r)) return true;
  // A save a dead process left half written is completed before the record is read or written;
  // looked for again once the lock is had (its owner may have died in between).
  meetUnfinishedSaves(table_->path());
  if (!table_->lockRecord(r)) {
    if (heldBack() && GiveBack::active()) throw LockConflict{number_, r};
    return false;
  }
  locks_.insert(r);
  meetUnfinishedSaves(table_->path());
  if (r == recno_ && table_->shared() && !eof_ && !dirty_) {
    // Someone may have changed the record before we had the lock: read it afresh.
    auto c = cursor_;
    load(r);
    cursor_ = c;
  }
  return true;
}

bool WorkArea::flock() {
  requireUsed("FLock");
  if (fileLocked_) return true;
  flush();
  meetUnfinishedSaves(table_->path());
  if (!table_->lockFile()) return false;
  locks_.clear();  // the file lock covers and replaces them
  fileLocked_ = true;
  return true;
}

void WorkArea::unlock(std::optional<std::uint32_t> recno) {
  if (!table_) return;
  try {
    // Others must see the data before they can lock it; a new record holds no lock and is
    // written when it is stored.
    if (!new_) flush();
    writeGathered();
  } catch (...) {
    // Neither the lock nor a change that could not be written stays behind.
    releaseUnwritten(recno);
    throw;
  }
  releaseLocks(recno);
}

void WorkArea::releaseUnwritten(std::optional<std::uint32_t> recno) noexcept {
  if (!table_) return;
  dropUnwritten();
  try {
    releaseLocks(recno);
  } catch (...) {
    // Closing the file releases what is left.
    if (!recno) {
      locks_.clear();
      fileLocked_ = false;
    }
  }
}

void WorkArea::releaseLocks(std::optional<std::uint32_t> recno) {
  if (recno) {
    if (locks_.erase(*recno)) releaseRecordLock(*recno);
    return;
  }
  if (fileLocked_) {
    if (heldBack()) SaveUnit::active()->deferUnlock(number_, 0);
    else table_->unlockFile();
  } else {
    for (auto r : locks_) releaseRecordLock(r);
  }
  locks_.clear();
  fileLocked_ = false;
}

void WorkArea::dropUnwritten() noexcept {
  // A new record keeps its typing: it is written whole or not at all.
  if (!table_ || !dirty_ || new_) return;
  dirty_ = false;
  pendingMemo_.clear();
  oldKeys_.clear();
  try {
    if (!eof_) {
      const auto c = cursor_;
      load(recno_);
      cursor_ = c;
    }
  } catch (...) {
    // The buffer stays as it is; the next read of the record replaces it.
  }
}

// ---- orders
void WorkArea::ordListAdd(const std::string& path) {
  requireUsed("OrdListAdd");
  flush();
  const std::uint32_t from = shownRecord();
  OpenMode m = table_->mode();
  Order o;
  o.path = path;
  try {
    IndexBuildWait build(table_->path());
    o.ntx = NtxIndex::open(path, m, [&] { return table_->indexBuiltElsewhere() && build.goesOn(); });
    // Read after the index header: records appended meanwhile only make the table longer.
    o.ntx->requireMatches(table_->refreshCount(), "OrdListAdd");
  } catch (const Error& e) {
    if (e.code() != ErrorCode::Corruption || e.filename() != path || !damagedIndexNotice()) throw;
    o.ntx.reset();
    std::optional<Order> sound = recoverOrder(path, e, std::nullopt);
    if (!sound) return;  // told: the table is read in its natural order
    o = std::move(*sound);
  }
  if (!o.key) {
    o.key = compileIndexKey(o.ntx->info().keyExpr, number_, path, "OrdListAdd");
    o.plan = planFor(o.ntx->info().keyExpr, o.ntx->info().keySize);
  }
  orders_.push_back(std::move(o));
  if (focus_ == 0 && orders_.size() == 1) {
    focus_ = 1;
    orderTop(from);
  }
}

void WorkArea::orderTop(std::uint32_t from) {
  if (!quietOrderMove_) quietOrderMove_ = from;
  top();
}

void WorkArea::ordListClear() {
  requireUsed("OrdListClear");
  flush();
  orders_.clear();
  focus_ = 0;
  cursor_.reset();
}

int WorkArea::ordSetFocus(int n) {
  int old = focus_;
  if (n >= 0 && n <= static_cast<int>(orders_.size())) {
    flush();
    focus_ = n;
    cursor_.reset();
  }
  return old;
}

int WorkArea::ordSetFocus(std::string_view name) {
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (namesEqual(orders_[i].ntx->info().tag, name) || namesEqual(baseName(orders_[i].path), name))
      return ordSetFocus(static_cast<int>(i) + 1);
  }
  return focus_;
}

std::string WorkArea::orderName(int n) const {
  if (n < 1 || n > static_cast<int>(orders_.size())) return {};
  const auto& o = orders_[static_cast<size_t>(n - 1)];
  return o.ntx->info().tag.empty() ? baseName(o.path) : o.ntx->info().tag;
}

// The keys of every record for an index of info, read in large chunks (index creation runs over
// whole tables at every start).
void WorkArea::rebuildOrdersInPlace() noexcept {
  if (!table_ || orders_.empty() || table_->readOnly()) return;
  const bool take = table_->shared() && !fileLocked_;
  try {
    if (take && !table_->lockFile()) return;
  } catch (...) {
    return;
  }
  const std::uint32_t at = recno_;
  const bool atEnd = eof_;
  for (auto& o : orders_) {
    if (o.privateCopy) continue;
    try {
      std::string keys;
      std::vector<std::uint32_t> recnos;
      collectKeys(o.key, o.plan.get(), o.ntx->info(), keys, recnos);
      o.ntx->rebuildInPlace(std::move(keys), std::move(recnos));
    } catch (...) {
      // Left as it is: the next open of the index finds it damaged and builds it anew.
    }
  }
  if (take) {
    try {
      // The file lock's release takes the record locks with it: they are this open's again.
      table_->unlockFile();
      for (auto r : locks_) table_->lockRecord(r);
    } catch (...) {
    }
  }
  cursor_.reset();
  try {
    if (atEnd || at == 0) loadEof();
    else load(at);
  } catch (...) {
  }
}

void WorkArea::collectKeys(const Expr& key, const KeyPlan* plan, const NtxInfo& info, std::string& keys,
                           std::vector<std::uint32_t>& recnos) {
  std::uint32_t n = table_->refreshCount();
  keys.reserve(static_cast<size_t>(n) * static_cast<size_t>(info.keySize));
  recnos.reserve(n);
  {
    AreaGuard g(number_);
    const size_t recLen = static_cast<size_t>(table_->layout().recordLength());
    const std::uint32_t chunk = static_cast<std::uint32_t>(std::max<size_t>(1, (1u << 20) / recLen));
    std::string block;
    try {
      for (std::uint32_t r = 1; r <= n;) {
        std::uint32_t got = table_->readMany(r, std::min(chunk, n - r + 1), block);
        if (got == 0) break;
        for (std::uint32_t j = 0; j < got; ++j, ++r) {
          const char* rec = block.data() + static_cast<size_t>(j) * recLen;
          recnos.push_back(r);
          if (plan && plan->append(rec, keys)) continue;
          rec_.assign(rec, recLen);
          recno_ = r;
          eof_ = false;
          keys += keyText(key(), info.keySize, info.keyDec);
        }
      }
    } catch (...) {
      loadEof();
      throw;
    }
  }
}

void WorkArea::rebuildIndex(const std::string& path, bool inPlace) {
  requireUsed("DbCreateIndex");
  flush();
  std::unique_ptr<NtxIndex> x = NtxIndex::open(path, table_->mode());
  const NtxInfo info = x->info();
  Expr key = compileIndexKey(info.keyExpr, number_, path, "DbCreateIndex");
  std::shared_ptr<const KeyPlan> plan = planFor(info.keyExpr, info.keySize);
  if (!inPlace) {
    x.reset();
    buildFromTable(path, info, key, plan.get(), "DbCreateIndex");
    return;
  }
  std::string keys;
  std::vector<std::uint32_t> recnos;
  collectKeys(key, plan.get(), info, keys, recnos);
  loadEof();
  x->rebuildInPlace(std::move(keys), std::move(recnos));
}

void WorkArea::buildFromTable(const std::string& path, const NtxInfo& info, const Expr& key, const KeyPlan* plan,
                              const char* op) {
  // Appends wait for it a moment. A record written meanwhile changes its key only through an
  // open of the old index, which the build holds alone.
  const bool take = table_->shared() && !fileLocked_;
  if (take && !table_->lockAppend())
    throw Error(ErrorCode::Lock, "the table cannot be locked for the index build", op, {}, table_->path());
  struct Release {
    Table* t;
    ~Release() {
      if (!t) return;
      t->markIndexBuild(false);
      t->unlockAppend();
    }
  } release{take ? table_.get() : nullptr};
  if (take) table_->markIndexBuild(true);
  NtxIndex::build(path, info, [&](std::string& keys, std::vector<std::uint32_t>& recnos) {
    collectKeys(key, plan, info, keys, recnos);
    loadEof();
  });
}

NtxInfo WorkArea::keyInfo(const Expr& key, const Text& keyText, const std::string& tag, bool unique,
                          const std::string& path, const char* op) {
  // Key type and size from the key of the blank record.
  loadEof();
  Value proto = evalInArea(key);
  NtxInfo info;
  info.keyExpr = keyText;
  info.tag = tag;
  info.unique = unique;
  switch (proto.type()) {
    case Type::Character: info.keySize = static_cast<int>(proto.text().size()); break;
    case Type::Numeric:
      info.keySize = proto.width() > 0 ? proto.width() : 10 + (proto.dec() > 0 ? proto.dec() + 1 : 0);
      info.keyDec = proto.dec() > 0 ? proto.dec() : 0;
      break;
    case Type::Date: info.keySize = 8; break;
    case Type::Logical: info.keySize = 1; break;
    default:
      throw Error(ErrorCode::Create, "index key must give a text, number, date or logical", op, {Value(keyText)}, path);
  }
  if (info.keySize < 1 || info.keySize > NtxIndex::kMaxKey)
    throw Error(ErrorCode::Create, "index key length " + std::to_string(info.keySize) + " out of range (1 to 250)",
                op, {Value(keyText)}, path);
  return info;
}

void WorkArea::orderPrivately(const std::string& path, const Text& keyText, const Error& why) {
  requireUsed("OrdListAdd");
  flush();
  const std::uint32_t from = shownRecord();
  const Expr key = compileIndexKey(keyText, number_, path, "OrdListAdd");
  const NtxInfo info = keyInfo(key, keyText, {}, false, path, "OrdListAdd");
  if (!table_->refusal()) {
    const std::string table = std::filesystem::path(table_->path()).filename().string();
    table_->holdWrites(Error(why.code(), why.description(), "IndexNotBuilt", {Value(Text::fromUtf8(table))}, path));
  }
  for (size_t i = 0; i < orders_.size(); ++i)
    if (orders_[i].path == path) {
      orders_.erase(orders_.begin() + static_cast<long>(i));
      break;
    }
  orders_.push_back(privateOrder(path, info));
  focus_ = static_cast<int>(orders_.size());
  orderTop(from);
}

void WorkArea::createIndex(const std::string& path, const std::string& tag, const Text& keyTextIn, Expr key, bool unique,
                           const char* op) {
  requireUsed(op);
  flush();
  const std::uint32_t from = shownRecord();
  // With a key callback given, the text is still what the file keeps: the language checks it.
  const bool fromText = !key;
  if (!key) key = compileIndexKey(keyTextIn, number_, path, op);
  else if (compilerSlot()) compileIndexKey(keyTextIn, number_, path, op);
  // The key is sized on the blank record: a build that fails puts the area back where it was (a
  // window over it would show the blank record, and the next typing would go there).
  struct Back {
    WorkArea* area;
    std::uint32_t at;
    ~Back() {
      if (!area) return;
      try {
        area->load(at);
      } catch (const Error&) {
      }
    }
  } back{this, recno_};
  const NtxInfo info = keyInfo(key, keyTextIn, tag, unique, path, op);
  // The same file open in this area is closed first and replaced.
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (orders_[i].path == path) {
      orders_.erase(orders_.begin() + static_cast<long>(i));
      if (focus_ == static_cast<int>(i) + 1) focus_ = 0;
      else if (focus_ > static_cast<int>(i) + 1) --focus_;
      break;
    }
  }
  std::shared_ptr<const KeyPlan> plan = fromText ? planFor(keyTextIn, info.keySize) : nullptr;
  buildFromTable(path, info, key, plan.get(), op);
  back.area = nullptr;
  Order o;
  o.ntx = NtxIndex::open(path, table_->mode());
  o.path = path;
  o.key = std::move(key);
  o.plan = std::move(plan);
  orders_.push_back(std::move(o));
  focus_ = static_cast<int>(orders_.size());
  orderTop(from);
}

// ---- filter
void WorkArea::setFilter(Expr cond, const Text& text) {
  requireUsed("DbSetFilter");
  filter_ = std::move(cond);
  filterText_ = text;
}

void WorkArea::clearFilter() {
  filter_ = {};
  filterText_ = {};
}

// ---- clients
void WorkArea::registerClient(const ObjectPtr& o) {
  if (!o) return;
  for (auto& c : clients_)
    if (c == o) return;
  clients_.push_back(o);
}

void WorkArea::deregisterClient(const ObjectPtr& o) {
  std::erase(clients_, o);
}

// ---- the save unit's side (saveunit.h)
bool WorkArea::heldBack() const {
  const SaveUnit* u = SaveUnit::active();
  return u && table_ && u->covers(number_);
}

void WorkArea::holdChange() {
  SaveUnit& u = *SaveUnit::active();
  SaveUnit::Image* im = u.find(table_->path(), recno_);
  if (!im) {
    std::string before;
    if (!table_->read(recno_, before)) before = table_->layout().blankRecord();
    im = &u.hold(*this, recno_, before);
  }
  im->after = rec_;
  for (auto& [n, text] : pendingMemo_) im->memos[n] = text;
  pendingMemo_ = im->memos;
  dirty_ = false;
  oldKeys_.clear();
}

void WorkArea::releaseRecordLock(std::uint32_t recno) {
  SaveUnit* u = SaveUnit::active();
  if (u && u->covers(number_) && u->find(table_->path(), recno)) u->deferUnlock(number_, recno);
  else table_->unlockRecord(recno);
}

std::uint32_t WorkArea::writeImage(std::uint32_t recno, const std::string& after, const std::map<int, Text>& memos) {
  const Layout& lay = table_->layout();
  auto put = [&] {
    rec_[0] = after[0];
    for (const FieldDesc& f : lay.fields())
      if (f.type != 'M') std::memcpy(rec_.data() + f.offset, after.data() + f.offset, static_cast<size_t>(f.len));
    pendingMemo_.clear();
    for (auto& [n, text] : memos)
      if (n >= 1 && n <= fieldCount() && lay.at(n - 1).type == 'M') pendingMemo_[n] = text;
  };
  if (recno != 0) {
    load(recno);
    if (eof_) throw Error(ErrorCode::Corruption, "record " + std::to_string(recno) + " is missing", "DbCommit", {}, table_->path());
    beginChange();
    put();
    flush();
    return recno;
  }
  // The append lock is held until the record and its keys are written: nobody sees half of it.
  const bool appendLocked = table_->shared() && !fileLocked_;
  if (appendLocked && !table_->lockAppend())
    throw Error(ErrorCode::Lock, "the table cannot be locked for an append", "DbAppend", {}, table_->path());
  bool numbered = false;
  try {
    rec_ = lay.blankRecord();
    put();
    refuseTakenKey();
    recno_ = table_->append(rec_);
    numbered = true;
    eof_ = false;
    oldKeys_.clear();
    dirty_ = true;  // no keys yet: the flush inserts them all
    flush();
  } catch (...) {
    // No record was made: the number this area stood on is another workstation's next append,
    // nothing a failed save may take back.
    if (!numbered) eof_ = true;
    if (appendLocked) table_->unlockAppend();
    dirty_ = false;
    pendingMemo_.clear();
    throw;
  }
  if (appendLocked) table_->unlockAppend();
  return recno_;
}

bool WorkArea::takeBackAppended(std::uint32_t recno, const std::string& image) {
  // Under the append lock nobody appends meanwhile: the record stays the last one until it is gone.
  const bool appendLocked = table_->shared() && !fileLocked_;
  if (appendLocked && !table_->lockAppend()) return false;
  bool taken = false;
  try {
    if (table_->refreshCount() == recno) {
      load(recno);
      if (!eof_) {
        // The keys first: an index never names a record past the table's end.
        const std::string now = rec_;
        for (size_t i = 0; i < orders_.size(); ++i) {
          NtxIndex& x = *orders_[i].ntx;
          x.remove(keyOf(static_cast<int>(i)), recno);
          rec_ = image;
          x.remove(keyOf(static_cast<int>(i)), recno);
          rec_ = now;
          x.tableEndsAt(recno - 1);
        }
        taken = table_->takeBackLast(recno);
      }
    }
  } catch (const Error&) {
    taken = false;
  }
  if (appendLocked) table_->unlockAppend();
  if (taken) loadEof();
  return taken;
}

void WorkArea::repairKeys(const std::string& before) {
  for (size_t i = 0; i < orders_.size(); ++i) {
    const std::string now = keyOf(static_cast<int>(i));
    std::string was;
    {
      std::string cur = std::move(rec_);
      rec_ = before;
      was = keyOf(static_cast<int>(i));
      rec_ = std::move(cur);
    }
    NtxIndex& x = *orders_[i].ntx;
    if (was != now) x.remove(was, recno_);
    x.remove(now, recno_);
    x.insert(now, recno_);
  }
}

void WorkArea::reposition(std::uint32_t recno, bool atEnd) {
  new_ = false;
  dirty_ = false;
  oldKeys_.clear();
  pendingMemo_.clear();
  if (atEnd || !table_->read(recno, rec_)) {
    loadEof();
    return;
  }
  recno_ = recno;
  eof_ = false;
  cursor_.reset();
}

std::vector<std::string> WorkArea::indexPaths() const {
  std::vector<std::string> out;
  for (const Order& o : orders_)
    if (!o.privateCopy) out.push_back(o.path);
  return out;
}

}  // namespace rt::db
