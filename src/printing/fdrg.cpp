/*
 * Places texts and rules on a page and keeps track of where the next one goes. FdrG turns a column
 * and line into device units, draws in one presentation space, measures in a second one and writes
 * the new position back into the context's array. Pitches and offsets are read from program
 * variables by name on each call. The extents of texts on the latest base line are kept per
 * thread, so that inkReaching can tell what a widened amount would cover; newDevicePage drops
 * them.
 */
#include "printing/fdrg.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/print/printspace.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;

constexpr const char* kStartFont = "12.COURIER NEW";

// Slots when a job brings none: what is drawn, and what the measuring printer space measures.
const Text kDrawFallback[7] = {"12.COURIER NEW",      "10.ARIAL", "10.ARIAL FETT", "12.COURIER NEW FETT",
                               "10.TIMES NEW ROMAN", "10.TIMES NEW ROMAN FETT", "12.TIMES NEW ROMAN FETT KURSIV"};

// Slots 2, 3 and 5 to 7 take their font from the language messages, so the measured font can
// differ from the drawn one. The default case is slot 7, since slotFonts lets no other number
// through.
Text measureFallback(int slot) {
  using rt::sys::nationMsg;
  switch (slot) {
    case 1: return "12.COURIER NEW";
    case 2: return nationMsg(115);
    case 3: return nationMsg(116);
    case 4: return "12.COURIER NEW FETT";
    case 5: return nationMsg(127);
    case 6: return nationMsg(128);
    default: return nationMsg(129) + nationMsg(109) + nationMsg(108);
  }
}

rt::ui::PresSpace& spaceOf(const Value& v, const char* which) {
  if (auto ps = v.as<rt::ui::PresSpace>()) return *ps;
  throw rt::Error(rt::ErrorCode::Argument, std::string("No presentation space as ") + which, "FdrG", {v});
}

using rt::lang::variableOrNil;

// Text form over number; both must exist. Not above 0 (an empty offset field, the number 0 of one
// edition's text forms) counts as the standard pitch: a division by it has no result.
double pitch(const char* textForm, const char* numberForm, double standard) {
  double p = 0;
  if (rt::lang::variableExists(textForm) && rt::lang::variableExists(numberForm)) {
    const Value t = rt::lang::getVariable(textForm);
    // A text form "36" gives 36; an empty one falls back to the number form, and if that is 0 the
    // standard applies.
    p = rt::empty(t) ? number(rt::lang::getVariable(numberForm)) : number(t);
  }
  return p > 0 ? p : standard;
}

// A non-empty text form of an offset rewrites the number, on every call.
double offset(const char* textForm, const char* numberForm) {
  const Value t = variableOrNil(textForm);
  // The number outlives the text: after "50" is emptied again, the offset is still 50.
  if (!rt::empty(t)) rt::lang::setVariable(numberForm, Value(number(t)));
  return number(variableOrNil(numberForm));
}

Value array2(Value a, Value b) { return Value::array({std::move(a), std::move(b)}); }

// The texts drawn on the last base line of a space, left and right end, so that an amount widened
// to the left can see what it would cover.
struct LineInk {
  // Compared for identity only and never followed, so it may outlast the space.
  const void* space = nullptr;
  double y = 0;
  std::vector<std::pair<double, double>> spans;
};
thread_local LineInk tInk;

void noteInk(const void* space, double y, double x0, double x1) {
  // Only one base line is remembered; another space or height starts a new list. The exact
  // comparison of y holds because basePoint computes it just as FdrG does.
  if (tInk.space != space || tInk.y != y) tInk = {space, y, {}};
  tInk.spans.emplace_back(x0, x1);
}

// Both fonts of a slot as FdrG sets them: {drawing, measuring}; false for a slot outside the list.
bool slotFonts(int nFont, const Value& aSettings, Text& draw, Text& measure) {
  // A job's own list decides the number of slots and serves for drawing and measuring alike. An
  // empty list counts as none.
  const bool own = aSettings.isArray() && !aSettings.arr().empty();
  const std::size_t slots = own ? aSettings.arr().size() : 7;
  if (nFont < 1 || static_cast<std::size_t>(nFont) > slots) return false;
  draw = own ? element(aSettings, nFont).text() : kDrawFallback[nFont - 1];
  measure = own ? draw : measureFallback(nFont);
  return true;
}

}  // namespace

// ------------------------------------------------------------------ the context

