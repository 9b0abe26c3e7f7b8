#include "cases/neuerfall.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cases/articles.h"
#include "cases/bestff.h"
#include "cases/navigation.h"
#include "cases/orderkey.h"
#include "cases/suspension.h"
#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/modaldialog.h"
#include "startup/ombra_mainx.h"
#include "startup/texthelpers.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kCases = 1, kPolicies = 2, kLines = 3, kArticles = 6;
constexpr double kMaxOrder = 999999;

const Text kEnter("Auftrag-Nr. eingeben:");
const Text kTooLong("Zu lang! Neue Auftrag-Nr. :");
const Text kTaken("Schon belegt! Neue Auftrag-Nr. :");
const Text kLocked("Datensatz ist zur Zeit gesperrt");

// The record lock no case can carry (a table never reaches that many records): held by whoever
// seeks a new number and appends its case, so that test and append are one step for every
// workstation. A file lock of another workstation covers it as well.
constexpr std::uint32_t kNumberLock = 999999999;

WorkArea& areaOf(int n) { return rt::db::areas().area(n); }

void putIfField(WorkArea& wa, const char* name, const Value& v) {
  if (const int pos = wa.fieldPos(name)) wa.fieldPut(pos, v);
}

bool editionBeginsWith(const char* name) { return rt::sys::editionName().view().starts_with(name); }

// Steps that come before the number is looked at: the case on screen read afresh, an empty case
// (number 0) deleted.
void refreshAndDropEmptyCase() {
  WorkArea& best = areaOf(kCases);
  best.skip(0);
  const int nr = best.fieldPos("auftrnr");
  if (nr > 0 && !best.eof() && best.fieldGet(nr).num() == 0) {
    rt::db::AreaGuard g(kCases);
    sv::startup::Satzdelete();
    best.commit();
    best.unlock(best.recNo());
  }
}

// What the typed text asks for.
struct Request {
  enum Kind { Refused, New, Copy, Nothing } kind = Nothing;
  Text message;  // for Refused
  double number = 0;
};

// Steps 5 to 7 and the kind of step 9/10: the typed text checked, the marker put in front, the
// new number read from the combined text.
Request readRequest(const Text& entered, const Text& cKopie) {
  Request r;
  const double value = rt::val(entered).num();
  if (rt::allTrim(entered).empty() || value == 0) return {Request::Refused, kEnter, 0};
  if (value > kMaxOrder) return {Request::Refused, kTooLong, 0};
  if (value < 0) return r;
  const Text combined = cKopie + sv::startup::StrX(Value(value), 6, 0);
  const bool copy = rt::upper(rt::left(combined, 1)) == Text("B");
  const Text numberText = copy ? rt::subStr(rt::padR(Value(combined), 8), 3, 6) : rt::padL(Value(combined), 6);
  r.number = rt::val(numberText).num();
  const double whole = rt::val(combined).num();
  if (whole >= 1 && whole <= kMaxOrder) r.kind = Request::New;
  else if (copy) r.kind = Request::Copy;
  // A one-character marker drops the first of six digits; the number left may be 0.
  if (r.kind == Request::Copy && r.number < 1) return {Request::Refused, kEnter, 0};
  return r;
}

// Field numbers that the currency field-name variables name, checked before anything is written.
int namedField(WorkArea& wa, const char* variable, const char* op) {
  const std::string name = rt::allTrim(rt::lang::getVariable(variable).text()).toUtf8();
  const int pos = wa.fieldPos(name);
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "field '" + name + "' named by " + variable + " not in table", op, {},
                    wa.table().path());
  return pos;
}

