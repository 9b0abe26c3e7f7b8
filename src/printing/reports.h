#pragma once
// The reports of sheets: runs of report columns printed once per record of a work area. The
// order-lines report (RepDruck1G) prints an order's lines with a running sum, interim sum and
// carry-over lines at page ends; the filtered report (RepDruck2G) prints the records that pass a
// condition and sums every column. Kopf2 prints the continuation header ("2" rows), Zwischen the
// interim rows ("Z" rows). docs/sheets.md.
#include "printing/fdrg.h"
#include "printing/layout.h"
#include "rt/value/value.h"

namespace sv::printing {

// One report as the layout engine runs it on its closing row. The code-page choice is not kept:
// texts come converted from the tables, so "A" and "O" print alike.
struct Report {
  rt::Value aRep;   // the columns, the closing row last
  rt::Text cNa;     // the closing row's na
  rt::Text cArea;   // the closing row's bereich, trimmed: an area number or an alias
  rt::Value nt;     // the invoice part to print; negative: every part
  rt::Text cRAV;    // "R" or "V" (order lines), "K" (filtered)
  PrintContext c;
  rt::Value aSchrift, aBlatt;
  Pages pages;
};

// Prints the columns for every line of the current order (work area 1) in the report's area and
// answers the running sum. Sets aS, lFremd, nMSum and cAuf; leaves area and record as it found
// them.
double RepDruck1G(const Report& r);
// Whether the order-lines report of cArea would print a line of the kind cNa ("1" own, "2"
// bought-in) and part nt (below 0: every part). True when the area is not open.
bool orderHasLines(const rt::Text& cArea, const rt::Value& cNa, const rt::Value& nt);

// Prints the columns for every record of the report's area that passes cBedingung (empty: every
// record) and answers aSum, resized and zeroed in place, with one sum per column ("D" for dates).
// The area's filter, record and the selected area are given back.
rt::Value RepDruck2G(const Report& r, const rt::Value& cBedingung);

// The continuation header: line 0, then the "2" rows, of which one with na "Z" changes the page;
// on a sheet without one the page changes before the rows.
void Kopf2(const PrintContext& c, const rt::Value& aSchrift, const rt::Value& aBlatt, const Pages& pages);

// The interim rows ("Z" rows, either case) from the current position.
void Zwischen(const PrintContext& c, const rt::Value& aSchrift, const rt::Value& aBlatt, const Pages& pages);

// RepDruck1G, RepDruck2G, Kopf2 and Zwischen by name, with the layout engine's arguments.
void registerReportFunctions();

}  // namespace sv::printing
