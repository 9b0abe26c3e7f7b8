/*
 * Fills and rewrites the invoice form's tables and hands its methods to program texts. init reads
 * the line table's field names and the case's values, and create then builds the dialog. Fields
 * are copied between work table and line table by paired name lists, while row methods act on
 * whichever area is currently selected. A row insert or delete rebuilds the table and adds up the
 * sums row by row, in whole cents. The class table at the end turns loosely typed arguments and
 * amounts into the types used inside.
 */
#include "invoices/rechff.h"

#include "cases/suspension.h"
#include "dialogs/worktable.h"
#include "invoices/stapel.h"
#include "invoices/tables.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"
#include "startup/texthelpers.h"

namespace sv::invoices {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::db::WorkArea;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;

namespace {

int numberOr(const Value& v, int fallback) { return v.isNumber() ? static_cast<int>(v.num()) : fallback; }

// The names of a field list argument; NIL or an empty list give nothing.
std::vector<Text> namesOf(const Value& list) {
  // An entry that is not text still takes its place as an empty name, so two lists paired by
  // position stay in step.
  std::vector<Text> names;
  if (list.isArray())
    for (const Value& v : list.arr()) names.push_back(v.isText() ? rt::trim(v.text()) : Text());
  return names;
}

}  // namespace

std::shared_ptr<RechFF> RechFF::make(const FormArgs& a) {
  auto f = std::make_shared<RechFF>();
  f->init(a);
  return f;
}

DialogFF& RechFF::init(const FormArgs& a) {
  WorkArea& lines = areaOf(kLineArea);
  // Stays empty when the line table is closed; a swap that falls back on this list then copies no
  // fields.
  rt::Array fields;
  if (lines.used())
    for (int i = 1; i <= lines.fieldCount(); ++i) fields.push_back(Value::bytes(lines.fieldName(i)));
  FormBase::init(a);  // BEArea {oParent}, BENr 1, VArea nA
  Fancy = rt::lang::variableOrNil("cLeistBM");
  WorkArea& cases = areaOf(kCaseArea);
  const int nr = cases.used() ? cases.fieldPos("auftrnr") : 0;
  cAuf = Value(sv::startup::StrX(nr ? cases.fieldGet(nr) : Value(0), 6, 0));
  cArt = Value("k");
  aRechFelder = Value::array(std::move(fields));
  aMwSt = Value::array({Value(0), Value(7), Value(16)});
  aZeile = Value::array();
  cNt = Value("0");
  // nSummeV keeps the unit of the field as a Value, unlike the six sums below, which are integers
  // in cents.
  const int vm = cases.used() ? namedField(cases, "v_m") : 0;
  nSummeV = Value(vm ? cases.fieldGet(vm).num() : 0.0);
  nSumme0 = nSumme1 = nSumme2 = nSumme3 = nSumme = nSummeK = 0;
  return *this;
}

DialogFF& RechFF::create(const FormArgs& a) {
  // The "Auswahl:" entry is as wide as its text: padded, it takes a whole article number or range.
  if (cArt.isText()) cArt = Value(rt::padR(cArt, 6));
  // The build registers the form with the area selected when it starts.
  rt::db::AreaGuard guard(a.area);
  return DialogFF::create(a);
}

// VArea is read on each call, so a later change takes effect at once; anything but a number means
// kWorkArea.
int RechFF::area() const { return numberOr(VArea, kWorkArea); }

// The batch table is recognised by its kass_betr field, not by its name or area number; a closed
// area answers false.
bool RechFF::isBatchTable() const {
  WorkArea& wa = areaOf(area());
  return wa.used() && wa.fieldPos("kass_betr") != 0;
}

// ---------------------------------------------------------------- SwapIn, SwapOut

RechFF& RechFF::swap(bool in, const Value& aFelder, const Value& nA1, const Value& nA2, const Value& aFelder2) {
  // Side 1 always goes with nA1 and aFelder, side 2 with nA2 and aFelder2; only the direction
  // changes. With {"a"} and {"x"}, in writes x of area 2 into a of area 1, and out writes a back
  // into x.
  const std::vector<Text> names = namesOf(aFelder.isNil() ? aRechFelder : aFelder);
  std::vector<Text> others = namesOf(aFelder2.isNil() ? aRechFelder : aFelder2);
  // An empty second list pairs each field with its namesake in the other area.
  if (others.empty()) others = names;
  WorkArea& a1 = areaOf(numberOr(nA1, kLineArea));
  WorkArea& a2 = areaOf(numberOr(nA2, kWorkArea));
  WorkArea& target = in ? a1 : a2;
  const std::uint32_t rec = target.recNo();
  // A lock the caller already holds must survive the swap, so only a lock taken here is released
  // below.
  const bool heldBefore = target.isLocked(rec);
  if (!heldBefore) target.rlock(rec, true);
  // The shorter list sets the end: three names against two partners copy two fields.
  for (std::size_t i = 0; i < names.size() && i < others.size(); ++i) {
    const int p1 = a1.fieldPos(names[i].view()), p2 = a2.fieldPos(others[i].view());
    // A pair missing a field in either table is skipped, so tables with differing structures can
    // be swapped.
    if (!p1 || !p2) continue;
    if (in) a1.fieldPut(p1, a2.fieldGet(p2));
    else a2.fieldPut(p2, a1.fieldGet(p1));
  }
  // Written out before the lock is released, while the record is still protected.
  target.commit();
  if (!heldBefore) target.unlock(rec);
  return *this;
}

RechFF& RechFF::SwapIn(const Value& aFelder, const Value& nA1, const Value& nA2, const Value& aFelder2) {
  return swap(true, aFelder, nA1, nA2, aFelder2);
}

RechFF& RechFF::SwapOut(const Value& aFelder, const Value& nA1, const Value& nA2, const Value& aFelder2) {
  return swap(false, aFelder, nA1, nA2, aFelder2);
}

// ---------------------------------------------------------------- rows

Value RechFF::Satzlese() {
  // Field i lands at index i - 1, the layout SatzSchreibe expects back.
  WorkArea& wa = rt::db::areas().current();
  rt::Array row;
  for (int i = 1; i <= wa.fieldCount(); ++i) row.push_back(wa.fieldGet(i));
  return Value::array(std::move(row));
}

RechFF& RechFF::SatzSchreibe(const Value& aValue) {
  WorkArea& wa = rt::db::areas().current();
  // Nothing copied yet (or a row of another table): writing it would blank or refuse the row.
  if (!aValue.isArray() || aValue.arr().size() < static_cast<std::size_t>(wa.fieldCount())) return *this;
  for (int i = 1; i <= wa.fieldCount(); ++i) wa.fieldPut(i, aValue.arr()[static_cast<std::size_t>(i - 1)]);
  // A copied row brings along the line number of its source, so it is replaced by the one for the
  // record written to.
  if (areaOf(area()).fieldPos("zeile")) {
    if (const int z = wa.fieldPos("zeile")) wa.fieldPut(z, Value(lineNumber(wa.recNo())));
  }
  wa.commit();
  return *this;
}

// Inserts a blank row before the current one, or removes the current one when del is set, by
// reading all rows into memory and writing the table anew.
RechFF& RechFF::Satzeinfg(bool del) {
  WorkArea& wa = rt::db::areas().current();
  sv::cases::NotifySuspension quiet(wa.number());
  const std::uint32_t nRec = wa.recNo();
  const bool numbered = areaOf(area()).fieldPos("zeile") != 0;
  const int z = wa.fieldPos("zeile");
  // Writes the current record, numbers it and adds it to the sums without recomputing it. The sums
  // must therefore start from zero.
  const auto put = [&](const Value& row) {
    for (int i = 1; i <= wa.fieldCount(); ++i) wa.fieldPut(i, row.arr()[static_cast<std::size_t>(i - 1)]);
    if (numbered && z) wa.fieldPut(z, Value(lineNumber(wa.recNo())));
    SummenNach(wa.number(), false, nullptr, std::nullopt);
  };
  // The destructor shows the sums on every way out, exceptions included, and runs before quiet
  // ends because it is declared later.
  struct Shown {
    RechFF& f;
    ~Shown() { f.SummenSet(); }
  } shown{*this};
  sv::dialogs::changeRows(
      wa,
      [&] {
        sv::startup::Satzappend();
        const Value blank = Satzlese();
        std::vector<Value> rows;
        // Counted after the append, so the blank record is collected too. With A, B, C and row 2
        // current, last is 4: deleting gives A, C, blank, and inserting gives A, blank, B, C,
        // blank.
        const std::uint32_t last = wa.lastRec();
        rows.reserve(last + 1);
        for (std::uint32_t r = 1; r <= last; ++r) {
          wa.goTo(r);
          // Rows marked as deleted are not carried over and are gone for good after the rebuild.
          if (wa.deleted()) continue;
          if (r == nRec) {
            if (del) continue;
            rows.push_back(blank);
          }
          rows.push_back(Satzlese());
        }
        // Empties the table, so every row to be kept must already be in memory.
        wa.zap();
        for (const Value& row : rows) {
          sv::startup::Satzappend();
          put(row);
        }
        wa.commit();
        wa.unlock();
        if (isBatchTable()) recountCash();
        // The same record number now holds the new blank row after an insert, or the row that
        // followed after a delete.
        wa.goTo(nRec);
      },
      [&] { SummenNull(); }, put);
  return *this;
}

// ---------------------------------------------------------------- the class for program texts

const rt::ClassInfo& RechFF::staticClassInfo() {
  // Built once on first use and kept for the life of the program.
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("RechFF", &DialogFF::staticClassInfo());
    using F = RechFF;
    for (auto [name, member] : std::initializer_list<std::pair<const char*, Value F::*>>{
             {"cAuf", &F::cAuf},
             {"cArt", &F::cArt},
             {"aRechFelder", &F::aRechFelder},
             {"aMwSt", &F::aMwSt},
             {"aZeile", &F::aZeile},
             {"cNt", &F::cNt},
             {"nSummeV", &F::nSummeV}})
      c->field<F>(name, member);
    // Program texts see these sums as ordinary amounts: writing 12.5 stores 1250 and reads back as
    // 12.5. Writing something that is not a number stores 0.
    for (auto [name, member] : std::initializer_list<std::pair<const char*, std::int64_t F::*>>{
             {"nSumme0", &F::nSumme0},
             {"nSumme1", &F::nSumme1},
             {"nSumme2", &F::nSumme2},
             {"nSumme3", &F::nSumme3},
             {"nSumme", &F::nSumme},
             {"nSummeK", &F::nSummeK}})
      c->property<F>(
          name, [m = member](F& f) { return fromCents(f.*m); },
          [m = member](F& f, const Value& v) { f.*m = v.isNumber() ? toCents(v.num()) : 0; });
    const auto object = [](const Args& a, std::size_t i) { return a[i].isObject() ? a[i].object() : nullptr; };
    // No number gives an empty optional, which keeps a missing amount apart from an amount of
    // zero.
    const auto cents = [](const Value& v) -> std::optional<std::int64_t> {
      if (!v.isNumber()) return std::nullopt;
      return toCents(v.num());
    };
    c->method<F>("destroy", [](F& f, Args&) {
      f.DialogFF::destroy();
      return Value(true);
    });
    c->method<F>("SwapIn", [](F& f, Args& a) { return f.SwapIn(a[0], a[1], a[2], a[3]).self(); });
    c->method<F>("SwapOut", [](F& f, Args& a) { return f.SwapOut(a[0], a[1], a[2], a[3]).self(); });
    // Only a logical true deletes; a missing argument or a number inserts.
    c->method<F>("Satzeinfg", [](F& f, Args& a) { return f.Satzeinfg(a[0].isLogical() && a[0].logical()).self(); });
    c->method<F>("Satzlese", [](F& f, Args&) { return f.Satzlese(); });
    c->method<F>("SatzSchreibe", [](F& f, Args& a) { return f.SatzSchreibe(a[0]).self(); });
    c->method<F>("SummenStart", [](F& f, Args&) { return f.SummenStart().self(); });
    c->method<F>("SummenNull", [](F& f, Args&) { return f.SummenNull().self(); });
    c->method<F>("SummenSet", [](F& f, Args&) { return f.SummenSet().self(); });
    c->method<F>("SummenVor", [object, cents](F& f, Args& a) {
      return f.SummenVor(numberOr(a[0], f.area()), object(a, 1), cents(a[2])).self();
    });
    c->method<F>("SummenNach", [object, cents](F& f, Args& a) -> Value {
      // Only the number 0 turns recomputing off; NIL and even a logical false leave it on. The
      // answer is then NIL instead of the form.
      const bool recompute = !(a[1].isNumber() && a[1].num() == 0);
      f.SummenNach(numberOr(a[0], f.area()), recompute, object(a, 2), cents(a[3]));
      return recompute ? Value(f.self()) : Value();
    });
    c->method<F>("RechBetr", [](F& f, Args& a) {
      // Takes up to four amounts; missing or non-numeric ones count as 0, so {10, NIL} becomes
      // 1000, 0, 0, 0 cents.
      std::array<std::int64_t, 4> parts{};
      if (a[0].isArray())
        for (std::size_t i = 0; i < 4 && i < a[0].arr().size(); ++i)
          parts[i] = a[0].arr()[i].isNumber() ? toCents(a[0].arr()[i].num()) : 0;
      return f.RechBetr(parts, numberOr(a[1], kCaseArea), a[2]).self();
    });
    c->method<F>("RSuch", [object](F& f, Args& a) {
      return f.RSuch(a[0], a[1].isText() ? a[1].text() : Text(), a[2].num(), a[3].num(),
                     numberOr(a[4], kArticleArea), numberOr(a[5], 1), object(a, 6)).self();
    });
    c->method<F>("ZeileSpeichern", [](F& f, Args&) { return f.ZeileSpeichern().self(); });
    c->method<F>("Preis", [object](F& f, Args& a) { return f.Preis(object(a, 0)).self(); });
    c->method<F>("Teil", [object](F& f, Args& a) { return f.Teil(object(a, 0)).self(); });
    c->method<F>("Preisaktivieren", [object](F& f, Args& a) { return f.Preisaktivieren(object(a, 0)).self(); });
    c->method<F>("RechnungSpeichern", [](F& f, Args& a) {
      return f.RechnungSpeichern(a[0], a[1].isText() ? a[1].text() : Text(), a[2]);
    });
    // Without a number as third argument the quantity is 1, here and in ArtikelWeniger.
    c->method<F>("ArtikelMehr", [](F& f, Args& a) {
      return f.ArtikelMehr(a[0], numberOr(a[1], kLineArea), a[2].isNumber() ? a[2].num() : 1).self();
    });
    c->method<F>("ArtikelWeniger", [](F& f, Args& a) {
      return f.ArtikelWeniger(a[0], numberOr(a[1], kLineArea), a[2].isNumber() ? a[2].num() : 1).self();
    });
    c->method<F>("RDatum", [](F& f, Args& a) { return Value(f.RDatum(a[0])); });
    c->method<F>("RechFolge", [](F& f, Args&) { return f.RechFolge().self(); });
    addBatchMethods(*c);
    return c;
  }();
  return *info;
}

// Makes RechFF known to program texts by name; creating one goes through make, so init has already
// run.
void registerRechFF() {
  rt::lang::registerClass(
      "RechFF", [](Args& a) -> rt::ObjectPtr { return RechFF::make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
}

}  // namespace sv::invoices
