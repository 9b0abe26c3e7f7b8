// The batch window's methods of RechFF: lines of one order or of one article collected into the
// batch table, its rows integrated into the orders, and cash advances booked into the cash book.
#include "invoices/stapel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "cases/orderkey.h"
#include "cases/scratch.h"
#include "cases/suspension.h"
#include "cashbook/kasse.h"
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
      try {
        areaOf(areaNo).close();
        rt::db::eraseFile(path(nr));
      } catch (...) {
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
// has.
class CashBookAppend {
 public:
  CashBookAppend() : before_(rt::db::areas().selected()) {
    const sv::startup::TableDef* def = sv::startup::findTable("kbbuch");
    WorkArea* nine = rt::db::areas().find(9);
    area_ = nine && nine->used() ? rt::db::areas().lowestFree() : 9;
    rt::db::areas().select(area_);
    const std::string table = rt::db::tablePath((dataDir() + Text("kbbuch")).toUtf8());
    if (!std::filesystem::exists(table)) rt::db::createTable(table, sv::startup::layoutOf(*def));
    sv::cashbook::openCashBook(true);
    rt::db::areas().select(before_);
  }
  ~CashBookAppend() {
    try {
      areaOf(area_).close();
      rt::db::areas().select(before_);
    } catch (...) {
    }
  }
  CashBookAppend(const CashBookAppend&) = delete;
  CashBookAppend& operator=(const CashBookAppend&) = delete;
  int area() const { return area_; }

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
};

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

// The order's lines: how many, and the zeile and rn of the last in key order.
struct OrderTail {
  int count = 0;
  int zeile = 0;
  Text rn;
};
OrderTail tailOf(WorkArea& lines, double order) {
  OrderTail t;
  const int nr = lines.fieldPos("auftrnr");
  for (bool f = sv::cases::seekOrder(lines, Value(order)); f && !lines.eof() && lines.fieldGet(nr).num() == order;
       lines.skip(1)) {
    ++t.count;
    t.zeile = static_cast<int>(rt::val(fieldText(lines, "zeile")).num());
    t.rn = fieldText(lines, "rn");
  }
  return t;
}

}  // namespace

Value RechFF::STAPzuAUFTR(const Value& oDlg1) {
  const Value cLon = rt::lang::variableOrNil("cLon");
  if (cLon.isText() && rt::trim(cLon.text()) == Text("N") &&
      sv::startup::ModalFen(Value(Text::fromUtf8("K E I N Benutzer darf jetzt ; während der Eingliederung ; Rechnungen  "
                                                 "bearbeiten! ;  Weiter? ;(abbrechen mit <ESC>)")),
                            Value(kTitle), oDlg1) == Text("ESC"))
    return Value();

  std::set<double> skipped, full;
  {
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
    for (batch.goTop(); !batch.eof(); batch.skip(1)) {
      const double nr = batch.fieldGet(nrField).num();
      if (nr == 0) continue;
      std::vector<Value> row(static_cast<std::size_t>(batch.fieldCount()));
      for (int i = 1; i <= batch.fieldCount(); ++i) row[static_cast<std::size_t>(i - 1)] = batch.fieldGet(i);
      const std::int64_t amount = lineAmount(batch);
      const auto orig = static_cast<std::uint32_t>(batch.fieldGet(origField).num());
      if (!markers.held(nr)) {
        skipped.insert(nr);
        continue;
      }
      // A source line deleted or given to another order since it was collected is not ours.
      double from = nr;
      if (orig) {
        const auto source = collected_.find(orig);
        lines.goTo(orig);
        if (source == collected_.end() || lines.eof() || lines.deleted() ||
            numberOf(lines, "auftrnr") != source->second) {
          skipped.insert(nr);
          continue;
        }
        from = source->second;
        if (!markers.held(from)) {
          skipped.insert(from);
          continue;
        }
      }
      const bool moved = orig && from != nr;
      OrderTail tail;
      if (!orig || moved) {
        tail = tailOf(lines, nr);
        if (tail.count >= kMaxLines || tail.zeile >= kMaxLines) {
          full.insert(nr);
          continue;
        }
      }

      Text rn, zeile;
      if (orig) {
        lines.goTo(orig);
        rn = fieldText(lines, "rn");
        zeile = fieldText(lines, "zeile");
        const std::int64_t before = lineAmount(lines);
        const int part = invoicePart(rn);
        ArtikelMehr(oDlg1, kLineArea, 1);
        if (moved) {
          moveOrderSums(from, part, -before, oDlg1);
          moveOrderSums(nr, part, amount, oDlg1);
        } else {
          moveOrderSums(nr, part, amount - before, oDlg1);
        }
        lines.goTo(orig);
        sv::startup::Satzsp(oDlg1);
      } else {
        const Text own = fieldText(batch, "rn");
        rn = tail.count ? tail.rn : (own.empty() ? Text(" ") : own);
        sv::startup::Satzappend();
      }
      // A line keeps its part; its number changes only when it comes into another order.
      if (!orig || moved) zeile = lineNumber(tail.count ? tail.zeile + 1 : 1);
      for (int i = 1; i <= lineCount && i <= static_cast<int>(row.size()); ++i)
        lines.fieldPut(i, row[static_cast<std::size_t>(i - 1)]);
      put(lines, "zeile", Value(zeile));
      put(lines, "rn", Value(rn));
      lines.commit();
      const std::uint32_t rec = lines.recNo();
      lines.unlock(rec);
      if (!orig) moveOrderSums(nr, invoicePart(rn), amount, oDlg1);
      lines.goTo(rec);
      ArtikelWeniger(oDlg1, kLineArea, 1);
      collected_[rec] = nr;
      if (!orig) {
        // The row now stands for its line: integrating again changes nothing.
        batch.fieldPut(origField, Value(static_cast<double>(rec)));
        batch.commit();
      }
    }
    batch.goTop();
    cases.goTo(caseRec);
    refreshLines();
  }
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
  std::vector<std::int64_t> refused;
  {
    rt::db::AreaGuard back(rt::db::areas().selected());
    WorkArea& batch = areaOf(area());
    WorkArea& cases = areaOf(kCaseArea);
    CashBookAppend book;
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
      if (!book.fits(amount)) {
        refused.push_back(amount);
        continue;
      }
      book.book(dateOr(dDatum), amount, nr, caseName(nr));
      markBooked(batch, oDlg1);
    }
    unit.commit();
    cases.goTo(caseRec);
    afterFill();
  }
  for (std::int64_t amount : refused) sv::startup::ModalFen(Value(tooWideText(amount)), Value(kTitle), oDlg1);
  return *this;
}

Value RechFF::STAPsummezuKASSE(const Value& oDlg1, const Value& dDatum) {
  const Value sszk = rt::lang::variableOrNil("sszk");
  if (!sszk.isNil() && !rt::empty(sszk)) return Value(1);
  const Value nothing(rt::str(0.0, 9, 2));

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
  {
    CashBookAppend book;
    if (!book.fits(sum)) {
      sv::startup::ModalFen(Value(tooWideText(sum)), Value(kTitle), oDlg1);
      return nothing;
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
    afterFill();
  }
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
