// The cash book form: construction, the members and methods for program texts, and the row
// methods (copying between the cash table and the work table, filling a row from a standard text,
// inserting and removing rows).
#include "cashbook/kassff.h"

#include <cmath>

#include "cases/caseguard.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/ui/browse.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"
#include "startup/texthelpers.h"

namespace sv::cashbook {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
namespace db = rt::db;

// Halves round away from zero. Binary sums drift: 0.1 + 0.2 gives 0.30000000000000004, times 100
// rounds to 30, and the result is 0.3 again.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

// A number or NIL passes through unchanged; only texts are brought into the padded form.
Value orderForm(const Value& auftrnr) {
  if (!auftrnr.isText()) return auftrnr;
  const Text digits = rt::allTrim(auftrnr.text());
  // An empty order must stay empty, since converting it would store an order 0. More than six
  // digits would not fit the width of 6.
  if (digits.empty() || digits.size() > 6) return auftrnr;
  // Testing every character keeps a sign, a decimal point or an inner blank out of the conversion:
  // "12.5" and "47 11" are returned as typed.
  for (std::size_t i = 0; i < digits.size(); ++i)
    if (digits.at(i) < '0' || digits.at(i) > '9') return auftrnr;
  // Going through the number also drops leading zeros: "004711" becomes 4711 and is stored as "
  // 4711".
  return Value(sv::startup::StrX(Value(rt::val(digits).num()), 6, 0));
}

namespace {

// A missing variable and one that holds no text both give an empty name, which callers take as "no
// such field".
Text nameIn(const char* variable) {
  const Value v = rt::lang::variableOrNil(variable);
  return v.isText() ? rt::allTrim(v.text()) : Text();
}

// Field positions count from 1, so 0 means that the name is empty or the table lacks the field;
// the amount is then 0.
double amountOf(db::WorkArea& wa, const Text& field) {
  const int n = field.empty() ? 0 : wa.fieldPos(field.view());
  return n ? wa.fieldGet(n).num() : 0.0;
}

// The field names of a list (an array of texts); empty when v is no array.
std::vector<Text> names(const Value& v) {
  std::vector<Text> out;
  // An element that is no text becomes an empty name instead of being left out, so that later
  // names keep their index and two lists stay paired.
  if (v.isArray())
    for (const Value& e : v.arr()) out.push_back(e.isText() ? rt::allTrim(e.text()) : Text());
  return out;
}

int areaNumber(const Value& v, int fallback) { return v.isNumber() ? static_cast<int>(v.num()) : fallback; }

// Copies fields by name from area `from` to area `to` (the current records): to[names2[i]] :=
// from[names1[i]], names2 empty meaning the same names. A name either side lacks is passed over.
void copyFields(db::WorkArea& from, db::WorkArea& to, const std::vector<Text>& names1, const std::vector<Text>& names2) {
  for (std::size_t i = 0; i < names1.size(); ++i) {
    // When names2 is shorter, the surplus names get an empty target and are not copied: {datum,
    // tx} with {datum} copies datum only.
    const Text& target = names2.empty() ? names1[i] : (i < names2.size() ? names2[i] : Text());
    const int s = from.fieldPos(names1[i].view()), d = to.fieldPos(target.view());
    if (s && d) to.fieldPut(d, from.fieldGet(s));
  }
}

}  // namespace

// The names are read from the program variables on each call, so a change of the variables takes
// effect at the next call.
AmountFields AmountFields::primary() { return {nameIn("e_n"), nameIn("a_g")}; }
AmountFields AmountFields::other() { return {nameIn("e_nh"), nameIn("a_gh")}; }

// ---------------------------------------------------------------- construction

std::shared_ptr<KassFF> KassFF::make(const FormArgs& a) {
  auto f = std::make_shared<KassFF>();
  f->init(a);
  return f;
}

DialogFF& KassFF::init(const FormArgs& a) {
  std::vector<Value> fields;
  // The default field list follows the structure of the open cash table. With no table open it
  // stays empty, and row copies that rely on it copy nothing.
  if (db::WorkArea& book = db::areas().area(kBookArea); book.used())
    for (int i = 1; i <= book.fieldCount(); ++i) fields.push_back(Value::bytes(book.fieldName(i)));
  FormBase::init(a);
  Fancy = rt::lang::variableOrNil("cLeistBM");
  a9.clear();
  loaded = false;
  db::WorkArea& cases = db::areas().area(1);
  const int nr = cases.used() ? cases.fieldPos("auftrnr") : 0;
  // The order comes from the current record of area 1, six characters wide; without that area or
  // field it is the number 0 in the same width.
  cAuf = Value(rt::str(nr ? cases.fieldGet(nr) : Value(0), 6, 0));
  aKassFelder = Value::array(std::move(fields));
  cTwm = Value(Text("M"));
  nBelnr = Value(0);
  dDatum1 = Value(MonAnf(rt::today()));
  // 35 days after the first of a month lies in the next month for every month length. From 1
  // February (28 days) it reaches 8 March, MonAnf goes back to 1 March, and one day less is 28
  // February.
  dDatum2 = Value(rt::Date{MonAnf(rt::Date{dDatum1.date().jd + 35}).jd - 1});
  nSumme0 = nSumme1 = nSumme2 = nSumme3 = nSumme = Value(0);
  return *this;
}

DialogFF& KassFF::create(const FormArgs& a) {
  db::AreaGuard area(a.area);  // the build registers the form with the area selected
  return DialogFF::create(a);
}

rt::ObjectPtr KassFF::entry(const char* name) const {
  const Value e = DialogFF::XbpObjekt(SingleZeile, Value(Text(name)));
  return e.isObject() ? e.object() : nullptr;
}

void KassFF::showMember(const char* name) const {
  // An entry may be missing from the screen description or already destroyed. Both are passed
  // over, so callers need not check first.
  if (auto e = entry(name); e && e->isAlive() && e->hasMethod("setData")) {
    Args none;
    e->callMethod("setData", none);
  }
}

void KassFF::refreshBrowse() const {
  // Only the first browse of the form is redrawn. Before it is created and after it is destroyed
  // the call does nothing.
  if (!BrowseFeld.isArray() || BrowseFeld.arr().empty()) return;
  auto b = BrowseFeld.arr()[0].as<rt::ui::Browse>();
  if (!b || !b->isCreated() || b->isDestroyed()) return;
  // killers_ is a counter, not a flag: when one killer method runs inside another, the end of the
  // inner one does not yet allow the full refresh.
  if (killers_ > 0) b->refreshCurrent();
  else b->refreshAll();
}

// ---------------------------------------------------------------- rows

KassFF& KassFF::SwapIn(const Value& aFelder, const Value& nA1, const Value& nA2, const Value& aFelder2) {
  const std::vector<Text> list1 = names(aFelder.isNil() ? aKassFelder : aFelder);
  const std::vector<Text> list2 = names(aFelder2.isNil() ? aKassFelder : aFelder2);
  db::WorkArea& book = db::areas().area(areaNumber(nA1, kBookArea));
  db::WorkArea& work = db::areas().area(areaNumber(nA2, kWorkArea));
  if (!book.used() || !work.used() || book.eof()) return *this;
  {
    // Another workstation may be writing the same booking: never write past its lock.
    db::AreaGuard sel(book.number());
    sv::startup::Satzsp(area(1) ? Value(rt::ObjectPtr(area(1))) : Value());
  }
  // The work table is the source here, so its names (list2) go first and the cash table's names
  // (list1) are the targets. With list2 empty, list1 serves both sides.
  copyFields(work, book, list2.empty() ? list1 : list2, list1);
  book.unlock();  // written before another workstation can lock it
  return *this;
}

KassFF& KassFF::SwapOut(const Value& aFelder, const Value& nA1, const Value& nA2, const Value& aFelder2) {
  const std::vector<Text> list1 = names(aFelder.isNil() ? aKassFelder : aFelder);
  const std::vector<Text> list2 = names(aFelder2.isNil() ? aKassFelder : aFelder2);
  db::WorkArea& book = db::areas().area(areaNumber(nA1, kBookArea));
  db::WorkArea& work = db::areas().area(areaNumber(nA2, kWorkArea));
  // The work table is the target, so it is the one that must stand on a record; SwapIn asks the
  // same of the cash table.
  if (!book.used() || !work.used() || work.eof()) return *this;
  work.rlock(std::nullopt, true);
  copyFields(book, work, list1, list2);
  work.unlock();
  return *this;
}

KassFF& KassFF::ZeileSpeichern(const Value& oXbp) {
  db::WorkArea& work = db::areas().area(areaNumber(VArea, kWorkArea));
  db::WorkArea& texts = db::areas().area(kTextArea);
  if (!work.used() || work.eof()) return *this;
  // Without an edit field, or with one whose cargo is no text, the cargo is empty and the rules
  // for the number and order cells below do not apply.
  const Text cargo = oXbp.isObject() && oXbp.object()->hasMember("cargo") && oXbp.object()->getMember("cargo").isText()
                         ? rt::allTrim(oXbp.object()->getMember("cargo").text())
                         : Text();
  const int fDatum = work.fieldPos("datum"), fBeleg = work.fieldPos("beleg"), fAuf = work.fieldPos("auftrnr");
  const int fTxnr = work.fieldPos("txnr"), fTx = work.fieldPos("tx");
  const std::uint32_t rec = work.recNo();

  rt::Date date = fDatum ? work.fieldGet(fDatum).date() : rt::Date{};
  // The first row has no row above to take a date from, so it gets the start of the period.
  if (rec == 1 && date.empty()) date = dDatum1.isDate() ? dDatum1.date() : rt::Date{};
  const double beleg = fBeleg ? work.fieldGet(fBeleg).num() : 0;
  Value auftrnr = fAuf ? work.fieldGet(fAuf) : Value(Text());
  if (rec != 1) {
    // The step to the row above and back must not reach the browse; goTo(rec) restores the row
    // before notifications resume.
    work.suspendNotifications();
    work.skip(-1);
    if (!work.bof()) {
      if (date.empty() && fDatum) date = work.fieldGet(fDatum).date();
      // Only a row with a negative receipt number inherits the order. With beleg -1, an empty
      // order and "  4711" above, it becomes "  4711"; with beleg 5 it stays empty.
      if (beleg < 0 && fAuf && rt::allTrim(auftrnr.text()).empty()) auftrnr = work.fieldGet(fAuf);
    }
    work.goTo(rec);
    work.resumeNotifications();
  }
  const bool txnrCell = cargo == Text("txnr"), aufCell = cargo == Text("auftrnr");
  // An order typed into its cell whose case is deleted (here or at another workstation) is not
  // taken: the booking would belong to no case.
  if (aufCell && fAuf && auftrnr.isText() && !sv::cases::orderAlive(rt::val(auftrnr.text()).num(), oXbp)) {
    auftrnr = Value(Text());
    work.fieldPut(fAuf, auftrnr);
  }
  const int tTxnr = texts.used() ? texts.fieldPos("txnr") : 0, tTx = texts.used() ? texts.fieldPos("tx") : 0;
  if (fDatum) work.fieldPut(fDatum, Value(date));
  // In the order cell the key of the current standard text becomes the order; otherwise the row's
  // own or inherited order is written. Either way it is stored in the padded form.
  if (fAuf) work.fieldPut(fAuf, orderForm(aufCell && tTxnr ? texts.fieldGet(tTxnr) : auftrnr));
  // A row with a negative receipt number keeps its text and amounts unless the number or order
  // cell asked for the text. From the tx cell with beleg -3 only date and order are filled.
  if (beleg >= 0 || txnrCell || aufCell) {
    if (fTxnr && tTxnr) work.fieldPut(fTxnr, texts.fieldGet(tTxnr));
    if (fTx && tTx) work.fieldPut(fTx, texts.fieldGet(tTx));
    const AmountFields f = AmountFields::primary();
    if (texts.used() && !f.income.empty() && texts.fieldPos(f.income.view())) {
      // SummenVor has to see the old amounts and SummenNach the new ones, so both fields are
      // written between the two calls.
      SummenVor(work.number());
      // An expense field the text table lacks counts as 0, so no old expense is left beside the
      // new income.
      for (const Text& name : {f.income, f.expense})
        if (const int d = work.fieldPos(name.view())) work.fieldPut(d, Value(amountOf(texts, name)));
      SummenNach(work.number());
    }
  }
  return *this;
}

// Field i lands at index i - 1. Satzeinfg relies on this order when it writes the values back by
// position.
Value KassFF::SatzLese() {
  db::WorkArea& wa = db::areas().current();
  rt::Array values;
  for (int i = 1; i <= wa.fieldCount(); ++i) values.push_back(wa.fieldGet(i));
  return Value::array(std::move(values));
}

// Rows stand in record order, so a row in the middle means rewriting the table: all rows are read
// into memory, the table is emptied, and they are appended again around the change.
KassFF& KassFF::Satzeinfg(bool lDel) {
  db::WorkArea& work = db::areas().current();
  if (!work.used()) return *this;
  // Taken before anything is appended, because appending and the reading loop both move the record
  // pointer.
  const std::uint32_t at = work.recNo();
  work.suspendNotifications();
  // The destructor runs on every way out, an exception included. It shows the sums first and then
  // resumes the notifications.
  struct Shown {
    KassFF& f;
    db::WorkArea& wa;
    ~Shown() {
      f.SummenSet();
      wa.resumeNotifications();
    }
  } shown{*this, work};
  const auto put = [&](const Value& row) {
    const auto& v = row.arr();
    // The argument 0 makes SummenNach count without drawing; the sums are shown once at the end
    // instead of once per row.
    for (std::size_t i = 0; i < v.size(); ++i) work.fieldPut(static_cast<int>(i + 1), v[i]);
    SummenNach(work.number(), Value(0));
  };
  sv::dialogs::changeRows(
      work,
      [&] {
        // The appended record supplies an empty value of the right type for each field. It is also
        // read by the loop as the last row.
        sv::startup::Satzappend();
        const Value blank = SatzLese();
        const std::uint32_t last = work.lastRec();
        std::vector<Value> rows;
        rows.reserve(last + 1);
        for (std::uint32_t r = 1; r <= last; ++r) {
          work.goTo(r);
          // Records marked deleted are not collected and so are gone for good after the zap.
          if (work.deleted()) continue;
          // Inserting at 2 in A, B, C gives A, blank, B, C and the appended blank; removing at 2
          // gives A, C and the appended blank.
          if (r == at) {
            if (lDel) continue;
            rows.push_back(blank);
          }
          rows.push_back(SatzLese());
        }
        // From here until the loop below has finished, the rows exist only in memory, so the
        // reading must be complete before this line.
        work.zap();
        for (const Value& row : rows) {
          sv::startup::Satzappend();
          put(row);
        }
        work.commit();
        // With no deleted records before it, this position holds the new blank row after an
        // insertion, or the row that moved up after a removal.
        work.goTo(at);
      },
      [&] { SummenNull(); }, put);
  // put adds each row to the sums, so they have to start from zero; SummenNull is handed to
  // changeRows along with it for that.
  return *this;
}

// ---------------------------------------------------------------- program texts

const rt::ClassInfo& KassFF::staticClassInfo() {
  // Built once, at the first call, and never freed, so references to it stay valid until the
  // program ends.
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("KassFF", &DialogFF::staticClassInfo());
    using F = KassFF;
    c->property<F>(
        "a9",
        [](F& f) {
          rt::Array a;
          for (std::uint32_t r : f.a9) a.push_back(Value(static_cast<double>(r)));
          return Value::array(std::move(a));
        },
        [](F& f, const Value& v) {
          // An assignment replaces the whole list; a value that is no array just empties it.
          f.a9.clear();
          if (v.isArray())
            for (const Value& e : v.arr()) f.a9.push_back(static_cast<std::uint32_t>(e.num()));
        });
    c->field<F>("cAuf", &F::cAuf);
    c->field<F>("aKassFelder", &F::aKassFelder);
    c->field<F>("cTwm", &F::cTwm);
    c->field<F>("nBelnr", &F::nBelnr);
    c->field<F>("dDatum1", &F::dDatum1);
    c->field<F>("dDatum2", &F::dDatum2);
    c->field<F>("nSumme0", &F::nSumme0);
    c->field<F>("nSumme1", &F::nSumme1);
    c->field<F>("nSumme2", &F::nSumme2);
    c->field<F>("nSumme3", &F::nSumme3);
    c->field<F>("nSumme", &F::nSumme);
    // Methods wrapped with self return the form, so a program text can chain calls on it.
    auto self = [](F& f) { return Value(f.self()); };
    c->method<F>("SwapIn", [self](F& f, Args& a) { return self(f.SwapIn(a[0], a[1], a[2], a[3])); });
    c->method<F>("SwapOut", [self](F& f, Args& a) { return self(f.SwapOut(a[0], a[1], a[2], a[3])); });
    c->method<F>("ZeileSpeichern", [self](F& f, Args& a) { return self(f.ZeileSpeichern(a[0])); });
    // Only a logical true removes the row; a missing argument or any other type inserts one.
    c->method<F>("Satzeinfg", [self](F& f, Args& a) { return self(f.Satzeinfg(a[0].isLogical() && a[0].logical())); });
    c->method<F>("SatzLese", [](F&, Args&) { return SatzLese(); });
    c->method<F>("BuchLesen", [self](F& f, Args& a) { return self(f.BuchLesen(a[0], a[1], a[2])); });
    c->method<F>("BuchSchreiben", [self](F& f, Args& a) { return self(f.BuchSchreiben(a[0])); });
    c->method<F>("ZeitFenster", [](F& f, Args& a) { f.ZeitFenster(a[0]); });
    // A value that is no date comes back unchanged instead of raising an error.
    c->method<F>("WochAnf", [](F&, Args& a) { return a[0].isDate() ? Value(WochAnf(a[0].date())) : a[0]; });
    c->method<F>("MonAnf", [](F&, Args& a) { return a[0].isDate() ? Value(MonAnf(a[0].date())) : a[0]; });
    c->method<F>("DatBack", [self](F& f, Args&) { return self(f.DatBack()); });
    c->method<F>("DatVor", [self](F& f, Args&) { return self(f.DatVor()); });
    c->method<F>("DatumSetzen", [self](F& f, Args& a) { return self(f.DatumSetzen(a[0])); });
    c->method<F>("SummenNull", [](F& f, Args&) { f.SummenNull(); });
    c->method<F>("SummenVor", [self](F& f, Args& a) { return self(f.SummenVor(areaNumber(a[0], kWorkArea))); });
    // The second argument is passed on as it is, so a call without it also shows the sums.
    c->method<F>("SummenNach",
                 [self](F& f, Args& a) { return self(f.SummenNach(areaNumber(a[0], kWorkArea), a[1])); });
    c->method<F>("SummenSet", [](F& f, Args&) { f.SummenSet(); });
    c->method<F>("Summen", [](F& f, Args& a) { f.Summen(a[0]); });
    c->method<F>("KassSuch",
                 [self](F& f, Args& a) { return self(f.KassSuch(a[0], a[1], a[2], a[3], a[4], a[5])); });
    c->method<F>("Belegnr", [](F& f, Args& a) { f.Belegnr(a[0]); });
    c->method<F>("SortTx", [](F& f, Args& a) { f.SortTx(a[0]); });
    c->method<F>("TestMinus", [self](F& f, Args&) { return self(f.TestMinus()); });
    c->method<F>("destroy", [](F& f, Args&) {
      f.destroy();
      return true;
    });
    return c;
  }();
  return *info;
}

// Creating the class from a program text goes through make, so the object has its members
// initialized when the text receives it.
void registerKassFF() {
  rt::lang::registerClass(
      "KassFF", [](Args& a) -> rt::ObjectPtr { return KassFF::make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
}

}  // namespace sv::cashbook
