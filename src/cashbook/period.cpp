// The period of the cash book window: loading the bookings of a period into the work table with
// their carry-over, writing the rows back by position, and the day, week, month and range windows.
#include <cstdio>
#include <utility>

#include "cashbook/kassff.h"
#include "controls/getcol.h"
#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::cashbook {

using rt::Date;
using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

int areaNumber(const Value& v, int fallback) { return v.isNumber() ? static_cast<int>(v.num()) : fallback; }

Date dateOf(const Value& v) { return v.isDate() ? v.date() : Date{}; }
Date plusDays(Date d, int n) { return d.empty() ? d : Date{d.jd + n}; }

// The key of the date index: year in 4, month in 2, day in 2 characters, right-aligned.
Text dateKey(Date d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4d%2d%2d", d.empty() ? 0 : rt::year(d), d.empty() ? 0 : rt::month(d),
                d.empty() ? 0 : rt::day(d));
  return Text(buf);
}

// The field positions of the rows' amounts in one table.
struct AmountPos {
  int income = 0, expense = 0;
  AmountPos(db::WorkArea& wa, const AmountFields& f)
      : income(f.income.empty() ? 0 : wa.fieldPos(f.income.view())),
        expense(f.expense.empty() ? 0 : wa.fieldPos(f.expense.view())) {}
};

double num(db::WorkArea& wa, int pos) { return pos ? wa.fieldGet(pos).num() : 0.0; }

bool undated(db::WorkArea& work) {
  const int fDatum = work.fieldPos("datum");
  return !fDatum || work.fieldGet(fDatum).date().empty();
}

// A text or an amount in either currency: something a booking is made of.
bool holdsBooking(db::WorkArea& work) {
  const int fTx = work.fieldPos("tx");
  if (fTx && !rt::allTrim(work.fieldGet(fTx).text()).empty()) return true;
  for (const AmountFields& f : {AmountFields::primary(), AmountFields::other()}) {
    const AmountPos p(work, f);
    if (num(work, p.income) != 0 || num(work, p.expense) != 0) return true;
  }
  return false;
}

// A row that holds nothing: no date, no text and no amount in either currency.
bool emptyRow(db::WorkArea& work) { return undated(work) && !holdsBooking(work); }