struct CopyFields {
  int vvOrder, vvPaid, lnOrder, lnPart, lnArticle, lnAmount;
  int rb[4], rs, tl, vm;
  explicit CopyFields(const char* op)
      : vvOrder(namedOrError(areaOf(kPolicies), "auftrnr", op)),
        vvPaid(namedField(areaOf(kPolicies), "b_b_g", op)),
        lnOrder(namedOrError(areaOf(kLines), "auftrnr", op)),
        lnPart(namedOrError(areaOf(kLines), "rn", op)),
        lnArticle(namedOrError(areaOf(kLines), "zugr_z_st", op)),
        lnAmount(namedField(areaOf(kLines), "b_g", op)),
        rb{namedField(areaOf(kCases), "r_b_0", op), namedField(areaOf(kCases), "r_b_1", op),
           namedField(areaOf(kCases), "r_b_2", op), namedField(areaOf(kCases), "r_b_3", op)},
        rs(namedField(areaOf(kCases), "r_s", op)),
        tl(namedField(areaOf(kCases), "t_l", op)),
        vm(namedField(areaOf(kCases), "v_m", op)) {}
  static int namedOrError(WorkArea& wa, const char* name, const char* op) {
    const int pos = wa.fieldPos(name);
    if (pos == 0)
      throw rt::Error(rt::ErrorCode::NoVariable, std::string("field '") + name + "' not in table", op, {},
                      wa.table().path());
    return pos;
  }
};

