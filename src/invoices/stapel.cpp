// The batch window's methods of RechFF: lines of one order or of one article collected into the
// batch table, its rows integrated into the orders, and cash advances booked into the cash book.
#include "invoices/stapel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "cases/articles.h"
#include "cases/caseguard.h"
#include "cases/orderkey.h"
#include "cases/scratch.h"
#include "cases/suspension.h"
#include "cashbook/kasse.h"
#include "controls/recordlock.h"
#include "dialogs/worktable.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"
#include "startup/schema.h"
#include "startup/texthelpers.h"

namespace sv::invoices {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;
using sv::cases::NotifySuspension;

namespace {

const char* const kTitle = "A C H T U N G !";
// Lines of an order: zeile has two digits.
constexpr int kMaxLines = 99;

Text textOf(const Value& v) { return v.isText() ? rt::allTrim(v.text()) : Text(); }

double numberOf(WorkArea& wa, const char* field) {
  const int p = wa.fieldPos(field);
  return p ? wa.fieldGet(p).num() : 0;
}

void put(WorkArea& wa, const char* field, const Value& v) {
  if (const int p = wa.fieldPos(field)) wa.fieldPut(p, v);
}

Text dataDir() {
  const Value v = rt::lang::variableOrNil("cDatver");
  return v.isText() ? rt::trim(v.text()) : Text();
}

rt::Date dateOr(const Value& v) { return v.isDate() && !v.date().empty() ? v.date() : rt::today(); }

// "   123, 45" for the message: the order numbers without padding.
Text orderList(const std::set<double>& orders) {
  Text out;
  for (double nr : orders) {
    if (!out.empty()) out = out + Text(", ");
    out = out + rt::allTrim(rt::str(nr, 6, 0));
  }
  return out;
}

// The invoice markers of the orders a run writes into, held while it writes: the invoice entry of
// another workstation cannot start on them, and one that is running keeps its order to itself.
class OrderMarkers {
 public:
  explicit OrderMarkers(const rt::db::Layout& layout) : layout_(layout) {}
  ~OrderMarkers() {
    for (auto& [nr, areaNo] : held_) {
      if (!areaNo) continue;
      sv::dialogs::closeQuietly(areaNo);
      try {
        rt::db::eraseFile(path(nr));
      } catch (...) {
        // A marker nobody holds goes at the next claim.
      }
    }
  }
  OrderMarkers(const OrderMarkers&) = delete;
  OrderMarkers& operator=(const OrderMarkers&) = delete;

  // The batch table is its own order's marker.
  void own(double nr) { held_[nr] = 0; }
  bool claim(double nr) {
    if (held_.count(nr)) return true;
    if (refused_.count(nr)) return false;
    rt::db::AreaGuard free(0);
    const int areaNo = rt::db::areas().selected();
    const std::string file = (dataDir() + workTableName(Value(nr))).toUtf8();
    bool ok = rt::db::createAndUseExclusive(file, layout_);
    // A marker nobody holds was left by a program that ended abnormally.
    if (!ok && rt::db::eraseFile(path(nr))) ok = rt::db::createAndUseExclusive(file, layout_);
    if (!ok) {
      refused_.insert(nr);
      return false;
    }
    held_[nr] = areaNo;
    return true;
  }
  bool held(double nr) const { return held_.count(nr) != 0; }

 private:
  static std::string path(double nr) {
    const Text file = dataDir() + workTableName(Value(nr)) + Text(".dbf");
    return rt::sys::resolvePath(file, rt::sys::Base::Start, "FErase").string();
  }
  const rt::db::Layout& layout_;
  std::map<double, int> held_;
  std::set<double> refused_;
};

// The cash book opened for appending as the cash book window opens it, in area 9 when that is
// free, closed again at the end. A missing table is created with the structure every installation
// has. Held alone by another workstation for longer than it is waited for: not opened.
class CashBookAppend {
 public:
  CashBookAppend() : before_(rt::db::areas().selected()) {
    const sv::startup::TableDef* def = sv::startup::findTable("kbbuch");
    WorkArea* nine = rt::db::areas().find(9);
    area_ = nine && nine->used() ? rt::db::areas().lowestFree() : 9;
    rt::db::areas().select(area_);
    const std::string table = rt::db::tablePath((dataDir() + Text("kbbuch")).toUtf8());
    if (!std::filesystem::exists(table)) rt::db::createTable(table, sv::startup::layoutOf(*def));
    opened_ = sv::cashbook::openCashBook(true);
    rt::db::areas().select(before_);
  }
  ~CashBookAppend() {
    sv::dialogs::closeQuietly(area_);
    rt::db::areas().select(before_);
  }
  CashBookAppend(const CashBookAppend&) = delete;
  CashBookAppend& operator=(const CashBookAppend&) = delete;
  int area() const { return area_; }
  bool opened() const { return opened_; }

