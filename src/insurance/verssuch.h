#pragma once
// The insurer pick of the policy dialog: a row of the policy work table filled from the address
// book, found by key or through the pick list.
#include "rt/value/value.h"

namespace sv::insurance {

// cSuchFeld "NAME1" or "VERSKZ" (upper-cased): the entry of that field holds the search text.
bool VersSuch(const rt::Value& oDlg1, const rt::Value& cSuchFeld);

void registerVersSuch();

}  // namespace sv::insurance
