/*
 * Supplies the steps the reports share: evaluating a column in its work area, moving the pen,
 * printing a value, and printing the sheet rows needed at a page end. All of them move one
 * position held by the print context, so each step starts where the one before ended. ReportArea
 * brackets a report's work on an area, restoring record, filter and selection when it goes out of
 * scope.
 */
#include "printing/reportcolumns.h"

#include <algorithm>
#include <string>

#include "printing/reports.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace reports {

using rt::Text;
using rt::Value;


int slotOf(const Value& row, int column) { return static_cast<int>(number(element(row, column))); }

Value columnValue(const Value& column) {
  const Value& bereich = element(column, col::bereich);
  const Value& feld = element(column, col::feld);
  // Both are set before the evaluation, so the column's expression can read them.
  rt::lang::setVariable("cB", bereich);
  rt::lang::setVariable("cFd", feld);
  const Text source = feld.isText() ? rt::allTrim(feld.text()) : Text();
  if (source.empty()) return Value();
  // An area text beginning with "v" means no work area: the expression is evaluated with the
  // current selection untouched.
  if (begins(bereich, "v")) return evaluateText(source);
  // A blank area text stands for the area selected now.
  const int area = rt::allTrim(bereich.text()).empty() ? rt::db::areas().selected() : areaFor(bereich);
  if (area <= 0) {
    // If fault returns, the column simply has the value NIL.
    fault(rt::ErrorCode::Alias, "Alias does not exist", "report column", {bereich});
    return Value();
  }
  rt::db::AreaGuard guard(area);
  return evaluateText(source);
}

void takePosition(const PrintContext& c, double zeile, double spalte) {
  c.moveTo(spalte < 1 ? c.column() - spalte : spalte, zeile < 1 ? c.line() - zeile : zeile);
}

// An empty value in a column that has a font does not take the column's place; the pen moves one
// column right on the same line. A column with neither font always takes its place, so it can
// serve as a pure move.
void place(const PrintContext& c, const Value& column, const Value& value) {
  if (!rt::empty(value) || (slotOf(column, col::tfont) == 0 && slotOf(column, col::ffont) == 0))
    takePosition(c, number(element(column, col::zeile)), number(element(column, col::spalte)));
  else
    c.moveTo(c.column() + 1, c.line());
}

void out(const PrintContext& c, const Text& text, int slot, const Value& aSchrift) {
  if (!text.empty()) FdrG(c, text, slot, aSchrift);
}

// A zero prints nothing here, unlike in rowBlock; so do NIL and logical values.
void printValue(const PrintContext& c, const Value& value, int ffont, const Value& aSchrift, bool picture) {
  if (ffont <= 0) return;
  if (value.isText()) out(c, rt::trim(value.text()), ffont, aSchrift);
  else if (value.isNumber() && value.num() != 0)
    printAmount(c, rt::trim(amount(value, picture)), ffont, aSchrift, amountWidth(picture));
  else if (value.isDate()) out(c, rt::dToC(value.date()), ffont, aSchrift);
}

Value recordField(rt::db::WorkArea& w, const char* name) {
  const int pos = w.fieldPos(name);
  if (pos > 0) return w.fieldGet(pos);
  fault(rt::ErrorCode::NoVariable, "Field does not exist", name);
  return Value();
}

// Only columns with na "1" are tested; for the others the answer is false wherever the pen stands.
bool pastLastLine(const PrintContext& c, const Value& column) {
  return same(element(column, col::na), "1") && c.line() > number(variableOrNil("cZeiMax"));
}

// The old selection is noted before anything can fail. If the area is not usable the constructor
// returns early, and users have to check area() for null.
ReportArea::ReportArea(const Text& cArea) : oldArea_(rt::db::areas().selected()) {
  const int n = areaFor(Value(cArea));
  rt::db::WorkArea* w = n > 0 ? rt::db::areas().find(n) : nullptr;
  if (!w || !w->used()) {
    fault(rt::ErrorCode::Alias, "Alias does not exist", "report", {Value(cArea)});
    return;
  }
  area_ = w;
  // Noted before the report moves through the records, so the destructor can return to it.
  recno_ = w->recNo();
  rt::db::areas().select(n);
}