  // Whether the expense field holds the amount (N 9,2 keeps at most 999999.99).
  bool fits(std::int64_t cents) {
    WorkArea& wa = areaOf(area_);
    const int f = namedField(wa, "a_g");
    if (!f) return false;
    const rt::db::FieldDesc& d = wa.field(f);
    const int whole = d.len - (d.dec ? d.dec + 1 : 0);
    const long double limit = std::pow(10.0L, whole - (cents < 0 ? 1 : 0));
    return std::abs(static_cast<long double>(cents) / 100.0L) < limit;
  }
  void book(rt::Date when, std::int64_t cents, double order, const Text& name) {
    rt::db::AreaGuard guard(area_);
    WorkArea& wa = areaOf(area_);
    sv::startup::Satzappend();
    put(wa, "datum", Value(when));
    if (const int f = namedField(wa, "a_g")) wa.fieldPut(f, Value(fromCents(cents)));
    put(wa, "auftrnr", Value(sv::startup::StrX(Value(order), 6, 0)));
    put(wa, "txnr", Value("10"));
    // The booking text is cut to its field: the name may be longer than what is left of it.
    if (const int t = wa.fieldPos("tx"))
      wa.fieldPut(t, Value(rt::left(Text("Barvorlage ") + name, wa.field(t).len)));
    wa.commit();
    wa.unlock(wa.recNo());
  }

