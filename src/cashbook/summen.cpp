// The five sums of the cash book window (income, expense, balance of the period, carry-over,
// closing balance), kept by differences as rows change, and the test for days whose opening
// balance is negative.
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
    const Value owner = rt::lang::variableOrNil("oCB");
    // The cash of a day is the carry-over plus the period's bookings up to it: a period that opens
    // with an expense is not below zero while the carry-over covers it.
    double running = cents(number(nSumme3));
    work.goTop();
    while (!work.eof()) {
      running = cents(running + amount(work, f.income) - amount(work, f.expense));
      const rt::Date date = fDatum ? work.fieldGet(fDatum).date() : rt::Date{};
      work.skip(1);
      const rt::Date next = fDatum && !work.eof() ? work.fieldGet(fDatum).date() : rt::Date{};
      if (date < next && running < 0) {
        const Text text = rt::dToC(next) + Text(" Saldo = ") + rt::str(running, 8, 2) + Text("! ; ") +
                          Text::fromUtf8("Überprüfen + korrigieren! ; ") + Text("<ENTER>(Ausstieg mit ESC) ");
        if (sv::startup::ModalFen(Value(text), Value(Text("A C H T U N G !")), owner) == Text("ESC")) break;
      }
    }
  }
  db::areas().select(before);
  if (prev.used() && prevRec) prev.goTo(prevRec);
  return *this;
}

}  // namespace sv::cashbook