rt::ui::PresSpace& PrintContext::drawing() const { return spaceOf(element(aPrinterPS, 1), "element 1"); }
rt::ui::PresSpace& PrintContext::measuring() const { return spaceOf(element(aPrinterPS, 2), "element 2"); }
// Numbered as paperOf builds them: 1 width, 2 height, 3 left, 4 bottom, 5 right, 6 top.
double PrintContext::paper(int n) const { return number(element(aPaper, n)); }
double PrintContext::column() const { return number(element(aPoSZ, 1)); }
double PrintContext::line() const { return number(element(aPoSZ, 2)); }
// Changes the array's elements, not the member, which is why it can be const.
void PrintContext::moveTo(double column, double line) const {
  setElement(aPoSZ, 1, Value(column));
  setElement(aPoSZ, 2, Value(line));
}
// The new context has a position array of its own, so drawing through it leaves this one's
// position alone, while spaces, fonts and paper stay common.
PrintContext PrintContext::at(const Value& pos) const {
  return {aPrinterPS, aFont, aPaper, array2(element(pos, 1), element(pos, 2))};
}

// The paper comes from the measuring space; if that is no printer space the list is empty.
PrintContext makeContext(const Value& drawing, const Value& measuring) {
  return {array2(drawing, measuring), array2(Value(kStartFont), Value(kStartFont)), paperOf(measuring),
          array2(Value(0), Value(0))};
}

// ------------------------------------------------------------------ printer spaces

Value PrinterPS(const Value& name, const Value& orientation) {
  auto printer = std::make_shared<rt::print::Printer>(name.isText() ? name.text() : Text());
  printer->setOrientation(static_cast<int>(number(orientation)));
  return Value(std::make_shared<rt::print::PrinterPresSpace>(printer));
}

Value DestroyDevice(const Value& oPS) {
  // The printer goes with the last reference to its space.
  if (auto ps = oPS.as<rt::print::PrinterPresSpace>()) ps->bind(nullptr);
  return Value();
}

Value paperOf(const Value& oPS) {
  auto ps = oPS.as<rt::print::PrinterPresSpace>();
  if (!ps) return Value::array();
  const rt::print::Paper& p = ps->paper();
  return Value::array({Value(p.width), Value(p.height), Value(p.left), Value(p.bottom), Value(p.right), Value(p.top)});
}

void newDevicePage(const Value& oPS) {
  // Done first and in every case: a line at the same height on the new page must not meet the old
  // page's texts.
  forgetLineInk();
  if (auto ps = oPS.as<rt::print::PrinterPresSpace>())
    if (ps->printer()->inDocument()) ps->printer()->newPage();
}

// ------------------------------------------------------------------ FdrG

double linePitch() { return pitch("cPpZ", "nPpZ", 42); }
double columnPitch() { return pitch("cPpS", "nPpS", 25); }

PagePlace pagePlace(double line, double column) {
  const Value paper = paperOf(PrinterPS(variableOrNil("cDruckerName"), Value(1)));
  const auto at = [&](int n) { return number(element(paper, n)); };
  // The offsets as FdrG reads them, without writing the number forms.
  const auto shift = [](const char* textForm, const char* numberForm) {
    const Value t = variableOrNil(textForm);
    return number(rt::empty(t) ? variableOrNil(numberForm) : t);
  };
  PagePlace p;
  p.width = at(1);
  p.height = at(2);
  p.x = column;
  p.y = line;
  // A line below 80 is a line number and is converted together with its column; from 80 on both
  // values are taken as device units already.
  if (line < 80) {
    p.y = at(6) - at(4) - shift("cPoffY", "nPoffY") - std::trunc(line * linePitch());
    p.x = shift("cPoffX", "nPoffX") + at(3) + std::trunc(column * columnPitch());
  }
  return p;
}

// Opens a printer space for each call, and answers 0 when the font cannot be set.
double textLength(const Text& text, const Text& font) {
  const Value ps = PrinterPS(variableOrNil("cDruckerName"), Value(1));
  auto space = ps.as<rt::print::PrinterPresSpace>();
  if (!space || !space->setFont(font)) return 0;
  return space->textBox(text)[4].x;
}