 private:
  int before_;
  int area_ = 9;
  bool opened_ = false;
};

void sayCashBookHeld(const Value& oDlg1) {
  sv::startup::ModalFen(Value(sv::cashbook::cashBookHeldText() + Text(" ; nichts gebucht.")), Value(kTitle), oDlg1);
}

}  // namespace

// ---------------------------------------------------------------- collecting

void RechFF::collectLine(const Value& a3, bool byOrder, bool twoLines) {
  WorkArea& lines = areaOf(kLineArea);
  WorkArea& batch = areaOf(area());
  const int n = lines.fieldCount();
  std::vector<Value> row(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) row[static_cast<std::size_t>(i - 1)] = lines.fieldGet(i);
  const std::uint32_t rec = lines.recNo();
  if (a3.isArray()) a3.arr().push_back(Value(static_cast<double>(rec)));
  collected_[rec] = numberOf(lines, "auftrnr");

  // The batch table is held exclusively: an append cannot meet another workstation's lock.
  batch.append();
  const int copied = std::min(n, batch.fieldCount() - 2);
  for (int i = 1; i <= copied; ++i) batch.fieldPut(i, row[static_cast<std::size_t>(i - 1)]);
  put(batch, "kass_betr", Value(fromCents(lineAmount(batch))));
  put(batch, "orig_satz", Value(static_cast<double>(rec)));
  const int second = batch.fieldPos("bezeich2");
  if (twoLines && second && !rt::empty(batch.fieldGet(second))) {
    const Value text = row[static_cast<std::size_t>(second - 1)];
    batch.fieldPut(second, Value(rt::space(batch.field(second).len)));
    batch.append();
    batch.fieldPut(1, row[0]);
    if (const int first = firstTextField(batch)) batch.fieldPut(first, text);
    for (const char* f : {"rn", "kennz"})
      if (const int p = lines.fieldPos(f)) put(batch, f, row[static_cast<std::size_t>(p - 1)]);
    if (byOrder) put(batch, "zeile", Value(lineNumber(batch.recNo())));
  }
  // The batch table is this workstation's own: written to disk once, after the fill.
}

void RechFF::afterFill() {
  WorkArea& batch = areaOf(area());
  batch.commit();
  batch.goTop();
  SummenStart();
  refreshLines();
}

void RechFF::afterBooking(const Value& oDlg1) {
  sv::startup::AfterSave(oDlg1, "Die Buchung ist gespeichert.", "konnte der Stapel nicht neu angezeigt werden",
                         [&] { afterFill(); });
}

RechFF& RechFF::AUFTRzuSTAP(const Value& a3) {
  const int caller = rt::db::areas().selected();
  rt::db::AreaGuard back(caller);
  WorkArea& batch = areaOf(area());
  WorkArea& lines = areaOf(kLineArea);
  const Text selection = textOf(cArt);
  const double start = selection.empty() ? 0 : rt::val(selection).num();
  const double end = start != 0 ? start + 1000 : 999999;
  const double order = rt::val(textOf(cAuf)).num();
  cAuf = Value(sv::startup::StrX(Value(order), 6, 0));
  const bool cash = selection.view().starts_with("k"), grouped = selection.view().starts_with("g");
  const bool twoLines = isTwoLineMode();

  NotifySuspension quietCaller(caller);
  NotifySuspension quietBatch(batch.number());
  batch.zap();
  {
    NotifySuspension quietLines(kLineArea);
    rt::db::AreaGuard onLines(kLineArea);
    const int nr = lines.fieldPos("auftrnr");
    for (int part = 0; part < partLimit() && sv::cases::seekOrder(lines, Value(order)); ++part)
      for (; !lines.eof() && lines.fieldGet(nr).num() == order; lines.skip(1)) {
        if (invoicePart(fieldText(lines, "rn")) != part) continue;
        const Text neu = fieldText(lines, "neu");
        bool match;
        if (cash) match = neu == Text("ka");
        else if (grouped) match = neu.view().starts_with("g");
        else {
          const double article = rt::val(fieldText(lines, "zugr_z_st")).num();
          match = article >= start && article < end;
        }
        if (match) collectLine(a3, true, twoLines);
      }
  }
  rt::db::areas().select(batch.number());
  if (grouped) {
    // A private file: another workstation's batch must not sort into the same one.
    const std::string gsort = (sv::cases::scratchDirectory() + Text("gsort")).toUtf8();
    rt::db::sortTo(batch, gsort, {"neu"});
    batch.zap();
    rt::db::appendFrom(batch, gsort);
  }
  while (batch.lastRec() < static_cast<std::uint32_t>(kMinRows)) sv::startup::Satzappend();
  batch.commit();
  batch.unlock();
  afterFill();
  return *this;
}

RechFF& RechFF::ARTzuSTAP(const Value& a3) {
  const int caller = rt::db::areas().selected();
  rt::db::AreaGuard back(caller);
  WorkArea& batch = areaOf(area());
  WorkArea& lines = areaOf(kLineArea);
  WorkArea& cases = areaOf(kCaseArea);
  const Text article = rt::trim(cArt.isText() ? cArt.text() : Text());
  const Text typed = textOf(cAuf);
  if (!typed.empty()) cAuf = Value(sv::startup::StrX(rt::val(typed), 6, 0));
  const bool twoLines = isTwoLineMode();

  NotifySuspension quietCaller(caller);
  NotifySuspension quietBatch(batch.number());
  batch.zap();

  std::unordered_set<double> orders;
  if (!typed.empty()) {
    orders.insert(rt::val(typed).num());
  } else if (cases.used()) {
    // The cases of the last 60 days stand at the end of the case table.
    const rt::Date until = dateOr(rt::lang::variableOrNil("dDatum"));
    NotifySuspension quietCases(kCaseArea);
    const std::uint32_t here = cases.recNo();
    const int focus = cases.ordNumber();
    const int died = cases.fieldPos("gestorben"), nr = cases.fieldPos("auftrnr");
    cases.ordSetFocus(0);
    for (cases.goBottom(); died && !cases.eof() && !cases.bof(); cases.skip(-1)) {
      const rt::Date d = cases.fieldGet(died).date();
      if (d.empty() || until.jd - d.jd > 60) break;
      orders.insert(cases.fieldGet(nr).num());
    }
    cases.ordSetFocus(focus);
    cases.goTo(here);
  }

  {
    NotifySuspension quietLines(kLineArea);
    rt::db::AreaGuard onLines(kLineArea);
    const int nr = lines.fieldPos("auftrnr"), key = lines.fieldPos("zugr_z_st");
    const std::string_view want = article.view();
    const auto matches = [&] {
      if (!key) return want.empty();
      const Value v = lines.fieldGet(key);
      return v.isText() && v.text().view().starts_with(want);
    };
    if (!typed.empty()) {
      // One order: its lines from the last backwards, as the walk over all lines gives them.
      const double order = *orders.begin();
      std::vector<std::uint32_t> recs;
      for (bool f = sv::cases::seekOrder(lines, Value(order)); f && !lines.eof() && lines.fieldGet(nr).num() == order;
           lines.skip(1))
        if (matches()) recs.push_back(lines.recNo());
      for (auto it = recs.rbegin(); it != recs.rend(); ++it) {
        lines.goTo(*it);
        collectLine(a3, false, twoLines);
      }
    } else if (!orders.empty()) {
      for (lines.goBottom(); !lines.eof() && !lines.bof(); lines.skip(-1))
        if (orders.count(lines.fieldGet(nr).num()) && matches()) collectLine(a3, false, twoLines);
    }
  }
  rt::db::areas().select(batch.number());
  afterFill();
  return *this;
}

bool RechFF::isTwoLineMode() const {
  const Value v = rt::lang::variableOrNil("nBezZeil");
  return v.isNumber() && v.num() == 2;
}

// ---------------------------------------------------------------- integrating

namespace {

// The order's invoice amount of part p, its invoice sum and its balance move by delta.
void moveOrderSums(double order, int part, std::int64_t delta, const Value& oDlg1) {
  if (delta == 0) return;
  WorkArea& cases = areaOf(kCaseArea);
  rt::db::AreaGuard onCases(kCaseArea);
  if (!sv::cases::seekOrder(cases, Value(order))) return;
  const std::uint32_t rec = cases.recNo();
  const bool heldBefore = cases.isLocked(rec);
  sv::startup::Satzsp(oDlg1);
  static const char* parts[] = {"r_b_0", "r_b_1", "r_b_2", "r_b_3"};
  std::vector<const char*> fields = {"r_s", "t_l"};
  if (part >= 0 && part <= 3) fields.push_back(parts[part]);
  for (const char* var : fields)
    if (const int f = namedField(cases, var))
      cases.fieldPut(f, Value(fromCents(toCents(cases.fieldGet(f).num()) + delta)));
  cases.commit();
  if (!heldBefore) cases.unlock(rec);
}

// The lines of each order a run writes into, in key order (kennz + zeile): what the file held at
// the start with the run's changes made. A run is planned before it writes, so that its writes go
// in one save unit (docs/db.md): there a line written under a new key is not found through the
// index before the unit has written it.
struct PlannedLine {
  std::uint32_t rec = 0;  // 0: a line the run appends
  int zeile = 0;
  Text rn;
};
class OrderPlan {
 public:
  explicit OrderPlan(WorkArea& lines) : lines_(lines) {
    const int k = lines.fieldPos("kennz");
    kennzLen_ = k ? lines.table().layout().at(static_cast<std::size_t>(k - 1)).len : 1;
  }
  std::map<std::string, PlannedLine>& of(double order) {
    auto it = orders_.find(order);
    if (it != orders_.end()) return it->second;
    auto& m = orders_[order];
    const int nr = lines_.fieldPos("auftrnr");
    for (bool f = sv::cases::seekOrder(lines_, Value(order)); f && !lines_.eof() && lines_.fieldGet(nr).num() == order;
         lines_.skip(1)) {
      const int zeile = static_cast<int>(rt::val(fieldText(lines_, "zeile")).num());
      m[key(fieldText(lines_, "kennz"), zeile)] = {lines_.recNo(), zeile, fieldText(lines_, "rn")};
    }
    return m;
  }
  void remove(double order, std::uint32_t rec) {
    std::erase_if(of(order), [&](const auto& e) { return e.second.rec == rec; });
  }
  void add(double order, const Text& kennz, const PlannedLine& line) { of(order)[key(kennz, line.zeile)] = line; }
  std::string key(const Text& kennz, int zeile) const {
    return rt::padR(Value(rt::rTrim(kennz)), kennzLen_).toUtf8() + lineNumber(zeile).toUtf8();
  }

