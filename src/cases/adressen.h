#pragma once
// The address lookups of the case window: the address book (vers, work area 5) in a modal browse
// whose chosen address is written into four fields of the caller's record, and the postcode of a
// street from the street table of its town.
#include "rt/value/value.h"

namespace sv::cases {

// Plz(xstr, xort): "postcode town" for the street and house number xstr from the street table of
// the town xort names (Essen, Dinslaken, Krefeld), "????? town" when no row fits, xort without
// trailing blanks for a town without a street table (or whose table file is missing). The table
// stays open in work area 10; the selected area comes back.
rt::Text Plz(const rt::Text& xstr, const rt::Text& xort);

void registerAdressen();

}  // namespace sv::cases