// Field pairs (cash table, work table) of equal names, for the load's copy.
std::vector<std::pair<int, int>> fieldPairs(db::WorkArea& book, db::WorkArea& work, const Value& names) {
  std::vector<std::pair<int, int>> out;
  if (!names.isArray()) return out;
  for (const Value& n : names.arr()) {
    if (!n.isText()) continue;
    const Text name = rt::allTrim(n.text());
    const int s = book.fieldPos(name.view()), d = work.fieldPos(name.view());
    if (s && d) out.emplace_back(s, d);
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- loading and write-back

KassFF& KassFF::BuchLesen(const Value& dVonArg, const Value& dBisArg, const Value& nAArg) {
  const int before = db::areas().selected();
  const Date dVon = dateOf(dVonArg.isNil() ? dDatum1 : dVonArg);
  const Date dBis = dateOf(dBisArg.isNil() ? dDatum2 : dBisArg);
  db::WorkArea& book = db::areas().area(areaNumber(nAArg, kBookArea));
  db::WorkArea& work = db::areas().area(areaNumber(VArea, kWorkArea));
  a9.clear();
  if (!book.used() || !work.used()) return *this;

  struct Resume {
    db::WorkArea& wa;
    ~Resume() { wa.resumeNotifications(); }
  };
  try {
    db::areas().select(work.number());
    work.suspendNotifications();
    Resume resumeWork{work};
    work.zap();
    db::areas().select(book.number());
    book.suspendNotifications();
    {
      Resume resumeBook{book};
      const AmountFields f = AmountFields::primary();
      const AmountPos bookAmounts(book, f), workAmounts(work, f);
      const int fDatum = book.fieldPos("datum");

      // Carry-over: every booking dated before the period, in one pass in record order (the date
      // order is not needed for a sum). An undated booking (stored so by earlier versions) is shown
      // in every period, after its bookings, so that it can be dated; it counts there.
      double income = 0, expense = 0;
      const int order = book.ordSetFocus(0);
      book.eval([&] {
        if (book.deleted()) return;
        const Date d = fDatum ? book.fieldGet(fDatum).date() : Date{};
        if (!d.empty() && d < dVon) {
          income += num(book, bookAmounts.income);
          expense += num(book, bookAmounts.expense);
        }
      });
      book.ordSetFocus(order);
      nSumme3 = Value(cents(income - expense));
      nSumme0 = nSumme1 = nSumme2 = Value(0);
      nSumme = nSumme3;

      const auto pairs = fieldPairs(book, work, aKassFelder);
      // The bookings from `from` on while `in` holds for their date, in index order.
      const auto take = [&](Date from, auto in) {
        book.seek(Value(dateKey(from)), true);
        while (!book.eof() && fDatum) {
          if (!in(book.fieldGet(fDatum).date())) break;
          a9.push_back(book.recNo());
          work.append();
          for (auto [s, t] : pairs) work.fieldPut(t, book.fieldGet(s));
          nSumme0 = Value(cents(nSumme0.num() + num(work, workAmounts.income)));
          nSumme1 = Value(cents(nSumme1.num() + num(work, workAmounts.expense)));
          book.skip(1);
        }
      };
      take(dVon, [&](Date d) { return !d.empty() && d >= dVon && d <= dBis; });
      take(Date{}, [](Date d) { return d.empty(); });
      balance();
      SummenSet();
    }
    db::areas().select(work.number());
    for (int i = 0; i < 10; ++i) work.append();
    work.commit();
    work.goTop();
    const int fBeleg = work.fieldPos("beleg");
    nBelnr = Value(rt::str(fBeleg ? work.fieldGet(fBeleg) : Value(0), 4, 0));
    showMember("nBelnr");
  } catch (const rt::Error&) {
    nothingLoaded(work);
    db::areas().select(before);
    throw;
  }
  refreshBrowse();
  loaded = true;
  db::areas().select(before);
  return *this;
}

void KassFF::nothingLoaded(db::WorkArea& work) {
  // None of the period's bookings is shown: the rows typed from here on are new bookings, written
  // as such, and the period's stored ones are left as they are. Only once the window is empty;
  // otherwise it keeps rows already written and nothing may be written back.
  a9.clear();
  loaded = false;
  try {
    db::AreaGuard sel(work.number());
    work.zap();
    loaded = true;
    SummenNull();
    SummenSet();
    for (int i = 0; i < 10; ++i) work.append();
    work.commit();
    work.goTop();
  } catch (const rt::Error&) {
    // The disk still refuses: the window stays empty until a row can be added.
  }
  refreshBrowse();
}

KassFF& KassFF::BuchSchreiben(const Value& nAArg) {
  // Rows are matched to the loaded bookings by position: without a load since the last write-back
  // every row would become a new booking a second time.
  if (!loaded) return *this;
  const int before = db::areas().selected();
  db::WorkArea& book = db::areas().area(areaNumber(nAArg, kBookArea));
  db::WorkArea& work = db::areas().area(areaNumber(VArea, kWorkArea));
  if (!book.used() || !work.used()) return *this;
  // The bookings are one unit: a kill leaves the old book or the new one, never a booking twice.
  // loaded goes only once they are written: a write-back that failed can be repeated.
  // Under the lock rule of saves: a booking another workstation holds gives everything back, and
  // held longer the user is asked; Abbrechen writes nothing and keeps the rows (kept()).
  kept_ = false;
  const auto write = [&] {
    db::SaveUnit unit("kasse");
    unit.cover(book.number());
    db::areas().select(work.number());
    work.suspendNotifications();
    struct Resume {
      db::WorkArea& wa;
      ~Resume() { wa.resumeNotifications(); }
    } resumeWork{work};
    // The work table is only read: a write-back that fails leaves the window's rows as they were,
    // the blank ones too, so the next booking typed goes into a new row.
    std::size_t i = 0;
    for (work.goTop(); !work.eof(); work.skip(1)) {
      if (emptyRow(work)) continue;
      db::areas().select(book.number());
      book.suspendNotifications();
      Resume resumeBook{book};
      if (i < a9.size()) book.goTo(a9[i++]);
      else sv::startup::Satzappend();
      SwapIn();
      db::areas().select(work.number());
    }
    db::areas().select(book.number());
    book.suspendNotifications();
    Resume resumeBook{book};
    for (; i < a9.size(); ++i) {
      book.goTo(a9[i]);
      sv::startup::Satzdelete();
    }
    book.commit();
    book.unlock();
    unit.commit();
    return true;
  };
  bool written = false;
  try {
    written = sv::startup::RunSave(area(1) ? Value(rt::ObjectPtr(area(1))) : Value(), write);
  } catch (const rt::Error& e) {
    // The user knows the cash book, not its work table.
    db::areas().select(before);
    db::rethrowNaming(e, book.table().path());
  }
  db::areas().select(before);
  if (!written) {
    kept_ = true;
    refreshBrowse();
    return *this;
  }
  loaded = false;
  wroteBack_ = true;
  a9.clear();
  db::areas().select(before);
  return *this;
}

// ---------------------------------------------------------------- before a write-back

// Rows are record numbers of the work table: it is written only by appends, zap and pack.
int KassFF::undatedRow() const {
  db::WorkArea& work = db::areas().area(areaNumber(VArea, kWorkArea));
  if (!work.used()) return 0;
  const std::uint32_t rec = work.recNo();
  work.suspendNotifications();
  int found = 0;
  for (std::uint32_t r = 1, last = work.lastRec(); r <= last && !found; ++r) {
    work.goTo(r);
    if (!work.deleted() && undated(work) && holdsBooking(work)) found = static_cast<int>(r);
  }
  work.goTo(rec);
  work.resumeNotifications();
  return found;
}

void KassFF::endOpenCell() {
  if (!BrowseFeld.isArray() || BrowseFeld.arr().empty()) return;
  auto b = BrowseFeld.arr()[0].as<rt::ui::Browse>();
  auto col = sv::controls::XbpGetColumn::activeColumn();
  if (b && col && col->browser() == b) col->endEdit();
}

bool KassFF::readyToWrite() {
  endOpenCell();
  if (const int row = undatedRow()) {
    rt::ui::tone(1000, 1);
    sv::startup::ModalFen(Value(Text("Zeile ") + Text::fromUtf8(std::to_string(row)) +
                                Text(": bitte ein Datum eingeben. ; Ohne Datum wird nichts gespeichert.")),
                          Value(Text("A C H T U N G !")), area(1) ? Value(rt::ObjectPtr(area(1))) : Value());
    editCell(row, 1);
    return false;
  }
  if (const Text why = sumProblem(); !why.empty()) {
    sv::startup::ModalFen(Value(why), Value(Text("A C H T U N G !")),
                          area(1) ? Value(rt::ObjectPtr(area(1))) : Value());
    return false;
  }
  return true;
}

void KassFF::editCell(int n, int col) {
  if (!BrowseFeld.isArray() || BrowseFeld.arr().empty()) return;
  auto b = BrowseFeld.arr()[0].as<rt::ui::Browse>();
  db::WorkArea& work = db::areas().area(areaNumber(VArea, kWorkArea));
  if (!b || !b->isCreated() || b->isDestroyed() || !work.used()) return;
  int at = static_cast<int>(work.recNo());
  // Row by row, so that a cell being edited is written back as the cursor leaves it.
  const bool placing = std::exchange(placing_, true);
  while (at < n && b->down()) ++at;
  while (at > n && b->up()) --at;
  placing_ = placing;
  b->setColPos(col);
  b->forceStable();
  if (auto c = std::dynamic_pointer_cast<sv::controls::XbpGetColumn>(b->getColumn(col))) c->read();
  else rt::ui::setAppFocus(b);
}

bool KassFF::mayLeaveRow() {
  db::WorkArea& work = db::areas().area(areaNumber(VArea, kWorkArea));
  if (placing_ || !work.used() || work.eof() || !undated(work) || !holdsBooking(work)) return true;
  rt::ui::tone(1000);
  editCell(static_cast<int>(work.recNo()), 1);
  return false;
}

// ---------------------------------------------------------------- time windows

Date KassFF::WochAnf(Date d) {
  if (d.empty()) return d;
  return Date{d.jd - (rt::dow(d) - 1)};
}

Date KassFF::MonAnf(Date d) {
  if (d.empty()) return d;
  return Date{d.jd - (rt::day(d) - 1)};
}

namespace {
// The last day of the month that begins on first.
Date monthEnd(Date first) { return plusDays(KassFF::MonAnf(plusDays(first, 35)), -1); }
}  // namespace

void KassFF::ZeitFenster(const Value& kind) {
  const Text letter = kind.isText() ? rt::upper(rt::allTrim(kind.text())) : Text();
  if (letter != Text("T") && letter != Text("W") && letter != Text("M") && letter != Text("A")) {
    rt::ui::tone(1000, 1);
    return;
  }
  // The step before it ("< zurück", "> vor") kept the rows: the period stays, asked once.
  if (std::exchange(stepKept_, false)) return;
  if (loaded && !readyToWrite()) return;
  if (BuchSchreiben().kept()) return;
  cTwm = Value(letter);
  if (auto e = entry("cTwm"); e && e->hasMethod("setData")) {
    rt::Args shown{kind};
    e->callMethod("setData", shown);
  }
  Date d1 = dateOf(dDatum1);
  if (letter == Text("T")) {
    dDatum2 = Value(d1);
  } else if (letter == Text("W")) {
    d1 = WochAnf(d1);
    dDatum1 = Value(d1);
    dDatum2 = Value(plusDays(d1, 6));
  } else if (letter == Text("M")) {
    d1 = MonAnf(d1);
    dDatum1 = Value(d1);
    dDatum2 = Value(monthEnd(d1));
  }
  if (letter != Text("A")) {
    showMember("dDatum1");
    showMember("dDatum2");
  }
  if (!std::exchange(wroteBack_, false)) {
    BuchLesen();
    return;
  }
  // The bookings are stored: a load that fails cannot make them a failure; it is tried once more
  // so that the window shows the period as stored, with its blank rows.
  const auto load = [this] { BuchLesen(); };
  sv::startup::AfterSave(area(1) ? Value(rt::ObjectPtr(area(1))) : Value(), "Die Buchungen sind gespeichert.",
                         "konnte der Zeitraum nicht geladen werden", load, load);
}

KassFF& KassFF::DatBack() {
  // The window stays where it is while its rows cannot be written (ZeitFenster says why) or their
  // write fails: they are written before the period moves.
  endOpenCell();
  stepKept_ = false;
  if (loaded && (undatedRow() || !sumProblem().empty())) return *this;
  if (BuchSchreiben().kept()) {
    stepKept_ = true;
    return *this;
  }
  const Text kind = cTwm.isText() ? rt::upper(rt::allTrim(cTwm.text())) : Text();
  const Date d1 = dateOf(dDatum1);
  if (kind == Text("T")) {
    dDatum1 = dDatum2 = Value(plusDays(d1, -1));
  } else if (kind == Text("W")) {
    const Date n = WochAnf(plusDays(d1, -1));
    dDatum1 = Value(n);
    dDatum2 = Value(plusDays(n, 6));
  } else if (kind == Text("M")) {
    const Date n = MonAnf(plusDays(d1, -1));
    dDatum1 = Value(n);
    dDatum2 = Value(monthEnd(n));
  }
  showMember("dDatum1");
  showMember("dDatum2");
  return *this;
}

KassFF& KassFF::DatVor() {
  // The window stays where it is while its rows cannot be written (ZeitFenster says why) or their
  // write fails: they are written before the period moves.
  endOpenCell();
  stepKept_ = false;
  if (loaded && (undatedRow() || !sumProblem().empty())) return *this;
  if (BuchSchreiben().kept()) {
    stepKept_ = true;
    return *this;
  }
  const Text kind = cTwm.isText() ? rt::upper(rt::allTrim(cTwm.text())) : Text();
  const Date d1 = dateOf(dDatum1);
  if (kind == Text("T")) {
    dDatum1 = dDatum2 = Value(plusDays(d1, 1));
  } else if (kind == Text("W")) {
    const Date n = WochAnf(plusDays(d1, 7));
    dDatum1 = Value(n);
    dDatum2 = Value(plusDays(n, 6));
  } else if (kind == Text("M")) {
    // From the month's first day: 30 January gives February, not March.
    const Date n = MonAnf(plusDays(MonAnf(d1), 32));
    dDatum1 = Value(n);
    dDatum2 = Value(monthEnd(n));
  }
  showMember("dDatum1");
  showMember("dDatum2");
  return *this;
}

KassFF& KassFF::DatumSetzen(const Value& oXbp) {
  InKiller killer(*this);
  db::WorkArea& wa = db::areas().current();
  wa.suspendNotifications();
  struct Resume {
    db::WorkArea& wa;
    ~Resume() { wa.resumeNotifications(); }
  } resume{wa};
  if (!oXbp.isObject()) return *this;
  const rt::ObjectPtr get = oXbp.object();
  const Date d = get->hasMember("value") ? dateOf(get->getMember("value")) : Date{};
  const Date d1 = dateOf(dDatum1), d2 = dateOf(dDatum2);
  const int month = d.empty() ? 0 : rt::month(d);
  const int month1 = d1.empty() ? 0 : rt::month(d1);
  // In a window over a year turn a date takes the year of the window's end that has its month.
  int targetYear = d1.empty() ? 0 : rt::year(d1);
  if (month != month1 && !d2.empty() && month == rt::month(d2)) targetYear = rt::year(d2);
  bool change = false;
  if (month != month1) {
    sv::startup::ModalFen(
        Value(Text::fromUtf8("Das Datum liegt ; außerhalb des; bearbeiteten Bereichs! ; Ggf. korrigieren! ; Weiter?")),
        Value(Text("W A R N U N G !")), area(1) ? Value(rt::ObjectPtr(area(1))) : Value());
    change = true;
  } else if (!d.empty() && rt::year(d) != targetYear) {
    change = true;
  }
  if (change && !d.empty() && targetYear > 0) {
    // A typed date is never changed in silence: it goes into the window's year only when the user
    // says so (a receipt of last December typed in January is meant as typed), and a day that
    // year lacks (29 February) keeps the date as typed.
    const Date moved = rt::dateFromYmd(targetYear, month, rt::day(d));
    const auto shown = [](Date x) { return rt::dToC(x); };
    if (!moved.empty() && moved != d &&
        rt::ui::confirmBox(area(1), Text::fromUtf8("Das Datum ") + shown(d) + Text::fromUtf8(" in das Jahr ") +
                                        rt::lTrim(rt::str(Value(double(targetYear)))) + Text::fromUtf8(" legen (") +
                                        shown(moved) + Text::fromUtf8(")?"),
                           Text("Datum"), rt::ui::mb::YesNo, rt::ui::mb::IconQuestion, 2) == rt::ui::mb::AnsYes) {
      rt::Args set{Value(moved)};
      get->callMethod("setData", set);
      rt::Args none;
      get->callMethod("getData", none);
    }
  }
  refreshBrowse();
  return *this;
}

}  // namespace sv::cashbook