 private:
  WorkArea& lines_;
  long kennzLen_ = 1;
  std::map<double, std::map<std::string, PlannedLine>> orders_;
};

// One batch row as it will be written.
struct Step {
  std::uint32_t row = 0;     // the batch row
  std::vector<Value> values;
  std::int64_t amount = 0;
  std::uint32_t orig = 0;    // the line it stands for; 0: a new line
  double from = 0, nr = 0;   // the line's order before and after
  Text rn, zeile;
  std::uint32_t written = 0; // the line's record (for a new one, the number the unit gave it)
};

}  // namespace

void RechFF::settleMarks(WorkArea& batch) {
  const int origField = batch.fieldPos("orig_satz");
  NotifySuspension quiet(batch.number());
  for (auto it = unsettledMarks_.begin(); it != unsettledMarks_.end(); it = unsettledMarks_.erase(it)) {
    batch.goTo(it->first);
    batch.fieldPut(origField, Value(static_cast<double>(it->second)));
    batch.commit();
  }
}

Value RechFF::STAPzuAUFTR(const Value& oDlg1) {
  // The integration writes the lines, the orders' sums and the stock.
  for (const int a : {area(), kCaseArea, kArticleArea})
    if (sv::controls::tellReadOnly(a, true)) return Value();
  const Value cLon = rt::lang::variableOrNil("cLon");
  if (cLon.isText() && rt::trim(cLon.text()) == Text("N") &&
      sv::startup::ModalFen(Value(Text::fromUtf8("K E I N Benutzer darf jetzt ; während der Eingliederung ; Rechnungen  "
                                                 "bearbeiten! ;  Weiter? ;(abbrechen mit <ESC>)")),
                            Value(kTitle), oDlg1) == Text("ESC"))
    return Value();

  std::set<double> skipped, full, gone;
  sv::startup::RunSave(oDlg1, [&] {
    skipped.clear();
    full.clear();
    gone.clear();
    rt::db::AreaGuard back(rt::db::areas().selected());
    WorkArea& batch = areaOf(area());
    WorkArea& lines = areaOf(kLineArea);
    WorkArea& cases = areaOf(kCaseArea);
    NotifySuspension quietCases(kCaseArea);
    const std::uint32_t caseRec = cases.recNo();
    NotifySuspension quietBatch(batch.number());
    NotifySuspension quietLines(kLineArea);
    const int nrField = batch.fieldPos("auftrnr"), origField = batch.fieldPos("orig_satz");
    const int lineCount = lines.fieldCount();
    settleMarks(batch);

    // Every order the rows write into is held first; one that another workstation edits is left
    // out whole.
    OrderMarkers markers(lines.table().layout());
    const Text alias = rt::upper(Text::fromUtf8(batch.alias()));
    if (alias.view().starts_with("R_")) markers.own(rt::val(rt::subStr(alias, 3)).num());
    for (batch.goTop(); !batch.eof(); batch.skip(1)) {
      const double nr = batch.fieldGet(nrField).num();
      if (nr == 0) continue;
      markers.claim(nr);
      const auto source = collected_.find(static_cast<std::uint32_t>(batch.fieldGet(origField).num()));
      if (source != collected_.end()) markers.claim(source->second);
    }

    rt::db::areas().select(kLineArea);
    // First the plan (nothing written), then its writes as one unit.
    OrderPlan plan(lines);
    const int kennzField = batch.fieldPos("kennz");
    std::vector<Step> steps;
    for (batch.goTop(); !batch.eof(); batch.skip(1)) {
      Step st;
      st.nr = batch.fieldGet(nrField).num();
      if (st.nr == 0) continue;
      st.row = batch.recNo();
      st.values.resize(static_cast<std::size_t>(batch.fieldCount()));
      for (int i = 1; i <= batch.fieldCount(); ++i) st.values[static_cast<std::size_t>(i - 1)] = batch.fieldGet(i);
      st.amount = lineAmount(batch);
      st.orig = static_cast<std::uint32_t>(batch.fieldGet(origField).num());
      if (!markers.held(st.nr)) {
        skipped.insert(st.nr);
        continue;
      }
      // Held, the order's case can no longer go; one deleted before takes no lines.
      if (gone.count(st.nr) || !sv::cases::orderAlive(st.nr)) {
        gone.insert(st.nr);
        continue;
      }
      // A source line deleted or given to another order since it was collected is not ours.
      st.from = st.nr;
      if (st.orig) {
        const auto source = collected_.find(st.orig);
        lines.goTo(st.orig);
        if (source == collected_.end() || lines.eof() || lines.deleted() ||
            numberOf(lines, "auftrnr") != source->second) {
          skipped.insert(st.nr);
          continue;
        }
        st.from = source->second;
        if (!markers.held(st.from)) {
          skipped.insert(st.from);
          continue;
        }
      }
      const bool moved = st.orig && st.from != st.nr;
      const Text kennz = kennzField ? batch.fieldGet(kennzField).text() : Text();
      if (st.orig) {
        st.rn = fieldText(lines, "rn");
        st.zeile = fieldText(lines, "zeile");
      }
      if (!st.orig || moved) {
        const auto& tail = plan.of(st.nr);
        const int count = static_cast<int>(tail.size());
        const int last = count ? tail.rbegin()->second.zeile : 0;
        if (count >= kMaxLines || last >= kMaxLines) {
          full.insert(st.nr);
          continue;
        }
        if (!st.orig) {
          const Text own = fieldText(batch, "rn");
          st.rn = count ? tail.rbegin()->second.rn : (own.empty() ? Text(" ") : own);
        }
        // A line keeps its part; its number changes only when it comes into another order.
        st.zeile = lineNumber(count ? last + 1 : 1);
      }
      if (st.orig) plan.remove(st.from, st.orig);
      plan.add(st.nr, kennz, {st.orig, static_cast<int>(rt::val(st.zeile).num()), st.rn});
      steps.push_back(std::move(st));
    }

    // The lines, their articles' stock and the orders' sums are one unit: after a kill or a full
    // disk either all of the run is written or none of it (docs/db.md).
    // The batch rows' marks too: a second press reads them to find what is integrated already.
    // The articles' turnover as the run will move it, checked before anything is written.
    sv::cases::TurnoverCheck turnover(sv::cases::Turnover::Primary);
    for (const Step& st : steps) {
      if (st.orig) {
        lines.goTo(st.orig);
        turnover.move(lines, sv::cases::LineMove::Back);
      }
      batch.goTo(st.row);
      turnover.move(batch, sv::cases::LineMove::Out);
    }
    if (!turnover.confirm(oDlg1, "mit diesen Zeilen", "die Zeilen werden nicht eingegliedert")) return false;
    const sv::cases::RestartTurnovers restarting(turnover.restart());
    rt::db::SaveUnit unit("stapel");
    for (int a : {kLineArea, kCaseArea, kArticleArea, batch.number()}) unit.cover(a);
    for (Step& st : steps) {
      if (st.orig) {
        lines.goTo(st.orig);
        const std::int64_t before = lineAmount(lines);
        const int part = invoicePart(st.rn);
        ArtikelMehr(oDlg1, kLineArea, 1);
        if (st.from != st.nr) {
          moveOrderSums(st.from, part, -before, oDlg1);
          moveOrderSums(st.nr, part, st.amount, oDlg1);
        } else {
          moveOrderSums(st.nr, part, st.amount - before, oDlg1);
        }
        lines.goTo(st.orig);
        sv::startup::Satzsp(oDlg1);
      } else {
        sv::startup::Satzappend();
      }
      for (int i = 1; i <= lineCount && i <= static_cast<int>(st.values.size()); ++i)
        lines.fieldPut(i, st.values[static_cast<std::size_t>(i - 1)]);
      put(lines, "zeile", Value(st.zeile));
      put(lines, "rn", Value(st.rn));
      lines.commit();
      st.written = lines.recNo();
      lines.unlock(st.written);
      if (!st.orig) moveOrderSums(st.nr, invoicePart(st.rn), st.amount, oDlg1);
      lines.goTo(st.written);
      ArtikelWeniger(oDlg1, kLineArea, 1);
      if (!st.orig) {
        // The row now stands for its line: integrating again changes nothing.
        batch.goTo(st.row);
        batch.fieldPut(origField, Value(static_cast<double>(st.written)));
        batch.commit();
      }
    }
    unit.commit();
    for (Step& st : steps)
      collected_[st.orig ? st.orig : unit.appendedAs(lines.table().path(), st.written)] = st.nr;
    sv::startup::AfterSave(oDlg1, "Die Zeilen sind eingegliedert.", "konnte der Stapel nicht nachgeführt werden", [&] {
      // Another workstation appended lines meanwhile: the line has another number than the unit
      // gave it. Should this write fail, the next press puts it right before it reads the marks.
      for (Step& st : steps)
        if (const auto as = unit.appendedAs(lines.table().path(), st.written); !st.orig && as != st.written)
          unsettledMarks_[st.row] = as;
      settleMarks(batch);
      batch.goTop();
      cases.goTo(caseRec);
      refreshLines();
    });
    return true;
  });
  for (double nr : gone) sv::cases::reportDeletedOrder(nr, oDlg1);
  if (!skipped.empty())
    sv::startup::ModalFen(Value(Text("Nicht eingegliedert: ; ") + orderList(skipped) +
                                Text::fromUtf8(" ; (Rechnung in Bearbeitung oder Zeile geändert)")),
                          Value(kTitle), oDlg1);
  if (!full.empty())
    sv::startup::ModalFen(Value(Text::fromUtf8("Höchstens 99 Rechnungszeilen je Auftrag! ; Nicht eingegliedert: ; ") +
                                orderList(full)),
                          Value(kTitle), oDlg1);
  return self();
}

// ---------------------------------------------------------------- booking

void RechFF::markBooked(WorkArea& batch, const Value& oDlg1) {
  put(batch, "gebucht", Value("x"));
  batch.commit();
  const auto orig = static_cast<std::uint32_t>(numberOf(batch, "orig_satz"));
  const auto source = collected_.find(orig);
  if (!orig || source == collected_.end()) return;
  WorkArea& lines = areaOf(kLineArea);
  rt::db::AreaGuard onLines(kLineArea);
  lines.goTo(orig);
  if (lines.eof() || lines.deleted() || numberOf(lines, "auftrnr") != source->second) return;
  sv::startup::Satzsp(oDlg1);
  put(lines, "gebucht", Value("x"));
  lines.commit();
  lines.unlock(orig);
}

namespace {

Text caseName(double order) {
  WorkArea& cases = areaOf(kCaseArea);
  if (!cases.used() || !sv::cases::seekOrder(cases, Value(order))) return Text();
  return rt::trim(fieldText(cases, "name"));
}

Text tooWideText(std::int64_t cents) {
  return Text::fromUtf8("Betrag zu groß für das Kassenbuch: ; ") + rt::allTrim(rt::str(fromCents(cents), 12, 2)) +
         Text(" ; nicht gebucht.");
}

}  // namespace

RechFF& RechFF::STAPzuKASSE(const Value& oDlg1, const Value& dDatum) {
  if (sv::controls::tellReadOnly(area(), true)) return *this;
  std::vector<std::int64_t> refused;
  std::set<double> gone;
  bool held = false;
  sv::startup::RunSave(oDlg1, [&] {
    refused.clear();
    gone.clear();
    rt::db::AreaGuard back(rt::db::areas().selected());
    WorkArea& batch = areaOf(area());
    WorkArea& cases = areaOf(kCaseArea);
    CashBookAppend book;
    held = !book.opened();
    if (held) return false;
    // The bookings and the marks on their rows and lines are one unit: after a kill either all
    // are booked and marked or none, so a second run books nothing twice.
    rt::db::SaveUnit unit("kasse");
    for (int a : {book.area(), kLineArea, batch.number()}) unit.cover(a);
    NotifySuspension quietCases(kCaseArea);
    const std::uint32_t caseRec = cases.recNo();
    NotifySuspension quietBatch(batch.number());
    rt::db::areas().select(batch.number());
    const int cash = batch.fieldPos("kass_betr");
    for (batch.goTop(); !batch.eof(); batch.skip(1)) {
      const double nr = numberOf(batch, "auftrnr");
      const std::int64_t amount = cash ? toCents(batch.fieldGet(cash).num()) : 0;
      if (nr == 0 || amount == 0 || !rt::trim(fieldText(batch, "gebucht")).empty()) continue;
      // No booking under a deleted order.
      if (gone.count(nr) || !sv::cases::orderAlive(nr)) {
        gone.insert(nr);
        continue;
      }
      if (!book.fits(amount)) {
        refused.push_back(amount);
        continue;
      }
      book.book(dateOr(dDatum), amount, nr, caseName(nr));
      markBooked(batch, oDlg1);
    }
    unit.commit();
    cases.goTo(caseRec);
    afterBooking(oDlg1);
    return true;
  });
  if (held) sayCashBookHeld(oDlg1);
  for (double nr : gone) sv::cases::reportDeletedOrder(nr, oDlg1);
  for (std::int64_t amount : refused) sv::startup::ModalFen(Value(tooWideText(amount)), Value(kTitle), oDlg1);
  return *this;
}

Value RechFF::STAPsummezuKASSE(const Value& oDlg1, const Value& dDatum) {
  const Value sszk = rt::lang::variableOrNil("sszk");
  if (!sszk.isNil() && !rt::empty(sszk)) return Value(1);
  const Value nothing(rt::str(0.0, 9, 2));
  if (sv::controls::tellReadOnly(area(), true)) return nothing;

  rt::db::AreaGuard back(rt::db::areas().selected());
  WorkArea& batch = areaOf(area());
  WorkArea& cases = areaOf(kCaseArea);
  std::int64_t sum = 0;
  std::set<double> orders;
  std::vector<std::uint32_t> rows;
  {
    NotifySuspension quietBatch(batch.number());
    const std::uint32_t here = batch.recNo();
    const int cash = batch.fieldPos("kass_betr");
    for (batch.goTop(); !batch.eof(); batch.skip(1)) {
      const double nr = numberOf(batch, "auftrnr");
      const std::int64_t amount = cash ? toCents(batch.fieldGet(cash).num()) : 0;
      if (nr == 0 || amount == 0 || !rt::trim(fieldText(batch, "gebucht")).empty()) continue;
      sum += amount;
      orders.insert(nr);
      rows.push_back(batch.recNo());
    }
    batch.goTo(here);
  }
  const char* refusal = nullptr;
  if (orders.size() > 1) refusal = "Der Stapel enthält mehrere Aufträge: ; Summe nicht gebucht.";
  else if (sum == 0) refusal = "Keine offenen Barvorlagen: ; nichts gebucht.";
  if (refusal) {
    sv::startup::ModalFen(Value(Text::fromUtf8(refusal)), Value(kTitle), oDlg1);
    return nothing;
  }
  if (!sv::cases::orderAlive(*orders.begin(), oDlg1)) return nothing;
  bool tooWide = false, held = false;
  const bool booked = sv::startup::RunSave(oDlg1, [&] {
    CashBookAppend book;
    held = !book.opened();
    if (held) return false;
    if (!book.fits(sum)) {
      tooWide = true;
      return false;
    }
    // The booking and the marks on its rows and lines are one unit (a rerun books nothing twice).
    rt::db::SaveUnit unit("kasse");
    for (int a : {book.area(), kLineArea, batch.number()}) unit.cover(a);
    {
      NotifySuspension quietCases(kCaseArea);
      const std::uint32_t caseRec = cases.recNo();
      const double order = *orders.begin();
      book.book(dateOr(dDatum), sum, order, caseName(order));
      cases.goTo(caseRec);
    }
    NotifySuspension quietBatch(batch.number());
    rt::db::areas().select(batch.number());
    for (std::uint32_t r : rows) {
      batch.goTo(r);
      markBooked(batch, oDlg1);
    }
    unit.commit();
    afterBooking(oDlg1);
    return true;
  });
  if (held) sayCashBookHeld(oDlg1);
  if (tooWide) sv::startup::ModalFen(Value(tooWideText(sum)), Value(kTitle), oDlg1);
  if (!booked) return nothing;
  return Value(rt::str(fromCents(sum), 9, 2));
}

// ---------------------------------------------------------------- by name

void addBatchMethods(rt::ClassInfo& c) {
  using F = RechFF;
  c.method<F>("AUFTRzuSTAP", [](F& f, rt::Args& a) { return f.AUFTRzuSTAP(a[0]).self(); });
  c.method<F>("ARTzuSTAP", [](F& f, rt::Args& a) { return f.ARTzuSTAP(a[0]).self(); });
  c.method<F>("STAPzuAUFTR", [](F& f, rt::Args& a) { return f.STAPzuAUFTR(a[0]); });
  c.method<F>("STAPzuKASSE", [](F& f, rt::Args& a) { return f.STAPzuKASSE(a[0], a[1]).self(); });
  c.method<F>("STAPsummezuKASSE", [](F& f, rt::Args& a) { return f.STAPsummezuKASSE(a[0], a[1]); });
}

}  // namespace sv::invoices
