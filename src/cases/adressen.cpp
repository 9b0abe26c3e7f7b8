#include "cases/adressen.h"

#include <filesystem>
#include <string>

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kStreetArea = 10;

struct Town {
  const char* test;   // contained in the upper-cased town text
  const char* name;   // written into the result
  const char* table;  // street table and its index, in the data directory
  const char* index;
};
constexpr Town kTowns[] = {
    {"ESSEN", "Essen", "Essen", "xessen"},
    {"DIN", "Dinslaken", "Din", "xdin"},
    {"KREFELD", "Krefeld", "Krefeld", "xkrefeld"},
};

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The street word "Straße"/"straße" as the tables keep it: "Str"/"str".
Text shortened(Text street) {
  for (const char* word : {"Straße", "straße"}) {
    const long at = rt::at(Text::fromUtf8(word), street);
    if (at > 0) street = rt::left(street, at + 2);
  }
  return street;
}

// The postcode row of a house number among the rows of one street, from the found row on.
Text postcodeOf(WorkArea& wa, const Text& street, const Text& house) {
  const int fStreet = wa.fieldPos("strasse"), fKind = wa.fieldPos("kennz"), fNr = wa.fieldPos("nr"),
            fPlz = wa.fieldPos("plz");
  if (fStreet == 0 || fKind == 0 || fNr == 0 || fPlz == 0)
    throw rt::Error(rt::ErrorCode::Argument, "street table without strasse, kennz, nr and plz", "Plz", {},
                    wa.table().path());
  const Text kind = wa.fieldGet(fKind).text();
  if (kind == Text("0")) return wa.fieldGet(fPlz).text();
  const double number = rt::val(house).num();
  // Rows of kind "1" hold even numbers, "2" odd ones.
  const Text wanted = static_cast<long long>(number) % 2 == 0 ? Text("1") : Text("2");
  for (;;) {
    const Text nr = wa.fieldGet(fNr).text();
    const double first = rt::val(rt::subStr(nr, 1, 4)).num();
    double last = rt::val(rt::subStr(nr, 9, 4)).num();
    if (last == 0) last = 999;
    if (wa.fieldGet(fKind).text() == wanted && first <= number && number <= last) return wa.fieldGet(fPlz).text();
    wa.skip(1);
    if (wa.eof() || rt::left(wa.fieldGet(fStreet).text(), static_cast<long>(street.size())) != street) return Text();
  }
}

}  // namespace

Text Plz(const Text& xstr, const Text& xort) {
  rt::db::AreaGuard back(rt::db::areas().selected());
  const Text town = rt::upper(xort);
  const Town* found = nullptr;
  for (const Town& t : kTowns)
    if (rt::at(Text(t.test), town) > 0) {
      found = &t;
      break;
    }
  if (!found) return rt::rTrim(xort);
  // A town without its table (regional data an installation may lack) is left as typed.
  if (!exists(rt::db::tablePath(found->table, {}, "Plz")) || !exists(rt::db::indexPath(found->index, {}, "Plz")))
    return rt::rTrim(xort);
  const Text name = rt::left(Text(found->name), 24);
  // Only "DIN" matched (Dingden, say): no postcode found leaves the user's town as it was.
  const bool guessed = rt::at(Text("DINSLAKEN"), town) == 0 && Text(found->test) == Text("DIN");
  const Text unknown = guessed ? rt::rTrim(xort) : Text("????? ") + name;

  rt::db::areas().select(kStreetArea);
  sv::startup::DBaufmachen(Value(found->table), Value(found->index), Value("S"));
  WorkArea& wa = rt::db::areas().current();
  if (!wa.used()) return unknown;

  const Text text = rt::rTrim(xstr);
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size() && digit == 0; ++i)
    if (text.at(i) >= '1' && text.at(i) <= '9') digit = i + 1;
  if (digit == 0) return unknown;
  const Text house = rt::rTrim(rt::subStr(text, static_cast<long>(digit), 5));
  const Text street = shortened(rt::rTrim(rt::left(text, static_cast<long>(digit) - 1)));
  if (!wa.seek(Value(street), false) || wa.eof()) return unknown;
  const Text plz = postcodeOf(wa, street, house);
  return plz.empty() ? unknown : rt::rTrim(plz + Text(" ") + name);
}

void registerAdressen() {
  rt::lang::registerFunction("Plz", [](rt::Args& a) { return Value(Plz(a[0].text(), a[1].text())); });
}

}  // namespace sv::cases
