#include "descriptions/listings.h"

#include <string_view>
#include <utility>
#include <vector>

#include "printing/lineprint.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"

namespace sv::descriptions {

using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace lp = sv::printing;

namespace {

// One column of the current row by name, as stored; blank when the table lacks it.
Value field(db::WorkArea& wa, std::string_view name) {
  const int n = wa.fieldPos(name);
  return n ? wa.fieldGet(n) : Value(Text());
}

void say(double row, double col, const Value& v) { lp::Sage(Value(row), Value(col), v); }

// Characters from..from+len-1 of a text column behind "T: " or "F: ".
Value part(const char* prefix, const Value& v, long from, long len) {
  const Text t = v.isText() ? v.text() : Text();
  return Value(Text(prefix) + rt::subStr(t, from, len));
}

struct Listing {
  const char* title;
  std::vector<const char*> headers;  // rows 4, 5, ...
  int blockLines;
  // Prints the current row's block from line r; false: the listing ends before this row.
  bool (*block)(db::WorkArea& wa, double r);
};

void print(const Listing& l) {
  db::WorkArea& wa = db::areas().current();
  if (!wa.used()) return;
  const std::uint32_t rec = wa.recNo();
  wa.suspendNotifications();
  lp::Drucker_anW(Value(2));
  wa.goTop();
  say(2, 8, Value(Text::fromUtf8(l.title) + Text::fromUtf8(wa.alias())));
  double line = 6;
  bool printed = false;
  while (!wa.eof()) {
    if (line == 6) {
      if (printed) lp::NeueSeite();
      double h = 4;
      for (const char* header : l.headers) say(h++, 6, Value(Text(header)));
    }
    if (!l.block(wa, line)) break;
    printed = true;
    line += l.blockLines - 1;
    wa.skip(1);
    line = line > 60 ? 6 : line + 1;
  }
  lp::NeueSeite();
  lp::Drucker_aus();
  wa.goTo(rec);
  wa.resumeNotifications();
  // A listing printed to a file is not on the printer: say where it is.
  if (const auto pdf = lp::pdfOfLastPrint())
    rt::ui::msgBox(Text::fromUtf8("Die Liste steht in der Datei " + pdf->string() + "."), Text("Liste"));
}

bool sheetBlock(db::WorkArea& wa, double r) {
  const Value seite = field(wa, "seite");
  if (seite.isText() && seite.text() == Text("e")) return false;
  say(r, 6, seite);
  say(r, 8, field(wa, "na"));
  say(r, 11, field(wa, "prompt"));
  say(r, 32, field(wa, "tfont"));
  say(r, 35, field(wa, "ffont"));
  say(r, 38, field(wa, "zeile"));
  say(r, 45, field(wa, "spalte"));
  say(r, 55, field(wa, "bereich"));
  const Value text = field(wa, "text"), feld = field(wa, "feld");
  say(r + 1, 6, part("T: ", text, 1, 70));
  say(r + 2, 6, part("T: ", text, 71, 30));
  say(r + 3, 6, part("F: ", feld, 1, 70));
  say(r + 4, 6, part("F: ", feld, 71, 30));
  return true;
}

bool screenBlock(db::WorkArea& wa, double r) {
  static constexpr std::pair<const char*, int> kLine1[] = {
      {"field_name", 6}, {"field_type", 17}, {"field_len", 20}, {"field_dec", 26}, {"field_pos", 31}, {"spaf", 36},
      {"zeif", 41},      {"brf", 46},        {"hof", 50},       {"tab_stop", 54},  {"zahl_form", 57}};
  static constexpr std::pair<const char*, int> kLine2[] = {{"spat", 36}, {"zeit", 41}, {"brt", 46}, {"hot", 50}};
  for (const auto& [name, col] : kLine1) say(r, col, field(wa, name));
  for (const auto& [name, col] : kLine2) say(r + 1, col, field(wa, name));
  const Value text = field(wa, "text");
  say(r + 2, 6, part("T: ", text, 1, 70));
  say(r + 3, 6, part("T: ", text, 71, 70));
  return true;
}

}  // namespace

void FormBDruck() {
  print({"Beschreibung des Formulars :", {"S Na Prompt               TF FF  Zeile Spalte Bereich"}, 5, &sheetBlock});
}

void FormSDruck() {
  print({"Beschreibung der BS-Maske :",
         {"Name      Typ LEN   DEC  POS  SPAF ZEIF BRF HOF TS ZahlForm",
          "                              SPAT ZEIT BRT HOT"},
         4,
         &screenBlock});
}

void registerListings() {
  rt::lang::registerFunction("FormBDruck", [](rt::Args&) {
    FormBDruck();
    return Value();
  });
  rt::lang::registerFunction("FormSDruck", [](rt::Args&) {
    FormSDruck();
    return Value();
  });
}

}  // namespace sv::descriptions
