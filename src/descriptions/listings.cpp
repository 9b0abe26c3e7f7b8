#include "descriptions/listings.h"

#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printing/lineprint.h"
#include "rt/db/db.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/print/printer.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"

namespace sv::descriptions {

using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace lp = sv::printing;
namespace fs = std::filesystem;

namespace {

// One column of the current row by name, as stored; blank when the table lacks it.
Value field(db::WorkArea& wa, std::string_view name) {
  const int n = wa.fieldPos(name);
  return n ? wa.fieldGet(n) : Value(Text());
}

void say(double row, double col, const Value& v) { lp::Sage(Value(row), Value(col), v); }

// A value cut to the width of its column so that it never runs into the next one: texts without
// their trailing blanks, numbers without blanks and, when whole, without decimals ("60", not
// "  60.0").
Value fit(const Value& v, int width) {
  Text t;
  if (v.isNumber()) {
    const bool whole = v.num() == static_cast<double>(static_cast<long long>(v.num()));
    t = rt::allTrim(whole ? Text::fromUtf8(std::to_string(static_cast<long long>(v.num()))) : rt::str(v));
  } else if (v.isText()) {
    t = rt::rTrim(v.text());
  } else {
    return v;
  }
  return Value(rt::left(t, width));
}

// The columns of a block line: each value fitted to the room up to the next column (the last one
// to the line).
void sayColumns(db::WorkArea& wa, double row, std::initializer_list<std::pair<const char*, int>> columns) {
  for (auto c = columns.begin(); c != columns.end(); ++c) {
    const auto next = std::next(c);
    const int width = next == columns.end() ? 70 : next->second - c->second - 1;
    say(row, c->second, fit(field(wa, c->first), width));
  }
}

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

// The description the rows are of: the editor edits a work copy of it under a name of its own,
// the description's name is the editor's cDatei.
Text described(db::WorkArea& wa) {
  if (fs::path(wa.table().path()) == fs::path(db::tablePath("s_temp"))) {
    const Value name = rt::lang::variableOrNil("cDatei");
    if (name.isText() && !rt::allTrim(name.text()).empty()) return rt::allTrim(name.text());
  }
  return Text::fromUtf8(wa.alias());
}

void print(const Listing& l) {
  db::WorkArea& wa = db::areas().current();
  if (!wa.used()) return;
  const std::uint32_t rec = wa.recNo();
  // The listing says itself where its file went.
  const rt::print::PdfNotice ownWords;
  wa.suspendNotifications();
  lp::Drucker_anW(Value(2));
  wa.goTop();
  say(2, 8, Value(Text::fromUtf8(l.title) + described(wa)));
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
  sayColumns(wa, r, {{"seite", 6}, {"na", 8}, {"prompt", 11}, {"tfont", 32}, {"ffont", 35}, {"zeile", 38},
                     {"spalte", 45}, {"bereich", 55}});
  const Value text = field(wa, "text"), feld = field(wa, "feld");
  say(r + 1, 6, part("T: ", text, 1, 70));
  say(r + 2, 6, part("T: ", text, 71, 30));
  say(r + 3, 6, part("F: ", feld, 1, 70));
  say(r + 4, 6, part("F: ", feld, 71, 30));
  return true;
}

bool screenBlock(db::WorkArea& wa, double r) {
  sayColumns(wa, r, {{"field_name", 6}, {"field_type", 17}, {"field_len", 20}, {"field_dec", 26}, {"field_pos", 31},
                     {"spaf", 36}, {"zeif", 41}, {"brf", 46}, {"hof", 50}, {"tab_stop", 54}, {"zahl_form", 57}});
  sayColumns(wa, r + 1, {{"spat", 36}, {"zeit", 41}, {"brt", 46}, {"hot", 50}});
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
