#pragma once
// Work areas: numbered slots per thread, each holding one open table with its alias, current
// record, order list, filter, record locks and notification clients.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rt/db/keyplan.h"
#include "rt/db/ntx.h"
#include "rt/db/table.h"
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace rt::db {

// A key, filter or condition: evaluated while its work area is selected and holds the record.
using Expr = std::function<Value()>;
// Turns an index key text into an Expr evaluated with the area as context (installed by the
// language binding, which allows only fields and value functions in a key; without one, only a
// bare field name is understood).
// faithful: the Expr evaluates exactly the text (the language's compiler), so that keys of the
// common forms may be made from the record bytes instead (see keyplan.h).
using ExprCompiler = std::function<Expr(const Text& source, int area)>;
void setExprCompiler(ExprCompiler c, bool faithful = false);
Expr compileExpr(const Text& source, int area);
// compileExpr for the key of an index file: a key that does not compile or may not serve as a key
// raises rt::Error naming the index file and the operation.
Expr compileIndexKey(const Text& source, int area, const std::string& indexPath, const char* op);

// Database notification event and its codes.
inline constexpr int kDbNotification = 1049600;
enum NotifyCode { kBeforeMove = 8, kAfterMove = 9, kAfterBottom = 10, kAfterTop = 11 };

struct Order {
  std::unique_ptr<NtxIndex> ntx;
  Expr key;
  std::shared_ptr<const KeyPlan> plan;  // the key made from the record bytes, when it has a common form
  std::string path;                     // the index file of the data directory the order stands for
  // A damaged index another open keeps from being built anew is read through a private copy made
  // from the table (ntx, its file already unlinked), made again when another open has changed the
  // table since (an append, a key written in place).
  bool privateCopy = false;
  ChangeStamp copiedOver;
};

// The key of an index the program makes itself, by its file name (without extension, any case): an
// index found damaged with its header lost is built anew from it.
void knowIndexKey(const std::string& file, const Text& key, const std::string& tag = {});
// Told when an index of an open table was found damaged (at its open or in use) and dealt with:
// built anew from the table (aside: where a file at its place that was no index was put), or left
// as it is while another open holds the table (rebuilt false): this program then reads by a
// private copy and refuses the table's writes until it is opened again. Without a notice the
// damaged-index error goes to the caller.
using DamagedIndexNotice =
    std::function<void(const Error& damage, const std::string& table, const std::string& aside, bool rebuilt)>;
void setDamagedIndexNotice(DamagedIndexNotice notice);

class WorkArea {
 public:
  explicit WorkArea(int number) : number_(number) {}
  ~WorkArea();
  int number() const { return number_; }
  bool used() const { return table_ != nullptr; }
  const std::string& alias() const { return alias_; }
  Table& table();
  const std::string& engine() const { return engine_; }

  // ---- open and close. Throws rt::Error; Share errors leave the area empty.
  void use(const std::string& path, const std::string& alias, OpenMode mode, const std::string& engine,
           std::unique_ptr<Table> table);
  void close();

  // ---- fields (1-based numbers)
  int fieldCount() const;
  std::string fieldName(int n) const;
  int fieldPos(std::string_view name) const;  // 0 when absent
  const FieldDesc& field(int n) const;
  Value fieldGet(int n);
  // Throws rt::Error: Lock without the record lock in shared use, Argument for a wrong type.
  void fieldPut(int n, const Value& v);

  // ---- navigation (each notifies the clients)
  void goTop();
  void goBottom();
  void skip(long n = 1);
  void goTo(std::uint32_t recno);
  bool seek(const Value& key, std::optional<bool> soft = std::nullopt, bool last = false);
  // Records that a condition holds for, from the top of the current order.
  bool locate(const Expr& cond, const Expr& whileCond = {}, bool rest = false);
  // Calls fn for every visible record (from the top, or from here with rest) for which cond holds,
  // while whileCond holds, at most next records; answers the count.
  long eval(const std::function<void()>& fn, const Expr& cond = {}, const Expr& whileCond = {},
            long next = -1, bool rest = false);
  double position();
  void goPosition(double percent);
  // Skips as a browse does: at most n visible records, answering how many were skipped.
  long skipper(long n);

  std::uint32_t recNo() const { return recno_; }
  std::uint32_t lastRec();
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  // The record the last seek found by its key but could not read (its table damaged); 0: none.
  std::uint32_t seekUnreadable() const { return unreadable_; }
  // Records an index or the natural order led a move or search to that the table, told damaged,
  // could not give (passed over as if not there), counted since forgetPassedOver.
  std::uint32_t passedOver() const { return passedOver_; }
  void forgetPassedOver() { passedOver_ = 0; }
  bool deleted() const { return !rec_.empty() && rec_[0] == '*'; }
  // Back on recno, as goTo, when the table still holds it and it is not hidden as deleted;
  // otherwise the area stays where it is. Answers whether it went back.
  bool returnTo(std::uint32_t recno);

  // ---- writes
  bool append();  // false when the table cannot be locked for the append (NetErr)
  // A new record that reaches the table only whole: the area stands on a blank record that is in
  // no file and no index, takes fields without a lock, and is appended with its fields and keys in
  // one write when it is written (a move, commit, unlock or close, or a save unit covering the
  // area). Written unchanged, it is nothing: the area merely leaves it. The record before is
  // written first, its locks given up. record/memos: what the new record holds already (a new
  // record taken back with takeNew).
  struct NewRecord {
    std::string record;  // empty: blank
    std::map<int, Text> memos;
    bool changed = false;
  };
  void beginNew();
  void beginNew(const NewRecord& from);
  bool isNew() const { return new_; }
  // The new record taken out of the area unwritten (the area then stands at the end): for a look
  // at other records that comes back with beginNew(taken).
  NewRecord takeNew();
  // A new record whose key in order n (1-based; 0: none) another record has already is refused
  // when it is written (Error, operation "KeyTaken", the key as argument): judged under the
  // append lock, so two workstations storing the same number at one moment store it once.
  void setUniqueOrder(int n) { uniqueOrder_ = n; }
  // What the new record holds now (nothing when the area stands on none).
  NewRecord newRecord() const { return new_ ? NewRecord{rec_, pendingMemo_, dirty_} : NewRecord{}; }
  void deleteRecord();
  void recall();
  void commit();
  void pack();
  void zap();

  // ---- locks
  bool rlock(std::optional<std::uint32_t> recno = std::nullopt, bool keepOthers = false);
  bool flock();
  // Writes a pending change, then releases the lock of recno (every lock without one). When the
  // write fails, the lock is released all the same and the change dropped (releaseUnwritten); the
  // error goes to the caller.
  void unlock(std::optional<std::uint32_t> recno = std::nullopt);
  // Releases without writing: a change not yet written is dropped and the record read again. The
  // way out after a failed write (a guard that leaves by an exception); never throws.
  void releaseUnwritten(std::optional<std::uint32_t> recno = std::nullopt) noexcept;
  // The change not yet written dropped and the record read again; the locks stay. Never throws.
  void dropUnwritten() noexcept;
  // A change of the record is waiting to be written.
  bool hasUnwritten() const { return dirty_; }
  std::vector<std::uint32_t> lockList() const { return {locks_.begin(), locks_.end()}; }
  // A new record (beginNew) is this area's alone: it counts as locked.
  bool isLocked(std::uint32_t recno) const {
    return fileLocked_ || locks_.count(recno) != 0 || (new_ && recno == recno_);
  }

  // ---- orders (1-based)
  void ordListAdd(const std::string& path);
  void ordListClear();
  // 0: natural order. Answers the previous order number.
  int ordSetFocus(int n);
  int ordSetFocus(std::string_view tagOrName);
  int ordNumber() const { return focus_; }
  int ordCount() const { return static_cast<int>(orders_.size()); }
  const Order& order(int n) const { return orders_.at(static_cast<size_t>(n - 1)); }
  std::string orderName(int n) const;
  // Writes a new index file over every record and opens it as the controlling order (replacing
  // the same file in the order list). key may be empty: the text is compiled. The text must serve
  // as a key either way (it is what the file keeps). op names the operation in errors.
  void createIndex(const std::string& path, const std::string& tag, const Text& keyText, Expr key, bool unique,
                   const char* op = "DbCreateIndex");
  // The index file at path could neither be opened nor made (why): the controlling order is a
  // private copy of it made from the table, and the table takes no writes in this open (the file
  // left as it is would miss them).
  void orderPrivately(const std::string& path, const Text& keyText, const Error& why);

  // ---- filter
  void setFilter(Expr cond, const Text& text);
  void clearFilter();
  const Text& filterText() const { return filterText_; }
  const Expr& filterExpr() const { return filter_; }

  // ---- clients and notifications
  void registerClient(const ObjectPtr& o);
  void deregisterClient(const ObjectPtr& o);
  const std::vector<ObjectPtr>& clients() const { return clients_; }
  void suspendNotifications() { ++suspended_; }
  void resumeNotifications() {
    if (suspended_ > 0) --suspended_;
  }
  void resetNotifications() { suspended_ = 0; }
  int suspendCount() const { return suspended_; }
  // Where the area stood before an order it was given moved it to the order's first record
  // without telling its clients (0: on a new record not written); nothing once any move was told.
  std::optional<std::uint32_t> quietOrderMove() const { return quietOrderMove_; }
  void forgetQuietOrderMove() { quietOrderMove_.reset(); }

  // The current record as stored (for the record-copy services).
  const std::string& recordBytes() const { return rec_; }
  Text memoOf(int n);

 private:
  friend class WorkAreas;
  friend class SaveUnit;
  // Writes of this area are held back by the thread's save unit.
  bool heldBack() const;
  void holdChange();
  // A record lock given up: released, or kept until the save unit that holds the record's
  // change back has written it.
  void releaseRecordLock(std::uint32_t recno);
  // Save unit: writes a record image (memo fields from memos) at recno, or appends it (recno 0);
  // answers the record number. The area is left on that record.
  std::uint32_t writeImage(std::uint32_t recno, const std::string& after, const std::map<int, Text>& memos);
  // Recovery: the open indexes hold the current record under its key exactly once, and not under
  // the key of before.
  void repairKeys(const std::string& before);
  // Save unit: a record the failed save appended (image: the bytes it wrote) taken out of the
  // table and its indexes while no record follows it. false when it stays (another record follows
  // it, a write refused): the caller marks it deleted, which puts its keys back.
  bool takeBackAppended(std::uint32_t recno, const std::string& image);
  // Save unit: after a failed save was taken back, the open indexes are written anew from the
  // table inside their files: a write that failed halfway through an index leaves it out of step
  // with the table whatever the keys of the records say. Nothing when another workstation keeps
  // the table from being held still (its next open finds what is left).
  void rebuildOrdersInPlace() noexcept;
  // Recovery: the index file at path (not opened in this area; its header must be readable) is
  // built anew over every record: as a new file when no other open holds it, else inside the file
  // (inPlace). The caller holds the table still (its file lock).
  void rebuildIndex(const std::string& path, bool inPlace);
  // The index file at path written anew from every record. In shared use the table's append lock
  // (or the file lock) is held from the first record read until the new file has its name, and the
  // old file alone: no other program appends a record or changes a key unseen meanwhile.
  void buildFromTable(const std::string& path, const NtxInfo& info, const Expr& key, const KeyPlan* plan,
                      const char* op);
  // A damaged index met in use is dealt with (see setDamagedIndexNotice) and the step run once more.
  template <class F>
  auto soundOrders(F f) -> decltype(f());
  // The order of this area whose index file an error names as damaged (0-based), -1 for none.
  int damagedOrder(const Error& e) const;
  // The damaged order an error names made sound again; false when the error names none.
  bool replaceDamaged(const Error& e);
  // The order for the damaged index at path: built anew from the table when this open is alone on
  // it, else a private copy with the table's writes refused; nullopt when its key is not known.
  std::optional<Order> recoverOrder(const std::string& path, const Error& damage, std::optional<NtxInfo> known);
  // A private copy made again when another open changed the table since it was made.
  void freshenCopies();
  // The header of an index of keyText (its key compiled as key): size and kind from the blank record.
  NtxInfo keyInfo(const Expr& key, const Text& keyText, const std::string& tag, bool unique, const std::string& path,
                  const char* op);
  Order privateOrder(const std::string& path, const NtxInfo& info);
  // Back on a record (or at the end) without notifications, nothing held in the buffer.
  void reposition(std::uint32_t recno, bool atEnd);
  std::vector<std::string> indexPaths() const;
  void requireUsed(const char* op) const;
  void notify(int code);
  void flush();
  // The new record appended whole with its notes and keys.
  void writeNew();
  // The record in rec_, about to be appended, refused when its key in the unique order is taken.
  void refuseTakenKey();
  // The table's gathered writes written; after a failure the buffer shows the file's record.
  void writeGathered();
  void releaseLocks(std::optional<std::uint32_t> recno);
  void load(std::uint32_t recno);
  void loadEof();
  bool visible();
  bool visibleAt(std::uint32_t recno);
  std::string keyOf(int orderIdx);
  // The key of the record in rec_ appended to out (the bytes shortcut where it applies).
  void appendKey(const Order& o, std::string& out);
  std::shared_ptr<const KeyPlan> planFor(const Text& keyText, int keySize) const;
  void collectKeys(const Expr& key, const KeyPlan* plan, const NtxInfo& info, std::string& keys,
                   std::vector<std::uint32_t>& recnos);
  // Rewrites the table keeping what keep accepts, and every open index with it: all new files
  // are complete before the first replaces its old one, the table first.
  void rewrite(const std::function<bool(const std::string&)>& keep);
  // A walk that steps more often than the index can have entries goes round (damaged keys).
  void countStep(long& steps);
  std::string seekKey(const Order& o, const Value& v) const;
  NtxEntry currentEntry();
  void beginChange();
  // Positioning without notifications.
  void top();
  void bottom();
  bool forward();   // to the next visible record; false (at EOF) when none
  bool backward();  // to the previous visible record; false when none
  void topWalk();
  void bottomWalk();
  bool forwardWalk();
  bool backwardWalk();
  bool seekWalk(const Value& key, bool isSoft, bool last);
  void updateKeys(size_t i, const std::function<void()>& update);
  Value evalInArea(const Expr& e);

  int number_;
  std::string alias_, engine_;
  std::unique_ptr<Table> table_;
  std::vector<Order> orders_;
  int focus_ = 0;
  Expr filter_;
  Text filterText_;
  std::uint32_t recno_ = 0;
  bool eof_ = true, bof_ = true, found_ = false;
  std::uint32_t unreadable_ = 0;
  std::uint32_t passedOver_ = 0;
  std::string rec_;
  bool dirty_ = false;
  bool new_ = false;  // beginNew: rec_ is in no file yet
  int uniqueOrder_ = 0;
  std::vector<std::string> oldKeys_;
  std::map<int, Text> pendingMemo_;
  std::optional<NtxEntry> cursor_;  // entry of the controlling order we stand on
  long forwardSteps_ = 0, backwardSteps_ = 0;  // index steps since the last absolute move
  std::set<std::uint32_t> locks_;
  bool fileLocked_ = false;
  std::vector<ObjectPtr> clients_;
  int suspended_ = 0;
  std::optional<std::uint32_t> quietOrderMove_;
  // The first record of the order just given, remembering where the area stood (from).
  void orderTop(std::uint32_t from);
  std::uint32_t shownRecord() const { return new_ || eof_ ? 0 : recno_; }
};

// The work areas of the calling thread.
class WorkAreas {
 public:
  static constexpr int kMaxArea = 65535;
  WorkArea& area(int n);          // creates the slot; throws for a number out of range
  WorkArea* find(int n);          // nullptr when the slot was never used
  WorkArea& current() { return area(selected_); }
  int selected() const { return selected_; }
  void select(int n);
  int lowestFree() const;
  // The numbers of the areas in use, ascending.
  std::vector<int> usedNumbers() const;
  // The area of an alias (case-insensitive), 0 when none.
  int byAlias(std::string_view alias) const;
  void closeAll();
  bool netErr = false;

 private:
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  int selected_ = 1;
};
WorkAreas& areas();

// The record each window shows, taken before a program text runs for it: every area with a
// client (a window following its record) that the text leaves on no record (past the end, an
// empty order) is put back on the record it stood on, or on a new blank record where it stood on
// one the text's move dropped unwritten. The window would show the empty record, and what the
// user typed next would be lost. An area an order the text gave moved to its first record unseen
// (a new index, the first one added) goes back where it stood, and the window hears of it: it
// would show one record while the typing went into another. A move the text makes itself stays.
class ShownRecords {
 public:
  ShownRecords();
  ~ShownRecords() { back(); }
  ShownRecords(const ShownRecords&) = delete;
  ShownRecords& operator=(const ShownRecords&) = delete;
  // Puts the areas back now (once); never throws.
  void back() noexcept;

 private:
  struct Shown {
    int area;
    const Table* table;
    std::uint32_t recno;
    bool isNew;
  };
  std::vector<Shown> shown_;
};

// Selects an area for the lifetime of the guard.
class AreaGuard {
 public:
  explicit AreaGuard(int n) : old_(areas().selected()) { areas().select(n); }
  ~AreaGuard() { areas().select(old_); }
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

 private:
  int old_;
};

// A record lock (every lock without a record number) held for the writes of one scope. The normal
// way out is unlock(), which writes and releases and may throw; a scope left by an exception
// releases without writing again (releaseUnwritten), so the destructor neither writes nor throws.
class ScopedLock {
 public:
  ScopedLock(WorkArea& wa, std::optional<std::uint32_t> recno, bool armed = true)
      : wa_(wa), recno_(recno), armed_(armed) {}
  ~ScopedLock() {
    if (armed_) wa_.releaseUnwritten(recno_);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  void unlock() {
    if (!armed_) return;
    armed_ = false;
    wa_.unlock(recno_);
  }
  void keep() { armed_ = false; }  // the lock stays with the area
  bool armed() const { return armed_; }

 private:
  WorkArea& wa_;
  std::optional<std::uint32_t> recno_;
  bool armed_;
};

// Key text of a value as an index stores it (texts as they are, numbers in the sortable text
// form of width and decimals, dates YYYYMMDD, logicals T/F), padded or cut to size.
std::string keyText(const Value& v, int size, int dec);

}  // namespace rt::db
