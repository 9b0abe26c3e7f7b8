#pragma once
// What the two reports share: a column's value, its placement, the printing of its value, the row
// block of the continuation header and the interim rows, and the report's area given back.
#include <cstdint>
#include <string_view>

#include "printing/fdrg.h"
#include "printing/layout.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/value/value.h"

namespace sv::printing::reports {

using rt::lang::variableOrNil;

// A font slot of a row (tfont, ffont) as a whole number.
int slotOf(const rt::Value& row, int column);

// The column's value: bereich and feld go into cB and cFd; a bereich beginning with "v" evaluates
// feld where the report stands, any other in the area that bereich names. An empty feld has no
// value.
rt::Value columnValue(const rt::Value& column);

// The position of a row or column: 1 or more absolute, below 1 relative to the current one.
void takePosition(const PrintContext& c, double zeile, double spalte);

// A column takes its position when its value is not empty or it has no font; otherwise it keeps
// the line and moves one column right, so an empty optional column takes no line.
void place(const PrintContext& c, const rt::Value& column, const rt::Value& value);

// Prints a text in a slot unless it is empty.
void out(const PrintContext& c, const rt::Text& text, int slot, const rt::Value& aSchrift);

// A column's value by its type, in the field font when that is above 0: texts without trailing
// blanks, numbers other than 0 as amounts, dates by DToC.
void printValue(const PrintContext& c, const rt::Value& value, int ffont, const rt::Value& aSchrift, bool picture);

// A field of the record a report stands on; a missing field is a fault for the handler (NIL).
rt::Value recordField(rt::db::WorkArea& w, const char* name);

// Whether a column is a page-end column and, when it lies past Val(cZeiMax), the page overflows.
bool pastLastLine(const PrintContext& c, const rt::Value& column);

// The report's area, selected while the report runs; its record (and, once kept, its filter) and
// the area selected before are given back when it goes, also when the report fails.
class ReportArea {
 public:
  // Faults to the handler when cArea names no open area; then `area()` is null.
  explicit ReportArea(const rt::Text& cArea);
  ~ReportArea();
  ReportArea(const ReportArea&) = delete;
  ReportArea& operator=(const ReportArea&) = delete;

  rt::db::WorkArea* area() const { return area_; }
  void keepFilter();

 private:
  int oldArea_;
  rt::db::WorkArea* area_ = nullptr;
  std::uint32_t recno_ = 0;
  bool filterKept_ = false;
  rt::db::Expr filter_;
  rt::Text filterText_;
};

}  // namespace sv::printing::reports
