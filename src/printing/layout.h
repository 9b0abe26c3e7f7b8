#pragma once
// The layout engine: a sheet's rows laid out once, in list order, through FdrG, with page
// changes, report runs, pictures, the memo of the order and the totals, on a recording space
// (the preview: one segment per page) or on a printer (print mode: one device page per page).
// docs/sheets.md.
#include <functional>

#include "printing/fdrg.h"
#include "rt/value/value.h"

namespace sv::printing {

// Where the pages go: in preview mode aSegments collects the ids of the finished pages' segments
// and nSegment holds the open one; an empty nSegment is print mode.
struct Pages {
  rt::Value aSegments;
  rt::RefPtr nSegment;
  bool preview() const;
};

// Amounts as sheets print them: eight characters with two decimals (Str(v, 8, 2)), or through
// cPicture (picture true) in the edition that wants it and when the sheet sets the decimal comma.
// A figure that does not fit gets the room it needs (more characters, the same right end) instead
// of asterisks.
bool amountsByPicture();
rt::Text amount(const rt::Value& v, bool picture);
rt::Text amountText(double v);
// The characters of an amount that fits its picture (8 without one).
std::size_t amountWidth(bool picture);
// Draws an amount's text (amount() less its trailing blanks) at the context's position. One wider
// than `usual` characters takes its extra characters to the left, so it ends where the amounts of
// its column end; where the line already holds a text there, or the paper ends, it keeps a blank
// clear of them and reaches past the column's right edge, and the user is told once a print.
void printAmount(const PrintContext& c, const rt::Text& shown, int slot, const rt::Value& aSchrift,
                 std::size_t usual);

// Lays out aBlatt (a row list) from the context's position. Reads and writes the request's
// variables by name (cZweiseitjn, nLetzteZeile, aSeitZ, the totals ...); runs the reports
// RepDruck1G / RepDruck2G by name on upper-case report rows. Answers NIL.
rt::Value Blatt_Aufbau(const PrintContext& c, const rt::Value& aSchrift, const rt::Value& aBlatt,
                       const rt::Value& cCP, const Pages& pages);

// One page change of a layout: preview mode closes the open segment, lists it and opens the
// next; print mode prints the page-count text (aSeitZ) and starts a new device page; nSeitNr + 1.
// The reports change pages through it too.
void pageChange(const PrintContext& c, const rt::Value& aSchrift, const Pages& pages);

// Prints a multi-line text line by line from the line below the position, each line at the start
// column, cut at 90 characters with a one-entry slot list and at 60 otherwise. A line that would
// lie below the printable area goes to line 1 after nextPage (the caller's page change); without
// one, a new page on the printer of the drawing space. Answers ".".
rt::Value MemoDruck(const PrintContext& c, const rt::Text& cString, int nTFont, const rt::Value& aSchrift,
                    const std::function<void()>& nextPage = {});

}  // namespace sv::printing
