#pragma once
// Stepping through the cases and any other work area. On the case table (work area 1) a step
// first deletes the record it leaves when that record's order number is 0 (an empty record),
// releases the record's lock, and afterwards empties the main dialog's aData1.
#include "rt/value/value.h"

namespace sv::cases {

// Each answers true. nA: the work area to move.
bool ZumAnfang(int nA);
bool Zurueck(int nA);
bool Vorwaerts(int nA);
bool ZumEnde(int nA);
// One record forward, staying on the last record instead of going behind it.
bool VorSkip(int nA);

// Record-copy stubs that the window, the navigation, new orders and the search call.
rt::Value SatzGetBest();  // one NIL per field of the selected work area
rt::Value SatzPutBest(const rt::Value& aData);
bool BestGeaendert();
// oBestMaske:aData1 := SatzGetBest(), when the main dialog exists.
void resetBestMask();

void registerNavigation();

}  // namespace sv::cases
