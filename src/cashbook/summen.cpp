// The five sums of the cash book window (income, expense, balance of the period, carry-over,
// closing balance), kept by differences as rows change, and the test for days whose opening
// balance is negative.
#include <algorithm>
#include <vector>

#include "cashbook/kassff.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"

namespace sv::cashbook {

using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

double amount(db::WorkArea& wa, const Text& field) {
  if (!wa.used() || wa.eof() || field.empty()) return 0;
  const int n = wa.fieldPos(field.view());
  return n ? wa.fieldGet(n).num() : 0;
}

double number(const Value& v) { return v.isNumber() ? v.num() : 0; }

}  // namespace

void KassFF::balance() {
  nSumme2 = Value(cents(number(nSumme0) - number(nSumme1)));
  nSumme = Value(cents(number(nSumme2) + number(nSumme3)));
}

void KassFF::SummenNull() {
  nSumme0 = nSumme1 = nSumme2 = Value(0);
  nSumme = Value(number(nSumme3));
}

KassFF& KassFF::SummenVor(int nA) {
  db::WorkArea& wa = db::areas().area(nA);
  const AmountFields f = AmountFields::primary();
  nSumme0 = Value(cents(number(nSumme0) - amount(wa, f.income)));
  nSumme1 = Value(cents(number(nSumme1) - amount(wa, f.expense)));
  balance();
  return *this;
}

KassFF& KassFF::SummenNach(int nA, const Value& s) {
  db::WorkArea& wa = db::areas().area(nA);
  const AmountFields f = AmountFields::primary();
  nSumme0 = Value(cents(number(nSumme0) + amount(wa, f.income)));
  nSumme1 = Value(cents(number(nSumme1) + amount(wa, f.expense)));
  balance();
  if (!(s.isNumber() && s.num() == 0)) SummenSet();
  return *this;
}

void KassFF::SummenSet() {
  for (const char* name : {"nSumme0", "nSumme1", "nSumme2", "nSumme3", "nSumme"}) showMember(name);
}

void KassFF::Summen(const Value& oXbp) {
  if (oXbp.isObject()) {
    const rt::ObjectPtr get = oXbp.object();
    const Value cargo = get->hasMember("cargo") ? get->getMember("cargo") : Value();
    Text field = cargo.isText() ? rt::allTrim(cargo.text()) : Text();
    // A column written "&e_n" in the description names its field through that variable.
    if (rt::left(field, 1) == Text("&")) {
      const Value named = rt::lang::variableOrNil(rt::subStr(field, 2).view());
      field = named.isText() ? rt::allTrim(named.text()) : Text();
    }
    const AmountFields f = AmountFields::primary();
    const double change = (get->hasMember("value") ? number(get->getMember("value")) : 0) -
                          (get->hasMember("vorigerWert") ? number(get->getMember("vorigerWert")) : 0);
    // The cells are told by the primary currency's names, so edits in DM mode count as well.
    if (!field.empty() && rt::upper(field) == rt::upper(f.income)) nSumme0 = Value(cents(number(nSumme0) + change));
    if (!field.empty() && rt::upper(field) == rt::upper(f.expense)) nSumme1 = Value(cents(number(nSumme1) + change));
  }
  balance();
  SummenSet();
}

Text KassFF::sumProblem() const {
  // The sum fields of the window show at most 9,999,999.99; a carry-over or closing balance above
  // that is ordinary data of a long-kept book and no correction inside the period could change it.
  constexpr double kWidest = 9999999.99;
  const char* sum = number(nSumme0) > kWidest ? "Die Einnahmen" : number(nSumme1) > kWidest ? "Die Ausgaben" : nullptr;
  if (!sum) return {};
  return Text::fromUtf8(std::string(sum) +
                        " des Zeitraums ; sind über 9.999.999,99 - ; mehr zeigt das Summenfeld nicht! ; "
                        "Korrigieren Sie die ; falschen Beträge!");
}

KassFF& KassFF::TestMinus() {
  const int before = db::areas().selected();
  db::WorkArea& prev = db::areas().current();
  const std::uint32_t prevRec = prev.used() ? prev.recNo() : 0;
  db::areas().select(kWorkArea);
  db::WorkArea& work = db::areas().current();
  if (work.used()) {
    const AmountFields f = AmountFields::primary();
    const int fDatum = work.fieldPos("datum");
    // The rows in date order: a row typed below the loaded ones with an earlier date counts on its
    // day. Rows without a date (an earlier version's) come last, as the load puts them.
    struct Row {
      rt::Date date;
      double change;
    };
    std::vector<Row> rows;
    for (work.goTop(); !work.eof(); work.skip(1))
      rows.push_back({fDatum ? work.fieldGet(fDatum).date() : rt::Date{},
                      amount(work, f.income) - amount(work, f.expense)});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return !a.date.empty() && (b.date.empty() || a.date < b.date);
    });
    const Value owner = rt::lang::variableOrNil("oCB");
    const auto warn = [&owner](rt::Date day, double balance) {
      const Text text = rt::dToC(day) + Text(" Saldo = ") + rt::str(balance, 8, 2) + Text("! ; ") +
                        Text::fromUtf8("Überprüfen + korrigieren! ; ") + Text("<ENTER>(Ausstieg mit ESC) ");
      return sv::startup::ModalFen(Value(text), Value(Text("A C H T U N G !")), owner) != Text("ESC");
    };
    // The cash of a day is the carry-over plus the period's bookings up to it: a period that opens
    // with an expense is not below zero while the carry-over covers it. A day is named when the
    // cash is below zero as it opens, and the last booking day also when it closes so.
    double running = cents(number(nSumme3));
    rt::Date lastDay, named;
    bool go = true;
    for (std::size_t i = 0; go && i < rows.size(); ++i) {
      running = cents(running + rows[i].change);
      if (!rows[i].date.empty()) lastDay = rows[i].date;
      const rt::Date next = i + 1 < rows.size() ? rows[i + 1].date : rt::Date{};
      if (rows[i].date < next && running < 0) {
        named = next;
        go = warn(next, running);
      }
    }
    if (go && running < 0 && !lastDay.empty() && !(named == lastDay)) warn(lastDay, running);
  }
  db::areas().select(before);
  if (prev.used() && prevRec) prev.goTo(prevRec);
  return *this;
}

}  // namespace sv::cashbook
