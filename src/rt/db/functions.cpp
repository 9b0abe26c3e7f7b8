// The database layer seen from program texts: the field hook of the language (bare names find
// fields of the context area, alias->field reads and writes) and the runtime's database
// functions under their runtime names.
#include <cerrno>
#include <cmath>
#include <mutex>

#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/db/paths.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {

// Keeps no state of its own: each call looks the area up again, so a table closed between two
// calls is simply not found. One object of this class serves the whole process; installLanguage
// makes it.
class Fields final : public rt::lang::FieldAccess {
 public:
  int selectedArea() override { return areas().selected(); }
  void selectArea(int area) override { areas().select(area); }
  // A number is cut to its whole part and must lie in 1 to kMaxArea, so 3.9 answers 3 and 0.5
  // answers 0. Text is looked up as an alias. Here 0 means no such area, while used() below reads
  // 0 as the selected area.
  int areaOf(const Value& v) override {
    if (v.isNumber()) {
      int n = static_cast<int>(v.num());
      return n >= 1 && n <= WorkAreas::kMaxArea ? n : 0;
    }
    if (v.isText()) return areas().byAlias(v.text().bytes());
    return 0;
  }
  // Area 0 stands for the selected one. Null covers both an area that does not exist and one
  // without a table, so the methods below need a single test.
  WorkArea* used(int area) {
    WorkArea* w = areas().find(area ? area : areas().selected());
    return w && w->used() ? w : nullptr;
  }
  bool hasField(int area, std::string_view name) override {
    WorkArea* w = used(area);
    return w && w->fieldPos(name) > 0;
  }
  // On false, out is left untouched. A miss is not an error here, unlike in putField.
  bool getField(int area, std::string_view name, Value& out) override {
    WorkArea* w = used(area);
    if (!w) return false;
    int n = w->fieldPos(name);
    if (!n) return false;
    out = w->fieldGet(n);
    return true;
  }
  void putField(int area, std::string_view name, const Value& v) override {
    WorkArea* w = used(area);
    // An area without a table gives position 0 as well, so w is followed below only when it is not
    // null.
    int n = w ? w->fieldPos(name) : 0;
    if (!n) throw Error(ErrorCode::NoVariable, "Field does not exist", std::string(name), {v});
    w->fieldPut(n, v);
  }
  char fieldType(int area, std::string_view name) override {
    WorkArea* w = used(area);
    int n = w ? w->fieldPos(name) : 0;
    // A zero character means no such field; it is not a type letter.
    return n ? w->field(n).type : 0;
  }
};

// ---- argument helpers
std::string text(const Args& a, size_t i) { return a[i].isText() ? a[i].text().bytes() : std::string(); }
// File names come as code page 850 texts; paths are UTF-8 on the host.
std::string fileArg(const Args& a, size_t i, const char* op) {
  if (!a[i].isText() || a[i].text().empty()) throw Error(ErrorCode::Argument, "file name expected", op, a.values());
  return a[i].text().toUtf8();
}
// Cuts fractions toward zero. The default stands in for a value of any other type, not only for a
// missing one.
long num(const Args& a, size_t i, long dflt) { return a[i].isNumber() ? static_cast<long>(a[i].num()) : dflt; }
// Makes a callable condition from a block or from source text. The lambda holds its own copy of
// the block pointer or compiled code, so it stays usable after the arguments are gone. Anything
// else gives an empty Expr, which callers test as "no condition given".
Expr blockExpr(const Value& v) {
  if (v.isBlock()) {
    BlockPtr b = v.block();
    return [b] { return b->operator()(); };
  }
  if (v.isText() && !v.text().empty()) {
    // Compiled once here, so that a condition run for many records is not compiled again for each;
    // a mistake in the text also shows before any record is visited.
    auto code = rt::lang::compile(v.text());
    return [code] { return rt::lang::run(code); };
  }
  return {};
}
WorkArea& cur() { return areas().current(); }
// For functions that make no sense without a table: they stop with an error naming op. Functions
// that have an answer for an empty area call cur() and test used() themselves.
WorkArea& usedArea(const char* op) {
  WorkArea& w = cur();
  if (!w.used()) throw Error(ErrorCode::Workarea, "Work area not in use", op);
  return w;
}
// A value that is not an array gives an empty list, just as an empty array does, so the two look
// alike to the functions that receive it.
std::vector<std::string> nameList(const Value& v) {
  std::vector<std::string> out;
  if (v.isArray())
    for (auto& e : v.arr()) out.push_back(e.text().bytes());
  return out;
}
// Reads five neighbouring arguments starting at first: for, while, next, record, rest. DbEval
// starts at 1, DbCopyTo at 2 and DbSort at 3, so the order of these five must stay the same for
// all of them.
CopyScope scopeOf(const Args& a, size_t first) {
  CopyScope s;
  s.forCond = blockExpr(a[first]);
  s.whileCond = blockExpr(a[first + 1]);
  // -1 marks a count that was not given, so that an explicit 0 can be told from it.
  s.next = num(a, first + 2, -1);
  if (a[first + 3].isNumber()) s.record = static_cast<std::uint32_t>(a[first + 3].num());
  s.rest = a[first + 4].logical();
  return s;
}

