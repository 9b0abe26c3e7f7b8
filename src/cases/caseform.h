#pragma once
// What the case form keeps of the case table besides its controls: the structure of work area 1,
// its field names, snapshots of a case's values, the display names of the sort orders, and the
// sort-order notice it shows.
#include "rt/value/value.h"

namespace sv::cases {

// {{name, type, len, dec}, ...} of the table in work area 1 (empty when none is open there).
rt::Value caseStructure();
// The names of a structure, in field order.
rt::Value fieldNames(const rt::Value& structure);
// The values of the named fields in the current record of the selected work area, memo texts
// included; a name the table lacks gives NIL.
rt::Value fieldValues(const rt::Value& names);
// {"Auftragsnummer", "Verstorbenen-Namen", "Ansprechpartner-Namen", "Verstorbenen-Straße", fifth}
rt::Value sortNames(const rt::Value& fifth);
// "Sortiert nach ´name´." for the controlling order of the selected work area (´ is byte 0xEF):
// the display name of that order, of order 1 in natural order, the base name of its index file
// for an order beyond the display names.
rt::Text sortNotice(const rt::Value& aIndex);

}  // namespace sv::cases
