#pragma once
// The policy dialog's sheets (one per policy row of the order) and the transfer of a row's insurer
// into the address book.
#include "rt/value/value.h"

namespace sv::insurance {

// Prints cBlDatei ("bl_v" when empty) once per row of the work table cVerstemp whose order number
// is Val(cAuf), from its first row on; the current row stays.
bool VERSDRUCKA(const rt::Value& cAuf, const rt::Value& oDlg1, const rt::Value& cBlDatei);
// The current row's key and address into the address book: a new address, or over the one with
// that key after the question.
void AdrVvZuVers(const rt::Value& oDlg1);

void registerVersDruck();

}  // namespace sv::insurance