// The first character chooses between a rule and a text. The result is how far the pen moved, {0,
// 0} for rules; the context's fonts and position change as a side effect.
Value FdrG(const PrintContext& c, const Text& cText, int nFont, const Value& aSettings) {
  const double ppS = columnPitch();
  const double ppZ = linePitch();
  const double offX = offset("cPoffX", "nPoffX");
  const double offY = offset("cPoffY", "nPoffY");

  Text drawFont, measureFont;
  // Nothing is drawn for a bad slot and the position stays, though the offsets' number forms have
  // been rewritten by then.
  if (!slotFonts(nFont, aSettings, drawFont, measureFont)) {
    fault(rt::ErrorCode::Bound, "Font slot out of range", "FdrG", {Value(nFont), Value(cText)});
    return array2(Value(0), Value(0));
  }
  setElement(c.aFont, 1, Value(drawFont));
  setElement(c.aFont, 2, Value(measureFont));

  const double left = c.paper(3), bottom = c.paper(4), top = c.paper(6);
  double x = c.column(), y = c.line();
  if (y < 80) {
    y = top - bottom - offY - std::trunc(y * ppZ);
    x = offX + left + std::trunc(x * ppS);
  }
  rt::ui::PresSpace& draw = c.drawing();
  rt::ui::PresSpace& measure = c.measuring();
  draw.setFont(drawFont);
  measure.setFont(measureFont);

  rt::ui::PointF pen{0, 0};
  const char kind = cText.empty() ? '\0' : static_cast<char>(cText.at(0));
  // For a rule the rest of the text is its length: "%300" draws 300 units. A text that itself
  // begins with one of the three signs therefore cannot be printed as text.
  const double n = kind ? rt::val(rt::subStr(cText, 2)).num() : 0;
  switch (kind) {
    case '%':
      draw.line({x, y + ppZ / 2}, {x + n, y + ppZ / 2});
      break;
    case '_':
      draw.line({x, y - 10}, {x + n, y - 10});
      break;
    case '|':
      // Starts at the top of the line, in the middle of the column, and runs down by n.
      draw.line({x + ppS / 2, y + ppZ}, {x + ppS / 2, y + ppZ - n});
      break;
    default:
      draw.string({x, y}, cText);
      // Element 4 of the text box is the point where a following text would start.
      pen = measure.textBox(cText)[4];
      if (pen.x > 0) noteInk(&draw, y, x, x + pen.x);
  }
  // Back to columns and lines, also when device units came in. From column 4, a text 130 wide ends
  // at (100 + 130) / 25 = 9.2, stored as 9. The column is rounded, the line cut off.
  c.moveTo(rt::roundDecimal((x + pen.x - offX - left) / ppS, 0), std::trunc((top - bottom - offY - y - pen.y) / ppZ));
  return array2(Value(pen.x), Value(pen.y));
}

// The same conversion as in FdrG and to be kept equal to it, or inkReaching finds no match for the
// y given here. Like FdrG it rewrites the offsets' number forms.
SheetPoint basePoint(const PrintContext& c) {
  double x = c.column(), y = c.line();
  if (y < 80) {
    y = c.paper(6) - c.paper(4) - offset("cPoffY", "nPoffY") - std::trunc(y * linePitch());
    x = offset("cPoffX", "nPoffX") + c.paper(3) + std::trunc(x * columnPitch());
  }
  return {x, y};
}

// Gives 0 for a bad slot without raising a fault. The measuring space keeps the slot's font
// afterwards, but the context's font list is not updated.
double textWidth(const PrintContext& c, const Text& text, int nFont, const Value& aSettings) {
  Text drawFont, measureFont;
  if (text.empty() || !slotFonts(nFont, aSettings, drawFont, measureFont)) return 0;
  rt::ui::PresSpace& measure = c.measuring();
  measure.setFont(measureFont);
  return measure.textBox(text)[4].x;
}

// Finds the right end of the texts that overlap the stretch between from and before. With texts at
// 100 to 230 and 300 to 350, the stretch 200 to 320 gives 350; a text that merely touches an end
// does not count. No value means nothing is in the way or another line was drawn last.
std::optional<double> inkReaching(const PrintContext& c, double y, double from, double before) {
  std::optional<double> right;
  if (tInk.space != &c.drawing() || tInk.y != y) return right;
  for (const auto& [x0, x1] : tInk.spans)
    if (x0 < before && x1 > from) right = std::max(right.value_or(x1), x1);
  return right;
}

// The null space left here equals no real one, so the next query finds nothing.
void forgetLineInk() { tInk = {}; }

}  // namespace sv::printing
