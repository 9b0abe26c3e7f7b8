#pragma once
// The policies of an order: VersEingabe copies them into the order's policy work table (its
// existence marks them as in use), shows them in the policy dialog and writes them back into `vv`
// with the order's insurance sum and balance; VersNeu and VersEntf are the dialog's New and Delete.
#include <cstdint>

#include "rt/db/db.h"
#include "rt/ui/window.h"
#include "rt/value/value.h"

namespace sv::insurance {

// The policy dialog of the order cAuf (StrX(auftrnr,6,0)) over the caller's drawing area oDlg1.
void VersEingabe(const rt::Value& cAuf, const rt::Value& oDlg1);
// A free row (or a new one) of the work table for the current case, the focus on its insurer key.
bool VersNeu(const rt::Value& oDlg1);
// Asks, then marks the current row deleted and takes its amounts out of the sum.
bool VersEntf(const rt::Value& oDlg1);

// Whether the current row of the work table is a policy: not deleted, not marked "*" in `bb`, and
// holding an insurer key, a name or an amount. The rows written back and printed.
bool policyRow(rt::db::WorkArea& work);

// Whether the running edition keeps the other currency's twins untouched (TORVANX.EXE, TESMIX.EXE).
bool keepsTwins();
// The entry of the policy form bound to a field of the work table (by the form's naming of its
// entries, else by cargo); nullptr when there is none.
rt::ui::WindowPtr policyEntry(const rt::Value& oDlg1, const char* field);
// What row rec of the work table held in field ("verskz" or "name1") when the user's focus came
// into its entry, before a search text typed there was written into the row; NIL when the entry
// was not entered on that row. Taken once: the next search starts afresh.
rt::Value takeValueBeforeTyping(const char* field, std::uint32_t rec);

void registerVersEingabe();

}  // namespace sv::insurance
