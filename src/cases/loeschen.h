#pragma once
// Deleting a whole order: its policies (vv), its invoice lines (auftr) with each line's article
// given back one unit, then the case itself (best). Deleted records stay until the pack at start.
#include "rt/value/value.h"

namespace sv::cases {

// Loeschen(oDlg1, nAuf): nAuf the number of the case on screen (the current record of work area
// 1); nothing happens when that case does not carry it. After Yes to the question (No is the
// default), the order's invoice and policy work tables of other workstations are waited for with
// their messages; Esc there deletes nothing. Every lock taken is released.
void Loeschen(const rt::Value& oDlg1, const rt::Value& nAuf);

// The name of the policy work table of an order: "v_" and StrX(nAuf, 6, 0) without its leading
// blanks ("v_123"; "v_000123" where StrX pads with zeros).
rt::Text policyWorkTable(const rt::Value& nAuf);

void registerLoeschen();

}  // namespace sv::cases