// The number lock of the case table, held for its scope; taken with short waits for a while.
class NumberLock {
 public:
  explicit NumberLock(WorkArea& best) : best_(best) {
    for (int i = 0; i < 400 && !held_; ++i) {
      held_ = best_.table().lockRecord(kNumberLock);
      if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~NumberLock() { release(); }
  NumberLock(const NumberLock&) = delete;
  NumberLock& operator=(const NumberLock&) = delete;
  bool held() const { return held_; }
  void release() {
    if (held_) best_.table().unlockRecord(kNumberLock);
    held_ = false;
  }

 private:
  WorkArea& best_;
  bool held_ = false;
};

// After the commit: a case with a lower record number under the same number wins; ours is
// deleted and the other one becomes current.
bool lostTheNumber(WorkArea& best, double number, std::uint32_t ours) {
  const int nr = best.fieldPos("auftrnr");
  std::optional<std::uint32_t> lower;
  {
    NotifySuspension quiet(kCases);
    seekOrder(best, Value(number));
    while (!best.eof() && best.fieldGet(nr).num() == number) {
      if (best.recNo() < ours && (!lower || best.recNo() < *lower)) lower = best.recNo();
      best.skip(1);
    }
    best.goTo(ours);
  }
  if (!lower) return false;
  // Ours is not in use yet but already visible: another workstation may hold it for a moment.
  for (int i = 0; i < 400 && !best.rlock(ours, true); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (best.isLocked(ours)) {
    best.deleteRecord();
    best.commit();
    best.unlock(ours);
  }
  best.goTo(*lower);
  return true;
}

// A record's values, field by field.
using Row = std::vector<Value>;

Row rowOf(WorkArea& wa) {
  Row r;
  for (int i = 1; i <= wa.fieldCount(); ++i) r.push_back(wa.fieldGet(i));
  return r;
}

void putRow(WorkArea& wa, const Row& r) {
  for (int i = 1; i <= wa.fieldCount(); ++i) wa.fieldPut(i, r[static_cast<std::size_t>(i - 1)]);
}

// The records of an order in index order, read before the copy writes anything: the copy's own
// appends are not seen through the index until the save is written.
std::vector<Row> rowsOfOrder(WorkArea& wa, int orderField, double number) {
  std::vector<Row> rows;
  seekOrder(wa, Value(number));
  for (; !wa.eof() && wa.fieldGet(orderField).num() == number; wa.skip(1)) rows.push_back(rowOf(wa));
  return rows;
}

struct CopyPlan {
  Row caseValues;
  std::vector<Row> policies, lines;
};

// Copying the case (step 10), written inside the caller's save unit: policies and lines under the
// new number, one unit of each line's article moved out, the new case's sums from the lines. The
// new case is current in area 1.
void copyOrderParts(const CopyPlan& plan, double newNumber, const CopyFields& f, const Value& lockOwner) {
  WorkArea& vv = areaOf(kPolicies);
  WorkArea& auftr = areaOf(kLines);
  double total = 0;
  {
    rt::db::AreaGuard keep(rt::db::areas().selected());  // back on every way out; area 1 at the end
    for (const Row& r : plan.policies) {
      vv.append();
      putRow(vv, r);
      vv.fieldPut(f.vvOrder, Value(newNumber));
      vv.fieldPut(f.vvPaid, Value(0));
    }
    vv.commit();
    vv.unlock();
    for (const Row& r : plan.lines) {
      {
        rt::db::AreaGuard g(kLines);
        sv::startup::Satzappend();
      }
      putRow(auftr, r);
      auftr.fieldPut(f.lnOrder, Value(newNumber));
      auftr.fieldPut(f.lnPart, Value(" "));
      auftr.commit();
      auftr.unlock(auftr.recNo());
      total += auftr.fieldGet(f.lnAmount).num();
      moveArticle(auftr, LineMove::Out, lockOwner);
    }
  }
  rt::db::areas().select(kCases);
  WorkArea& best = areaOf(kCases);
  total = rt::roundDecimal(total, 2);
  best.fieldPut(f.rb[0], Value(total));
  // The edition test of this one detail: the edition's name contained in that text.
  if (rt::at(rt::sys::editionName(), Text("WINDRAX.EXE")) == 0) {
    best.fieldPut(f.rs, Value(total));
    best.fieldPut(f.tl, Value(total));
    best.fieldPut(f.vm, Value(0));
    for (int i = 1; i < 4; ++i) best.fieldPut(f.rb[i], Value(0));
  }
  best.commit();
}

// The entry of the case form bound to the variable; NIL when the form has none.
Value entryText(BestFF& form, const char* variable) {
  const Value entry = sv::dialogs::DialogFF::XbpObjekt(form.SingleZeile, Value(variable));
  if (!entry.isObject()) return {};
  rt::Args none;
  return entry.object()->callMethod("getData", none);
}

// A copy that found its number taken by another writer after all.
struct Taken {};

struct Created {
  Text message;  // kTaken or kLocked when nothing was made
  bool made = false;
  bool copy = false;
  double number = 0;
};

// Steps 8 to 11 for a checked request. The case on screen was refreshed and the empty case dropped.
Created create(const Request& r, double oldNumber, std::uint32_t oldRec, const Value& lockOwner) {
  WorkArea& best = areaOf(kCases);
  Created c;
  c.number = r.number;
  c.copy = r.kind == Request::Copy;
  const char* op = c.copy ? "NeuerFall (Kopie)" : "NeuerFall";
  std::optional<CopyFields> fields;
  if (c.copy) fields.emplace(op);  // names checked before the first write

  best.ordSetFocus(1);
  CopyPlan plan;
  if (c.copy) {
    if (!seekOrder(best, Value(oldNumber))) {
      // No case on screen to copy. A number another case holds shows that case, as for any copy;
      // a case deleted (here or at another workstation) is named, its parts went with it.
      if (seekOrder(best, Value(r.number))) {
        c.message = kTaken;
        return c;
      }
      best.goTo(oldRec);
      if (!best.eof() && best.deleted())
        c.message = Text("Auftrag ") + sv::startup::StrX(Value(oldNumber), 6, 0) + Text::fromUtf8(" gelöscht: nicht kopiert.");
      return c;
    }
    plan.caseValues = rowOf(best);
  }

  // A save a dead workstation left in best is completed before the number lock is taken: its
  // completion needs best whole, which this program's own number lock would refuse.
  try {
    rt::db::meetUnfinishedSaves(best.table().path());
  } catch (const rt::Error&) {
    // Not completed now: the save unit below says what keeps it.
  }
  NumberLock numberLock(best);
  if (!numberLock.held()) {
    best.goTo(oldRec);
    c.message = kLocked;
    return c;
  }
  if (seekOrder(best, Value(r.number))) {
    c.message = kTaken;
    return c;
  }
  if (c.copy) {
    plan.policies = rowsOfOrder(areaOf(kPolicies), fields->vvOrder, oldNumber);
    plan.lines = rowsOfOrder(areaOf(kLines), fields->lnOrder, oldNumber);
  }
  // The new case is one save: its record goes in whole, with its number and defaults, or not at
  // all (a kill or a full disk). A copy writes the case, its policies, its lines, their stock and
  // the sums in the same unit (docs/db.md).
  std::optional<rt::db::SaveUnit> unit(std::in_place, c.copy ? "kopie" : "neu");
  unit->cover(kCases);
  if (c.copy)
    for (int a : {kPolicies, kLines, kArticles}) unit->cover(a);
  // Not written: the unit dropped, the window back on the case the user was on.
  auto leave = [&] {
    unit.reset();
    best.goTo(oldRec);
  };
  std::uint32_t ours = 0;
  try {
    best.append();  // held back: no append lock until the save is written
    ours = best.recNo();
    if (c.copy) putRow(best, plan.caseValues);
    putIfField(best, "auftrnr", Value(r.number));
    if (c.copy) {
      const int rechnr = best.fieldPos("rechnr");
      if (rechnr && best.field(rechnr).type == 'C')
        for (const char* n : {"rechnr", "rechnrn", "rechnrn2", "rechnrn3"}) putIfField(best, n, Value(""));
    } else {
      putIfField(best, "todesurs", Value(Text::fromUtf8("natürlicher Tod")));
      putIfField(best, "staatsan", Value("deutsch"));
      if (editionBeginsWith("FENTIX.EXE"))
        for (const char* n : {"plz_ort", "ansp_ort", "eh_ort", "geb_in", "verst_in"}) putIfField(best, n, Value("Essen"));
      if (rt::lang::variableExists("cStadt")) {
        const Value town = rt::lang::getVariable("cStadt");
        for (const char* n : {"plz_ort", "ansp_ort", "eh_ort", "geb_in"}) putIfField(best, n, town);
      }
    }
    best.commit();
    if (c.copy) {
      copyOrderParts(plan, r.number, *fields, lockOwner);
      // A case stored under the number meanwhile by a writer without the number lock (the copy's
      // own case is not in the index yet): the copy is dropped unwritten.
      if (seekOrder(best, Value(r.number))) {
        c.message = kTaken;
        throw Taken{};
      }
      best.goTo(ours);
    }
    unit->commit();
  } catch (const Taken&) {
    leave();
    return c;
  } catch (...) {
    leave();  // a full disk: the error is the user's notice
    throw;
  }
  ours = unit->appendedAs(best.table().path(), ours);
  // The new case's record is written and its lock goes with the save: the other workstation can
  // type into it at once. The window's own writes lock it again for each write.
  best.unlock();
  best.goTo(ours);
  const bool lost = !c.copy && lostTheNumber(best, r.number, ours);
  numberLock.release();
  if (lost) {
    c.message = kTaken;
    return c;
  }
  c.made = true;
  const Text shown = sv::startup::StrX(Value(r.number), 6, 0);
  c.message = c.copy ? Text("Auf neue Auftrag-Nr.: ") + shown + Text(" kopiert.")
                     : Text("Neue Auftrag-Nr.: ") + shown + Text(" angelegt.");
  return c;
}

// The turnover moves a copy of the order's lines would make (one unit of each line's article out),
// confirmed by the user where one would leave its field; restart gets the articles begun anew.
bool turnoverFits(double order, const Value& owner, std::set<std::string>& restart) {
  WorkArea& auftr = areaOf(kLines);
  const int nr = auftr.fieldPos("auftrnr");
  if (nr == 0) return true;
  TurnoverCheck check(Turnover::Both);
  {
    NotifySuspension quiet(kLines);
    const std::uint32_t here = auftr.recNo();
    seekOrder(auftr, Value(order));
    for (; !auftr.eof() && auftr.fieldGet(nr).num() == order; auftr.skip(1)) check.move(auftr, LineMove::Out);
    auftr.goTo(here);
  }
  if (!check.confirm(owner, "mit dieser Kopie", "der Auftrag wird nicht kopiert")) return false;
  restart = check.restart();
  return true;
}

// create() as a save that gives back and waits while another workstation holds a record it needs
// (a copy's lines and articles); refused there: nothing made, "Datensatz ist zur Zeit gesperrt".
Created createGivingBack(const Request& r, double oldNumber, std::uint32_t oldRec, const Value& lockOwner) {
  Created c;
  // A copy moves its lines' articles out: their turnover, checked before anything is written.
  std::set<std::string> restart;
  if (r.kind == Request::Copy && !turnoverFits(oldNumber, lockOwner, restart)) {
    c.message = Text("Auftrag nicht kopiert.");
    return c;
  }
  const RestartTurnovers restarting(std::move(restart));
  if (!sv::startup::RunSave(lockOwner, [&] {
        restarting.again();
        c = create(r, oldNumber, oldRec, lockOwner);
        return true;
      })) {
    areaOf(kCases).goTo(oldRec);
    c = Created{};
    c.message = kLocked;
  }
  return c;
}

Value privateOr(const char* name) { return rt::lang::variableExists(name) ? rt::lang::getVariable(name) : Value(); }

int sizeOr(const Value& v, int dflt) { return v.isNumber() && v.num() > 0 ? static_cast<int>(v.num()) : dflt; }

std::vector<Text> nameList(const Value& a, const char* what, const char* op) {
  if (!a.isArray()) throw rt::Error(rt::ErrorCode::Argument, std::string(what) + ": array of field names expected", op, {a});
  std::vector<Text> names;
  for (const Value& v : a.arr()) {
    if (!v.isText()) throw rt::Error(rt::ErrorCode::Argument, std::string(what) + ": field name expected", op, {v});
    names.push_back(rt::allTrim(v.text()));
  }
  return names;
}

int checkedField(WorkArea& wa, const Text& name, const char* op) {
  if (!wa.used()) throw rt::Error(rt::ErrorCode::Workarea, "no table in work area " + std::to_string(wa.number()), op);
  const int pos = wa.fieldPos(name.toUtf8());
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "field '" + name.toUtf8() + "' not in table", op, {Value(name)},
                    wa.table().path());
  return pos;
}

// The target record's lock, taken unless the caller holds it already; released on every way out
// (without a second write when the write failed).
rt::db::ScopedLock lockTarget(WorkArea& wa) {
  const std::uint32_t rec = wa.recNo();
  const bool take = !wa.eof() && !wa.isLocked(rec) && wa.rlock(rec, true);
  return rt::db::ScopedLock(wa, rec, take);
}

}  // namespace

Value newCaseFromText(const Text& typed, const Value& cKopie) {
  WorkArea& best = areaOf(kCases);
  refreshAndDropEmptyCase();
  const double oldNumber = best.eof() ? 0 : best.fieldGet(best.fieldPos("auftrnr")).num();
  const std::uint32_t oldRec = best.recNo();
  const Request r = readRequest(typed, cKopie.isText() ? cKopie.text() : Text());
  if (r.kind == Request::Refused) return Value(r.message);
  // Nothing made and nothing to say (a number below 0, a copy with no case shown): the notice asks
  // for a number, as for an empty entry.
  if (r.kind == Request::Nothing) return Value(kEnter);
  Created c;
  try {
    c = createGivingBack(r, oldNumber, oldRec, privateOr("oCB"));
  } catch (rt::Error& e) {
    // Not written (a full disk): the error once, then the case the user was on, and the notice says
    // what was not done.
    if (!rt::lang::handleError(e) && !e.handled) throw;
    rt::db::areas().select(kCases);
    best.skip(0);
    return Value(Text(r.kind == Request::Copy ? "Auftrag nicht kopiert." : "Auftrag nicht angelegt."));
  }
  if (!c.made && c.message.empty()) return Value(kEnter);
  rt::db::areas().current().skip(0);
  return Value(c.message);
}

Value NeuerFall(BestFF& form, const Value& cKopie) {
  const bool copy = cKopie.isText() && !cKopie.text().empty();
  const Value typed = entryText(form, copy ? "cStringK" : "cStringN");
  if (!typed.isText()) {
    refreshAndDropEmptyCase();
    return Value(kEnter);
  }
  return newCaseFromText(typed.text(), cKopie);
}

Value Neu(const Value& oDlg1, const Value& aData1, const Value& nXsize, const Value& nYsize, const Value& cKopie,
          const Value& cKreis) {
  WorkArea& best = areaOf(kCases);
  refreshAndDropEmptyCase();
  const double oldNumber = best.eof() ? 0 : best.fieldGet(best.fieldPos("auftrnr")).num();
  const std::uint32_t oldRec = best.recNo();
  const Text marker = cKopie.isText() ? cKopie.text() : Text();
  Text text = cKreis.isText() && !cKreis.text().empty() ? cKreis.text() : rt::space(6);
  Text title("Neue Auftrag-Nr. unten eingeben :");
  Created made;
  for (;;) {
    const Text entered = sv::startup::Modaldialog(text, title, oDlg1, sizeOr(nXsize, 400), sizeOr(nYsize, 300));
    const Request r = readRequest(entered, marker);
    if (r.kind == Request::Refused && r.message == kTooLong) {
      text = Text();
      title = kTooLong;
      continue;
    }
    if (r.kind != Request::New && r.kind != Request::Copy) break;
    made = createGivingBack(r, oldNumber, oldRec, oDlg1);
    if (!made.made && made.message == kTaken) {
      text = Text();
      title = kTaken;
      continue;
    }
    break;
  }
  if (made.made) best.skip(0);
  resetBestMask();
  if (made.made && !made.copy && aData1.isArray() && !aData1.arr().empty()) aData1.arr()[0] = Value(made.number);
  return aData1;
}

void SwapZero(int nA1, const Value& aFelder) {
  const char* op = "SwapZero";
  WorkArea& wa = areaOf(nA1);
  std::vector<int> fields;
  for (const Text& n : nameList(aFelder, "aFelder", op)) fields.push_back(checkedField(wa, n, op));
  rt::db::ScopedLock lock = lockTarget(wa);
  for (int pos : fields) {
    switch (wa.field(pos).type) {
      case 'C': wa.fieldPut(pos, Value("")); break;
      case 'N': wa.fieldPut(pos, Value(0)); break;
      case 'D': wa.fieldPut(pos, Value(rt::Date{})); break;
      default: break;
    }
  }
  wa.commit();
  lock.unlock();
}

void SwapInachE(const Value& aFelderI, int nAI, int nAE, const Value& aFelderE) {
  const char* op = "SwapInachE";
  WorkArea& from = areaOf(nAI);
  WorkArea& to = areaOf(nAE);
  const std::vector<Text> sources = nameList(aFelderI, "aFelderI", op);
  std::vector<Text> targets = aFelderE.isArray() && !aFelderE.arr().empty() ? nameList(aFelderE, "aFelderE", op) : sources;
  if (targets.size() < sources.size())
    throw rt::Error(rt::ErrorCode::Argument, "aFelderE: one target name for every source name", op, {aFelderE});
  struct Pair {
    int from, to;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const int f = checkedField(from, sources[i], op);
    const int t = checkedField(to, targets[i], op);
    const char type = from.field(f).type;
    if (type != 'C' && type != 'N' && type != 'D') continue;
    if (to.field(t).type != 'C')
      throw rt::Error(rt::ErrorCode::Argument, "field '" + targets[i].toUtf8() + "' is no character field", op,
                      {Value(targets[i])}, to.table().path());
    pairs.push_back({f, t});
  }
  rt::db::ScopedLock lock = lockTarget(to);
  for (const Pair& p : pairs) {
    const Value v = from.fieldGet(p.from);
    Text text;
    if (v.isText()) text = v.text();
    else if (v.isNumber()) text = v.num() != static_cast<double>(static_cast<long long>(v.num())) ? rt::str(v, 10, 2) : rt::str(v);
    else text = rt::dToC(v.date());
    to.fieldPut(p.to, Value(text));
  }
  to.commit();
  lock.unlock();
}

void addNeuerFallMethods(rt::ClassInfo& c) {
  using rt::Args;
  c.method<BestFF>("NeuerFall", [](BestFF& f, Args& a) { return NeuerFall(f, a[0]); });
  c.method<BestFF>("SwapZero", [](BestFF& f, Args& a) {
    SwapZero(static_cast<int>(a[0].num()), a[1]);
    return f.self();
  });
  c.method<BestFF>("SwapInachE", [](BestFF& f, Args& a) {
    SwapInachE(a[0], static_cast<int>(a[1].num()), static_cast<int>(a[2].num()), a[3]);
    return f.self();
  });
}

void registerNeuerFall() {
  rt::lang::registerFunction("Neu", [](rt::Args& a) { return Neu(a[0], a[1], a[2], a[3], a[4], a[5]); });
}

}  // namespace sv::cases