using Fn = Value (*)(Args&);
struct Entry {
  const char* name;
  Fn fn;
};

Value dbUseArea(Args& a) {
  // Three states: true, false, or unset when the argument is not logical, which leaves the choice
  // to useArea.
  std::optional<bool> shared;
  if (a[4].isLogical()) shared = a[4].logical();
  useArea(a[0].logical(), text(a, 1), fileArg(a, 2, "DbUseArea"), text(a, 3), shared, a[5].logical());
  return {};
}
Value dbCloseArea(Args&) {
  cur().close();
  return {};
}
Value dbCloseAll(Args&) {
  // The selected number is put back after closing, so the program stays in the same area even if
  // closing moves the selection.
  int sel = areas().selected();
  areas().closeAll();
  areas().select(sel);
  return {};
}
// An unknown alias throws and leaves the selection alone. An argument that is neither number nor
// text changes nothing, so the call then only answers the selected area.
Value dbSelectArea(Args& a) {
  if (a[0].isNumber()) areas().select(static_cast<int>(a[0].num()));
  else if (a[0].isText()) {
    int n = areas().byAlias(a[0].text().bytes());
    if (!n) throw Error(ErrorCode::Alias, "Alias does not exist", "DbSelectArea", {a[0]});
    areas().select(n);
  }
  return Value(areas().selected());
}
// Only asks, never selects: an alias is turned into its number, and an unknown one answers 0
// instead of throwing as DbSelectArea does.
Value selectFn(Args& a) {
  if (a[0].isText()) return Value(areas().byAlias(a[0].text().bytes()));
  return Value(areas().selected());
}
// Goes through find instead of cur() because the area asked about may have no object. A number is
// handed on as it is: 0 is not turned into the selected area here.
Value aliasFn(Args& a) {
  WorkArea* w = areas().find(a[0].isNumber() ? static_cast<int>(a[0].num()) : areas().selected());
  return Value::bytes(w && w->used() ? w->alias() : std::string());
}
Value usedFn(Args&) { return Value(cur().used()); }
Value dbSeek(Args& a) {
  // Left unset unless a logical is passed, so that seek can tell "not said" from an explicit
  // false.
  std::optional<bool> soft;
  if (a[1].isLogical()) soft = a[1].logical();
  return Value(usedArea("DbSeek").seek(a[0], soft, a[2].logical()));
}
Value dbSkip(Args& a) {
  // No count means one record forward; an explicit 0 is passed on as 0.
  usedArea("DbSkip").skip(num(a, 0, 1));
  return {};
}
Value dbSkipper(Args& a) { return Value(usedArea("DbSkipper").skipper(num(a, 0, 1))); }
Value dbGoTop(Args&) {
  usedArea("DbGoTop").goTop();
  return {};
}
Value dbGoBottom(Args&) {
  usedArea("DbGoBottom").goBottom();
  return {};
}
Value dbGoto(Args& a) {
  // Negative numbers are raised to 0 before the cast, since -1 would otherwise become record
  // 4294967295. An argument that is no number also gives 0.
  usedArea("DbGoto").goTo(static_cast<std::uint32_t>(std::max(0L, num(a, 0, 0))));
  return {};
}
// This and the next five functions answer for an area without a table instead of throwing: the
// numbers are 0, Found and Deleted are false.
Value recNo(Args&) { return Value(cur().used() ? cur().recNo() : 0u); }
Value lastRec(Args&) { return Value(cur().used() ? cur().lastRec() : 0u); }
// Both Eof and Bof are true without a table, so a loop that runs until Eof ends at once.
Value eofFn(Args&) { return Value(!cur().used() || cur().eof()); }
Value bofFn(Args&) { return Value(!cur().used() || cur().bof()); }
Value foundFn(Args&) { return Value(cur().used() && cur().found()); }
Value deletedFn(Args&) { return Value(cur().used() && cur().deleted()); }
// Accepts a position or a name. The range is not tested here, so callers check 1 to fieldCount
// before use. As usedArea has thrown for an empty area by then, callers may go on with cur().
int fieldNumber(const Args& a, size_t i, const char* op) {
  WorkArea& w = usedArea(op);
  int n = a[i].isNumber() ? static_cast<int>(a[i].num()) : w.fieldPos(a[i].text().bytes());
  return n;
}
Value fieldGet(Args& a) {
  int n = fieldNumber(a, 0, "FieldGet");
  if (n < 1 || n > cur().fieldCount()) return {};
  return cur().fieldGet(n);
}
// A position out of range writes nothing and answers an empty value. Otherwise the answer is the
// value passed in, not the field read back, so any change made while storing does not show in it.
Value fieldPut(Args& a) {
  int n = fieldNumber(a, 0, "FieldPut");
  if (n < 1 || n > cur().fieldCount()) return {};
  cur().fieldPut(n, a[1]);
  return a[1];
}
Value fieldPos(Args& a) { return Value(cur().used() ? cur().fieldPos(a[0].text().bytes()) : 0); }
Value fieldName(Args& a) { return Value::bytes(cur().fieldName(static_cast<int>(num(a, 0, 0)))); }
Value fCount(Args&) { return Value(cur().fieldCount()); }
Value fieldType(Args& a) {
  int n = static_cast<int>(num(a, 0, 0));
  // The type letter as a text of one character, or an empty text for a position out of range;
  // FieldLen and FieldDec answer 0 in that case.
  return Value::bytes(n >= 1 && n <= cur().fieldCount() ? std::string(1, cur().field(n).type) : std::string());
}
Value fieldLen(Args& a) {
  int n = static_cast<int>(num(a, 0, 0));
  return Value(n >= 1 && n <= cur().fieldCount() ? cur().field(n).len : 0);
}
Value fieldDec(Args& a) {
  int n = static_cast<int>(num(a, 0, 0));
  return Value(n >= 1 && n <= cur().fieldCount() ? cur().field(n).dec : 0);
}
Value dbAppend(Args&) {
  usedArea("DbAppend").append();
  return {};
}
Value dbDelete(Args&) {
  usedArea("DbDelete").deleteRecord();
  return {};
}
Value dbRecall(Args&) {
  usedArea("DbRecall").recall();
  return {};
}
Value dbCommit(Args&) {
  usedArea("DbCommit").commit();
  return {};
}
Value dbCommitAll(Args&) {
  for (int n = 1; n <= WorkAreas::kMaxArea; ++n) {
    WorkArea* w = areas().find(n);
    if (w && w->used()) w->commit();
    // Up to 1024 gaps between areas are stepped over; beyond that the first number without an area
    // ends the walk, which spares looking up every number to kMaxArea.
    if (!w && n > 1024) break;
  }
  return {};
}
Value dbPack(Args&) {
  usedArea("DbPack").pack();
  return {};
}
Value dbZap(Args&) {
  usedArea("DbZap").zap();
  return {};
}
Value dbCreate(Args& a) {
  createTable(fileArg(a, 0, "DbCreate"), layoutFromArray(a[1]), text(a, 2), "DbCreate");
  return {};
}
Value dbStruct(Args&) { return layoutToArray(usedArea("DbStruct").table().layout()); }
// Shared by DbCreateIndex, which passes an empty tag, and OrdCreate. The key text is required even
// when a block does the evaluating, because both are handed to the work area.
void createIndex(const std::string& file, const std::string& tag, const Value& key, const Value& block, bool unique,
                 const char* op) {
  WorkArea& w = usedArea(op);
  if (!key.isText()) throw Error(ErrorCode::Argument, "key expression expected", op, {key});
  Expr e;
  // Only a real block is taken. Calling blockExpr on any value would also compile a text standing
  // in this place; without a block e stays empty.
  if (block.isBlock()) e = blockExpr(block);
  w.createIndex(indexPath(file, w.engine(), op), tag, key.text(), e, unique, op);
}
Value dbCreateIndex(Args& a) {
  createIndex(fileArg(a, 0, "DbCreateIndex"), {}, a[1], a[2], a[3].logical(), "DbCreateIndex");
  return {};
}
Value ordCreate(Args& a) {
  createIndex(fileArg(a, 0, "OrdCreate"), text(a, 1), a[2], a[3], a[4].logical(), "OrdCreate");
  return {};
}
Value ordListAdd(Args& a) {
  WorkArea& w = usedArea("OrdListAdd");
  w.ordListAdd(indexPath(fileArg(a, 0, "OrdListAdd"), w.engine()));
  return {};
}
Value ordListClear(Args&) {
  usedArea("OrdListClear").ordListClear();
  return {};
}
Value ordSetFocus(Args& a) {
  WorkArea& w = usedArea("OrdSetFocus");
  // The name is read before the change, because the answer is the order that was in force until
  // now. Without a number or text the call only asks.
  std::string old = w.orderName(w.ordNumber());
  if (a[0].isNumber()) w.ordSetFocus(static_cast<int>(a[0].num()));
  else if (a[0].isText()) w.ordSetFocus(std::string_view(a[0].text().bytes()));
  return Value::bytes(old);
}
Value ordNumber(Args&) { return Value(cur().used() ? cur().ordNumber() : 0); }
Value dbSetFilter(Args& a) {
  WorkArea& w = usedArea("DbSetFilter");
  // A block in the first argument wins, and the text in the second is then only kept beside it.
  // Without a block that text is compiled and becomes the condition. When neither is usable, the
  // filter is cleared.
  Expr e = blockExpr(a[0].isBlock() ? a[0] : a[1]);
  if (!e) w.clearFilter();
  else w.setFilter(e, a[1].isText() ? a[1].text() : Text());
  return {};
}
Value dbClearFilter(Args&) {
  if (cur().used()) cur().clearFilter();
  return {};
}
Value dbFilter(Args&) { return Value(cur().used() ? cur().filterText() : Text()); }
Value rLock(Args&) { return Value(usedArea("RLock").rlock()); }
// With a number one given record is locked; any other argument makes this the same call as RLock.
Value dbRLock(Args& a) {
  WorkArea& w = usedArea("DbRLock");
  if (a[0].isNumber()) return Value(w.rlock(static_cast<std::uint32_t>(a[0].num()), true));
  return Value(w.rlock());
}
Value dbRLockList(Args&) {
  Array out;
  if (cur().used())
    for (auto r : cur().lockList()) out.push_back(Value(r));
  return Value::array(std::move(out));
}
Value dbRUnlock(Args& a) {
  if (!cur().used()) return {};
  // A number releases that record only; without one the call without arguments is used, as in
  // DbUnlock.
  if (a[0].isNumber()) cur().unlock(static_cast<std::uint32_t>(a[0].num()));
  else cur().unlock();
  return {};
}
Value dbUnlock(Args&) {
  if (cur().used()) cur().unlock();
  return {};
}
Value dbUnlockAll(Args&) {
  for (int n = 1; n <= 1024; ++n)
    if (WorkArea* w = areas().find(n); w && w->used()) w->unlock();
  return {};
}
Value fLock(Args&) { return Value(usedArea("FLock").flock()); }
Value netErr(Args& a) {
  // The answer is the flag as it was before the call, so NetErr(.F.) reads and clears it in one
  // step. The flag belongs to areas(), not to a single work area.
  bool old = areas().netErr;
  if (a[0].isLogical()) areas().netErr = a[0].logical();
  return Value(old);
}
Value dbEval(Args& a) {
  WorkArea& w = usedArea("DbEval");
  BlockPtr b = a[0].block();
  if (!b) throw Error(ErrorCode::Argument, "block expected", "DbEval", a.values());
  CopyScope s = scopeOf(a, 1);
  // A given record overrides the rest of the scope: the block runs once at most, and the for,
  // while, next and rest values are not looked at.
  if (s.record) {
    w.goTo(*s.record);
    // A record number that leads to the end of the file runs nothing.
    if (!w.eof()) b->operator()();
    return {};
  }
  // The wrapper drops the block's result, so what the block answers cannot stop the walk; only the
  // scope does.
  w.eval([b] { b->operator()(); }, s.forCond, s.whileCond, s.next, s.rest);
  return {};
}
Value locateFn(Args& a) {
  Expr cond = blockExpr(a[0]);
  // Tested before the area is looked at, so a missing condition is reported even when no table is
  // open.
  if (!cond) throw Error(ErrorCode::Argument, "condition expected", "Locate", a.values());
  return Value(usedArea("Locate").locate(cond, blockExpr(a[1]), a[2].logical()));
}
Value dbPosition(Args&) { return Value(usedArea("DbPosition").position()); }
Value dbGoPosition(Args& a) {
  usedArea("DbGoPosition").goPosition(a[0].num());
  return {};
}
Value fErase(Args& a) {
  // The path is resolved once, so the check and the erasing below work on the same file. The check
  // has to come first.
  std::string path = rt::sys::resolvePath(a[0].text(), rt::sys::Base::Start, "FErase").string();
  // Erased, a program's name would be free for a write the guard on writes no longer sees.
  rt::sys::refuseProgramFile(path, "FErase");
  if (eraseFile(path)) return Value(0);
  return Value(-1);
}
// The answer tells whether an object was passed. Without one nothing is registered and no table
// needs to be open.
Value dbRegisterClient(Args& a) {
  if (a[0].isObject()) usedArea("DbRegisterClient").registerClient(a[0].object());
  return Value(a[0].isObject());
}
Value dbDeRegisterClient(Args& a) {
  // Uses cur() without asking for a table, so a client can still be taken off after its table was
  // closed.
  if (a[0].isObject()) cur().deregisterClient(a[0].object());
  return Value(a[0].isObject());
}
Value dbSuspend(Args&) {
  cur().suspendNotifications();
  // The count is read after the change, here and in DbResumeNotifications, so the program sees how
  // many suspensions now stand.
  return Value(cur().suspendCount());
}
Value dbResume(Args&) {
  cur().resumeNotifications();
  return Value(cur().suspendCount());
}
Value dbReset(Args&) {
  cur().resetNotifications();
  return Value(0);
}
Value dbeList(Args&) {
  Array out;
  for (auto& n : engineNames()) out.push_back(Value::array({Value::bytes(n), Value(true)}));
  return Value::array(std::move(out));
}
Value dbeBuild(Args& a) { return Value(buildEngine(text(a, 0), text(a, 1), text(a, 2))); }
Value dbeSetDefault(Args& a) {
  // Taken before the change, so the answer is the former default and can be used to restore it.
  // Without a text nothing is set.
  std::string old = defaultEngine();
  if (a[0].isText()) setDefaultEngine(text(a, 0));
  return Value::bytes(old);
}
// DbeInfo(nComponent, nDefine [, xNew]) for the current default engine: component 1 data, 2
// order; define 1 the file extension.
Value dbeInfo(Args& a) {
  // A missing nDefine counts as 0 and so answers an empty value, as does any number but 1.
  if (num(a, 1, 0) != 1) return {};
  // A missing component counts as 1, data; every other number is taken as order. Without xNew an
  // empty text is handed on.
  return Value::bytes(setEngineExtension(defaultEngine(), num(a, 0, 1) == 1, text(a, 2)));
}
Value dbCopyTo(Args& a) {
  // Argument 1 names the fields, 2 to 6 are the scope and 7 is one more text, so a longer scope
  // would collide with it.
  return Value(copyTo(usedArea("DbCopyTo"), fileArg(a, 0, "DbCopyTo"), nameList(a[1]), scopeOf(a, 2), text(a, 7)));
}
Value dbAppendFrom(Args& a) {
  return Value(appendFrom(usedArea("DbAppendFrom"), fileArg(a, 0, "DbAppendFrom"), nameList(a[1]), text(a, 7)));
}
Value dbCopyStruct(Args& a) {
  copyStructure(usedArea("DbCopyStruct"), fileArg(a, 0, "DbCopyStruct"), nameList(a[1]));
  return {};
}
Value dbCopyExtStruct(Args& a) {
  copyStructureExtended(usedArea("DbCopyExtStruct"), fileArg(a, 0, "DbCopyExtStruct"));
  return {};
}
Value dbCreateFrom(Args& a) {
  // Both names must be non-empty texts. No work area is asked for, so this works with no table
  // open.
  createFrom(fileArg(a, 0, "DbCreateFrom"), fileArg(a, 1, "DbCreateFrom"), text(a, 2));
  return {};
}
Value dbSort(Args& a) {
  return Value(sortTo(usedArea("DbSort"), fileArg(a, 0, "DbSort"), nameList(a[1]), nameList(a[2]), scopeOf(a, 3)));
}
Value recordGather(Args& a) {
  if (!a[0].isArray()) throw Error(ErrorCode::Argument, "array expected", "RecordGather", {a[0]});
  gatherRecord(usedArea("RecordGather"), a[0].arr());
  return {};
}

