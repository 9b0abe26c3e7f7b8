// The font slots of sheets: ZeichenSatz, the font of one slot chosen in the font dialog and
// written to the HP and the Epson field of the working printer-code record.
#include <algorithm>
#include <cmath>

#include "descriptions/formmgmt.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"

namespace sv::descriptions {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

// Splits a slot text by position: size in columns 1-2, the dot in 3, the family from 4 up to the
// style words. In "12.TIMES FETT" the style starts at 10, so len is 5 and the family "TIMES";
// without a style word the trimmed length less 3 gives the same 5.
SlotPreset slotPreset(const Text& slot) {
  const Text u = rt::upper(slot);
  long len;
  if (const long fett = rt::at(Text("FETT"), u)) len = fett - 5;
  else if (const long kurs = rt::at(Text("KURS"), u)) len = kurs - 5;
  else len = static_cast<long>(rt::rTrim(slot).size()) - 3;
  SlotPreset p;
  p.size = rt::val(rt::left(slot, 2)).num();
  p.family = len > 0 ? rt::subStr(slot, 4, len) : Text();
  p.bold = rt::at(Text("FETT"), u) != 0;
  p.italic = rt::at(Text("KURS"), u) != 0;
  return p;
}

// Unlike the stored slot text, the size has no leading blank here: size 8 gives "8.TIMES". An
// empty slot gives an empty text instead of "0.".
Text SlotPreset::font() const {
  if (family.empty() && size == 0) return Text();
  return rt::lTrim(rt::str(Value(size), 2, 0)) + Text(".") + family + Text(bold ? " FETT" : "") +
         Text(italic ? " KURSIV" : "");
}

namespace {

// Entry n, counted from 1, of a list of field numbers; 0 stands for no usable entry, which the
// caller takes as a reason to stop.
int fieldNumber(const Value& a, int n) {
  if (!a.isArray() || n < 1 || n > static_cast<int>(a.arr().size()) || !a.arr()[n - 1].isNumber()) return 0;
  return static_cast<int>(a.arr()[n - 1].num());
}

// Whether the dialog answered the font it opened on (the slot keeps its own spelling then).
bool sameFont(const Text& chosen, const Text& start) {
  const ui::FontSpec a = ui::parseFontName(chosen), b = ui::parseFontName(start);
  return a.valid && b.valid && a.points == b.points && a.family == b.family && a.bold == b.bold &&
         a.italic == b.italic && a.underline == b.underline;
}

void say(const Value& oDlg1, const Text& text) {
  Args a{Value(text), Value(), oDlg1};
  rt::lang::callFunction("ModalFen", a);
}

}  // namespace

// The slot number picks the entry at the same place in both field lists. All checks come before
// the selected area changes, so an unusable slot or a closed table returns with nothing to undo.
void ZeichenSatz(const Value& oDlg1, const Value& oListBox, const Value& aF1, const Value& aF2, const Value& nFNr) {
  const int slot = nFNr.isNumber() ? static_cast<int>(nFNr.num()) : 0;
  db::WorkArea& codes = db::areas().area(kPrinterArea);
  const int hp = fieldNumber(aF1, slot), ep = fieldNumber(aF2, slot);
  if (!codes.used() || !hp || !ep || hp > codes.fieldCount() || ep > codes.fieldCount()) return;
  const Value current = codes.fieldGet(hp);
  const int areaBefore = db::areas().selected();
  db::areas().select(kPrinterArea);

  // The dialog opens on the slot's own style: OK without a change must not make it plain.
  const Text start = slotPreset(current.isText() ? current.text() : Text()).font();
  ui::WindowPtr owner;
  if (auto w = oDlg1.as<ui::Window>()) owner = w->cargo.as<ui::Window>();
  const auto chosen = ui::dialogService().chooseFont(start, owner);
  // A cancelled dialog skips the writing just as an unchanged font does.
  if (chosen && !sameFont(*chosen, start)) {
    const long dot = rt::at(Text("."), *chosen);
    const double size = std::round(rt::val(rt::left(*chosen, dot - 1)).num());
    const Text name = dot ? rt::allTrim(rt::subStr(*chosen, dot + 1)) : Text();
    // Both fields get the same text, so the narrower one sets the limit; 3 characters go to the
    // two-digit size and the dot. Widths of 30 and 25 would leave 22 for the name.
    const long room = std::min(codes.field(hp).len, codes.field(ep).len) - 3;
    if (dot == 0 || size < 1 || size > 99) {
      say(oDlg1, Text::fromUtf8("Schriftgrößen von 1 bis 99 passen in die Schriftart; nichts geändert."));
    } else if (name.empty() || static_cast<long>(name.size()) > room) {
      say(oDlg1, Text::fromUtf8("Der Name der Schriftart ist länger als ") + rt::lTrim(rt::str(Value(double(room)))) +
                     Text::fromUtf8(" Zeichen; nichts geändert."));
    } else {
      Args lock{rt::lang::variableOrNil("oFVDA")};
      rt::lang::callFunction("Satzsp", lock);
      // The size is padded to two places, so 8 is stored as " 8." and the name still starts in
      // column 4, where slotPreset reads it.
      const Value text(rt::str(Value(size), 2, 0) + Text(".") + name);
      codes.fieldPut(hp, text);
      codes.fieldPut(ep, text);
      // Committed before the unlock, so the record is not released while the change is still
      // unwritten.
      codes.commit();
      codes.unlock(codes.recNo());
      // Refilling clears the list, so the slot is passed along to be marked again.
      fillFontList(oListBox.as<ui::ListBox>(), aF1, slot);
    }
  }
  // Reached after a cancel or a refusal too, so the caller gets its own area back.
  db::areas().select(areaBefore);
}

}  // namespace sv::descriptions
