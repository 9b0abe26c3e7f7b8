#pragma once
// The case export: the case on screen with its policies and invoice lines written flat into the
// table Fexport (work area 9), which then holds that case only.
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::cases {

// BestFF:FExport(nA1, aFelder1a, aFelder1b, nA2, aFelder2, nA3, aFelder3): max(1, policies,
// lines) records, record i with the case parts, the i-th policy and the i-th line, each value as
// text through SwapInachE. Every list and name is checked before the table is touched (a fault
// goes to the error handler and leaves Fexport as it was); a missing Fexport is created.
void FExport(int nA1, const rt::Value& aFelder1a, const rt::Value& aFelder1b, int nA2, const rt::Value& aFelder2,
             int nA3, const rt::Value& aFelder3);

void addFExportMethod(rt::ClassInfo& c);

}  // namespace sv::cases