// Needs an area that was opened, and has to be called before the report sets its own filter;
// otherwise the report's filter would be the one restored.
void ReportArea::keepFilter() {
  filterKept_ = true;
  filter_ = area_->filterExpr();
  filterText_ = area_->filterText();
}

ReportArea::~ReportArea() {
  try {
    if (area_ && area_->used()) {
      if (filterKept_) {
        // An area that had no filter before gets none back.
        if (filter_) area_->setFilter(filter_, filterText_);
        else area_->clearFilter();
      }
      area_->goTo(recno_);
    }
  } catch (...) {
    // The record could not be read again; the area selected before still comes back.
  }
  // Outside the try block, so the old selection returns even when the record could not be
  // restored.
  rt::db::areas().select(oldArea_);
}

namespace {

bool isInterimRow(const Value& seite) { return seite.isText() && rt::upper(seite.text()).view() == "Z"; }
bool isBackRow(const Value& seite) { return same(seite, "2"); }

// Prints the rows of one kind in sheet order, each at its own position: the standard font goes
// into the row, na "Z" changes the page, "&" values are evaluated, zeros print, and a value of
// NIL takes no line. Answers the lowest line a row took since the last page change.
template <class Kind>
double rowBlock(const PrintContext& c, const Value& aSchrift, const Value& aBlatt, const Pages& pages, Kind kind) {
  double lowest = c.line();
  if (!aBlatt.isArray()) return lowest;
  const double standard = number(variableOrNil("nStandardFont"));
  const bool picture = amountsByPicture();
  for (std::size_t i = 0; i < aBlatt.arr().size(); ++i) {
    const Value row = aBlatt.arr()[i];
    if (!kind(element(row, col::seite))) continue;
    // Only slots already in use are replaced; a slot of 0 stays 0 and its part stays unprinted.
    if (standard != 0)
      for (int f : {col::tfont, col::ffont})
        if (number(element(row, f)) != 0) setElement(row, f, Value(standard));
    const int tfont = slotOf(row, col::tfont), ffont = slotOf(row, col::ffont);
    const double zeile = number(element(row, col::zeile));
    takePosition(c, zeile, number(element(row, col::spalte)));
    if (beginsUpper(element(row, col::na), "Z")) {
      pageChange(c, aSchrift, pages);
      // The lines of the page just left no longer count, so the maximum starts again from the new
      // position.
      lowest = c.line();
      continue;
    }
    // Kept so that a row which turns out to be NIL can be taken out of the maximum again.
    const double lowestBefore = lowest;
    lowest = std::max(lowest, c.line());
    const Value& text = element(row, col::text);
    const Text shown = text.isText() ? rt::trim(text.text()) : Text();
    const Value& feld = element(row, col::feld);
    // No field at all: the row is a plain label.
    if (feld.isNil()) {
      if (tfont > 0) out(c, shown, tfont, aSchrift);
      continue;
    }
    Value value = feld;
    bool figure = false;
    if (begins(feld, "&")) {
      // The evaluation starts after the "&": "&a+b" is evaluated as "a+b".
      value = evaluateText(rt::subStr(feld.text(), 2));
      // The amount becomes text here, so the flag remembers that it still has to be printed with
      // the width of an amount.
      figure = value.isNumber();
      if (figure) value = Value(amount(value, picture));
    }
    const auto printText = [&] {
      // A label that itself begins with "&" is not printed.
      if (!begins(text, "&") && tfont > 0) out(c, shown, tfont, aSchrift);
    };
    if (value.isText()) {
      printText();
      if (ffont > 0 && figure) printAmount(c, rt::trim(value.text()), ffont, aSchrift, amountWidth(picture));
      else if (ffont > 0) out(c, rt::trim(value.text()), ffont, aSchrift);
    } else if (value.isNumber()) {
      printText();
      if (ffont > 0) printAmount(c, rt::trim(amount(value, picture)), ffont, aSchrift, amountWidth(picture));
    } else if (value.isDate()) {
      printText();
      if (ffont > 0) out(c, rt::dToC(value.date()), ffont, aSchrift);
    } else if (value.isNil() && zeile < 1) {
      c.moveTo(c.column(), c.line() + zeile);
      lowest = lowestBefore;
    }
  }
  return lowest;
}

}  // namespace

}  // namespace reports

