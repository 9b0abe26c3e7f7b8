#pragma once
// Work across cases or across an order's lines, for program texts of descriptions and sheets:
// a sum over the cases of a burial period that meet a condition (booked as a commission line on
// request), a sheet printed for every case of a filter, and the date of an invoice part.
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::cases {

class BestFF;

// BestFF:MonatsSumme(cFeld, cDatum1, cDatum2, cBedingung, nPP): the sum of cFeld over the cases
// (work area 1) buried from cDatum1 to cDatum2 that meet cBedingung (default "1->traeger$[jJ]"),
// each text compiled once. A rate nPP (not 0) books sum x rate plus the full VAT rate (zschl_voll)
// as the order's first line when that is empty or a commission line. Filter, records, selected
// area and suspended notifications are as before on every way out.
double MonatsSumme(const rt::Value& cFeld, const rt::Value& cDatum1, const rt::Value& cDatum2,
                   const rt::Value& cBedingung, const rt::Value& nPP);
// BestFF:DruckAlle(cBlDatei, bFilter): BlattDRG for every case of the selected area that bFilter
// lets through, each locked during its print. Without a print entry: nothing printed, one tone.
void DruckAlle(const rt::Value& cBlDatei, const rt::Value& bFilter);
// BestFF:RDatum(nt): the date of invoice part nt of the current order from its lines' ttmm.
rt::Date RDatum(const rt::Value& nt);

void addMonatsSummeMethods(rt::ClassInfo& c);

}  // namespace sv::cases
