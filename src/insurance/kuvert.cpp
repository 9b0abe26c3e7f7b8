#include "insurance/kuvert.h"

#include "cases/caseguard.h"
#include "insurance/insurance.h"
#include "printing/lineprint.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "startup/access.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

// f14 of the data directory's settings, read in a free work area (area 9 may hold appointments
// or the cash book); "" when it cannot be read.
Text envelopePosition() {
  const int before = db::areas().selected();
  int free = 1;
  while (db::areas().area(free).used()) ++free;
  db::areas().select(free);
  Text f14;
  if (sv::startup::access::open(Text("mwstdat"), Value(), "S")) {
    db::WorkArea& wa = db::areas().area(free);
    const int pos = wa.fieldPos("f14");
    if (pos > 0 && !wa.eof() && wa.fieldGet(pos).isText()) f14 = wa.fieldGet(pos).text();
    wa.close();
  }
  db::areas().select(before);
  return f14;
}

// A pair of the position read as a number: leading blanks or zeros allowed, else 0.
int numberAt(const Text& t, std::size_t from) {
  const std::string& b = t.bytes();
  if (from >= b.size()) return 0;
  const Value v = rt::val(Text::fromBytes(b.substr(from, 2)));
  return v.isNumber() ? static_cast<int>(v.num()) : 0;
}

bool hpPrinter() {
  const Value v = rt::lang::variableOrNil("cDrucker");
  return v.isText() && v.text().bytes() == "HP";
}

bool printerRoute() {
  const Value v = rt::lang::variableOrNil("cLPT");
  return v.isText() && v.text().bytes().starts_with("LPTA");
}

void say(int row, int col, const Value& text) { sv::printing::Sage(Value(row), Value(col), text); }

// A line of the address by name: a field of the selected area, else a visible variable; NIL
// without either (looked up, never compiled from a text).
Value addressLine(const char* name) {
  db::WorkArea& wa = db::areas().current();
  if (wa.used())
    if (const int pos = wa.fieldPos(name); pos > 0) return wa.fieldGet(pos);
  if (rt::lang::variableExists(name)) return rt::lang::getVariable(name);
  return Value();
}

void fixedEnvelope(int firstRow) {
  const Value lines[] = {addressLine("name1"), addressLine("name2"), addressLine("strasse"), addressLine("plz_ort")};
  const int rows[] = {firstRow, firstRow + 1, firstRow + 2, firstRow + 4};
  printOnLines([&] {
    sv::printing::Drucker_anW(Value(2));
    // A name nothing supplies leaves its line empty.
    for (int i = 0; i < 4; ++i)
      if (!lines[i].isNil()) say(rows[i], 45, lines[i]);
    sv::printing::NeueSeite();
    sv::printing::Drucker_aus();
  });
}

}  // namespace

bool AdressKuvert(const Value& name1, const Value& name2, const Value& strasse, const Value& plz_ort) {
  // The envelope of a deleted case's letter is not printed either.
  if (!sv::cases::caseAlive(Value())) return false;
  const int before = db::areas().selected();
  const Text f14 = envelopePosition();
  const int row = numberAt(f14, 0), col = numberAt(f14, 3);
  const bool hp = hpPrinter();
  // The commands would print as characters on a printer: there the page itself turns.
  const bool commands = hp && !printerRoute();
  printOnLines([&] {
    sv::printing::Drucker_anW(Value(2), hp ? 2 : 1);
    if (commands) say(0, 0, Value(Text("\x1b&l1O")));
    say(row, col, name1);
    say(row + 1, col, name2);
    say(row + 2, col, strasse);
    say(row + 3, col, plz_ort);
    if (commands) say(row + 4, 0, Value(Text("\x1b&l0O")));
    sv::printing::NeueSeite();
    sv::printing::Drucker_aus();
  });
  db::areas().select(before);
  return true;
}

void KuvertKlein() { fixedEnvelope(13); }
void KuvertGross() { fixedEnvelope(21); }

void registerKuvert() {
  rt::lang::registerFunction("AdressKuvert", [](Args& a) { return Value(AdressKuvert(a[0], a[1], a[2], a[3])); });
  rt::lang::registerFunction("KuvertKlein", [](Args&) {
    KuvertKlein();
    return Value();
  });
  rt::lang::registerFunction("KuvertGross", [](Args&) {
    KuvertGross();
    return Value();
  });
}

}  // namespace sv::insurance