using rt::Value;

void Kopf2(const PrintContext& c, const Value& aSchrift, const Value& aBlatt, const Pages& pages) {
  // Relative rows of the header then count from the top of the page instead of from the last
  // printed line.
  c.moveTo(c.column(), 0);
  bool pageRow = false;
  if (aBlatt.isArray())
    for (const Value& row : aBlatt.arr())
      pageRow = pageRow || (same(element(row, col::seite), "2") && beginsUpper(element(row, col::na), "Z"));
  // Without a row that ends the page, the header would print over the page just filled.
  if (!pageRow) pageChange(c, aSchrift, pages);
  // What follows the header goes below its lowest row, whatever order its rows come in.
  const double lowest = reports::rowBlock(c, aSchrift, aBlatt, pages, reports::isBackRow);
  c.moveTo(c.column(), lowest);
}

// The lowest line is not used here: the pen stays where the last interim row left it.
void Zwischen(const PrintContext& c, const Value& aSchrift, const Value& aBlatt, const Pages& pages) {
  reports::rowBlock(c, aSchrift, aBlatt, pages, reports::isInterimRow);
}

namespace {

PrintContext contextAt(rt::Args& a, std::size_t i) { return {a[i], a[i + 1], a[i + 2], a[i + 3]}; }

// aSegments and nSegment at i and i + 1; nSegment by reference, or a place of its own.
Pages pagesAt(rt::Args& a, std::size_t i) {
  // Anything but an array gives an empty list of its own, which the caller does not see.
  const Value segments = a[i].isArray() ? a[i] : Value::array();
  return {segments, a.isRef(i + 1) ? a.ref(i + 1) : rt::lang::elementRef(Value::array({a[i + 1]}).arrayPtr(), 1)};
}

// A missing or non-text argument counts as an empty text.
rt::Text textAt(rt::Args& a, std::size_t i) { return a[i].isText() ? a[i].text() : rt::Text(); }

// The arguments of both reports; the filtered one has its condition after cRAV (shift 1).
Report reportOf(rt::Args& a, std::size_t shift) {
  // Unshifted, the context takes a[6] to a[9], the fonts a[10], the sheet a[11] and the pages
  // a[12] and a[13]. With shift 1 each moves up by one, which leaves a[6] for the condition.
  const std::size_t p = 6 + shift;
  return {a[0], rt::allTrim(textAt(a, 1)), rt::allTrim(textAt(a, 2)), a[4], textAt(a, 5), contextAt(a, p),
          a[p + 4], a[p + 5], pagesAt(a, p + 6)};
}

}  // namespace

void registerReportFunctions() {
  using rt::lang::registerFunction;
  registerFunction("RepDruck1G", [](rt::Args& a) { return Value(RepDruck1G(reportOf(a, 0))); });
  registerFunction("RepDruck2G", [](rt::Args& a) { return RepDruck2G(reportOf(a, 1), a[6]); });
  // Context, fonts, sheet and pages follow each other from a[0]; the answer is NIL, as the result
  // lies in the pen position and the segments.
  registerFunction("Kopf2", [](rt::Args& a) {
    Kopf2(contextAt(a, 0), a[4], a[5], pagesAt(a, 6));
    return Value();
  });
  registerFunction("Zwischen", [](rt::Args& a) {
    Zwischen(contextAt(a, 0), a[4], a[5], pagesAt(a, 6));
    return Value();
  });
}

}  // namespace sv::printing