// The names as programs call them. A function above can be reached only through its row here, and
// one function may have two names, as RecCount and LastRec do.
const Entry kEntries[] = {
    {"DbUseArea", dbUseArea}, {"DbCloseArea", dbCloseArea}, {"DbCloseAll", dbCloseAll},
    {"DbSelectArea", dbSelectArea}, {"Select", selectFn}, {"Alias", aliasFn}, {"Used", usedFn},
    {"DbSeek", dbSeek}, {"DbSkip", dbSkip}, {"DbSkipper", dbSkipper}, {"DbGoTop", dbGoTop},
    {"DbGoBottom", dbGoBottom}, {"DbGoto", dbGoto}, {"RecNo", recNo}, {"LastRec", lastRec},
    {"RecCount", lastRec}, {"Eof", eofFn}, {"Bof", bofFn}, {"Found", foundFn}, {"Deleted", deletedFn},
    {"FieldGet", fieldGet}, {"FieldPut", fieldPut}, {"FieldPos", fieldPos}, {"FieldName", fieldName},
    {"FCount", fCount}, {"FieldType", fieldType}, {"FieldLen", fieldLen}, {"FieldDec", fieldDec},
    {"DbAppend", dbAppend}, {"DbDelete", dbDelete}, {"DbRecall", dbRecall}, {"DbCommit", dbCommit},
    {"DbCommitAll", dbCommitAll}, {"DbPack", dbPack}, {"DbZap", dbZap}, {"DbCreate", dbCreate},
    {"DbStruct", dbStruct}, {"DbCreateIndex", dbCreateIndex}, {"OrdCreate", ordCreate},
    {"OrdListAdd", ordListAdd}, {"OrdListClear", ordListClear}, {"OrdSetFocus", ordSetFocus},
    {"OrdNumber", ordNumber}, {"DbSetFilter", dbSetFilter}, {"DbClearFilter", dbClearFilter},
    {"DbFilter", dbFilter}, {"RLock", rLock}, {"DbRLock", dbRLock}, {"DbRLockList", dbRLockList},
    {"DbRUnlock", dbRUnlock}, {"DbUnlock", dbUnlock}, {"DbUnlockAll", dbUnlockAll}, {"FLock", fLock},
    {"NetErr", netErr}, {"DbEval", dbEval}, {"Locate", locateFn}, {"DbPosition", dbPosition},
    {"DbGoPosition", dbGoPosition}, {"FErase", fErase}, {"DbRegisterClient", dbRegisterClient},
    {"DbDeRegisterClient", dbDeRegisterClient}, {"DbSuspendNotifications", dbSuspend},
    {"DbResumeNotifications", dbResume}, {"DbResetNotifications", dbReset}, {"DbeList", dbeList},
    {"DbeBuild", dbeBuild}, {"DbeSetDefault", dbeSetDefault}, {"DbeInfo", dbeInfo},
    {"DbCopyTo", dbCopyTo}, {"DbAppendFrom", dbAppendFrom}, {"DbCopyStruct", dbCopyStruct},
    {"DbCopyExtStruct", dbCopyExtStruct}, {"DbCreateFrom", dbCreateFrom}, {"DbSort", dbSort}, {"RecordGather", recordGather},
};

}  // namespace

// May be called repeatedly and from several threads: the first call does the work, others wait for
// it and then do nothing.
void installLanguage() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Static because its address is handed to the language layer and must stay valid after this
    // lambda returns.
    static Fields fields;
    rt::lang::setFieldAccess(&fields);
    setExprCompiler([](const Text& source, int area) -> Expr {
      // The key is compiled once and then run for each evaluation. The area is fixed at this point
      // and passed along with every run, so the key does not depend on which area is selected at
      // that time.
      auto code = rt::lang::compileKey(source);
      return [code, area] { return rt::lang::run(code, area); };
    }, true);
    for (const Entry& e : kEntries) rt::lang::registerFunction(e.name, e.fn);
  });
}

}  // namespace rt::db
