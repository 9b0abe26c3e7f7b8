#pragma once
// The address lookups of the case window: the address book (vers, work area 5) in a modal browse
// whose chosen address is written into four fields of the caller's record, and the postcode of a
// street from the street table of its town.
#include "rt/value/value.h"

namespace sv::cases {

// KVWAdressen(cVerskz, oDlg1, cFAdr0, cFAdr1, cFAdr2, cFAdr3): "W" (any case, trailing blanks)
// takes the deceased's home address; any other key opens the address book at it (or the next one)
// and writes the chosen address by the first rule that fits: a first name "gkz..." the key into
// all four fields; a second name "preisgr..." key, price group, discount and terms, then on request
// the address into the deceased or the client; else key, name, street and town. Esc writes
// nothing. The caller's record is locked with Satzsp while it is written and released at the end;
// written fields show at once in the caller's entries of them. A target name that is no field of
// the caller's area goes to the error handler and nothing is written.
void KVWAdressen(const rt::Value& cVerskz, const rt::Value& oDlg1, const rt::Value& cFAdr0, const rt::Value& cFAdr1,
                 const rt::Value& cFAdr2, const rt::Value& cFAdr3);

// Plz(xstr, xort): "postcode town" for the street and house number xstr from the street table of
// the town xort names (Essen, Dinslaken, Krefeld), "????? town" when no row fits, xort without
// trailing blanks for a town without a street table (or whose table file is missing). The table
// stays open in work area 10; the selected area comes back.
rt::Text Plz(const rt::Text& xstr, const rt::Text& xort);

void registerAdressen();

}  // namespace sv::cases
