#include "insurance/vollmacht.h"

#include <string>

#include "insurance/insurance.h"
#include "insurance/verwandt.h"
#include "printing/lineprint.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/value/functions.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

// A field of a work area; an empty text when the area lacks it (that row prints empty).
Value fieldOf(db::WorkArea& wa, const char* name) {
  const int pos = wa.used() ? wa.fieldPos(name) : 0;
  return pos > 0 ? wa.fieldGet(pos) : Value(Text());
}
Text trimmed(const Value& v) { return v.isText() ? rt::rTrim(v.text()) : Text(); }
void say(int row, int col, const Value& v) { sv::printing::Sage(Value(row), Value(col), v); }

// The characters a line of the form holds in its font.
constexpr std::size_t kLineWidth = 83;

// A text from column col on kept on the sheet: what does not fit goes onto the next line, broken
// after a blank or a hyphen where there is one (a word longer than the line is cut).
void sayWrapped(int row, int col, const Text& text) {
  const std::size_t room = kLineWidth - static_cast<std::size_t>(col);
  std::string rest = text.bytes();
  for (int line = 0; line < 2 && !rest.empty(); ++line) {
    std::size_t cut = rest.size();
    if (line == 0 && rest.size() > room) {
      const std::size_t at = rest.find_last_of(" -", room);
      cut = at != std::string::npos && at > 0 ? (rest[at] == '-' ? at + 1 : at) : room;
    }
    if (cut > room) cut = room;
    std::string piece = rest.substr(0, cut);
    rest = rest.substr(cut);
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
    say(row + line, col, Value(Text::fromBytes(std::move(piece))));
  }
}

void fullForm(db::WorkArea& insurer) {
  db::WorkArea& best = db::areas().area(1);
  const auto c = [&](const char* f) { return fieldOf(best, f); };
  sv::printing::Drucker_anW(Value(2));
  say(10, 6, fieldOf(insurer, "name1"));
  say(11, 6, fieldOf(insurer, "name2"));
  say(12, 6, fieldOf(insurer, "strasse"));
  say(14, 6, fieldOf(insurer, "plz_ort"));
  say(22, 52, c("gestorben"));
  const Value anrede = c("anrede");
  const bool his = anrede.isText() && anrede.text().bytes().starts_with("H");
  // Verwum first: its ending belongs to the word it finds.
  const Text word = Verwum(c("ansp_bez"));
  const Value ending = rt::lang::variableOrNil("cDDD6");
  say(29, 23, Value(Text(his ? "meines " : "meiner ") + word + (ending.isText() ? ending.text() : Text())));
  say(31, 23, Value(trimmed(anrede) + Text(" ") + trimmed(c("vorname")) + Text(" ") + trimmed(c("name"))));
  say(33, 16, c("geb_datum"));
  say(33, 48, c("geb_in"));
  say(35, 16, c("gestorben"));
  say(35, 48, c("verst_in"));
  const Value cause = c("todesurs");
  if (cause.isText() && !rt::allTrim(rt::left(cause.text(), 5)).empty())
    say(37, 6, Value(Text("Todesursache: ") + cause.text()));
  say(41, 6, Value(trimmed(fieldOf(insurer, "name1"))));
  say(42, 6, Value(trimmed(fieldOf(insurer, "name2"))));
  say(51, 11, Value(trimmed(c("ansp_bez"))));
}

void shortForm() {
  db::areas().select(1);
  db::WorkArea& best = db::areas().area(1);
  const auto c = [&](const char* f) { return trimmed(fieldOf(best, f)); };
  sv::printing::Drucker_anW(Value(2));
  // Each fills its line and the free one below it.
  sayWrapped(19, 30, c("vorname") + Text(" ") + c("name"));
  sayWrapped(21, 30, c("strasse") + Text(", ") + c("plz_ort"));
  say(27, 12, Value(rt::today()));
}

}  // namespace

void Vollmacht() {
  const int before = db::areas().selected();
  struct Back {
    int area;
    ~Back() { db::areas().select(area); }
  } back{before};
  if (!caseOrTone()) return;
  printOnLines([&] {
    if (rt::upper(rt::sys::editionName()).bytes() == "DURMIX.EXE") fullForm(db::areas().area(before));
    else shortForm();
    sv::printing::NeueSeite();
    sv::printing::Drucker_aus();
  });
}

void registerVollmacht() {
  rt::lang::registerFunction("Vollmacht", [](Args&) {
    Vollmacht();
    return Value();
  });
}

}  // namespace sv::insurance
