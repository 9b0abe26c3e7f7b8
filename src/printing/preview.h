#pragma once
// The preview rendering: a whole sheet laid out into recorded segments of a presentation space,
// one per page, texts measured on the chosen printer. docs/sheets.md.
#include "rt/value/value.h"

namespace sv::printing {

// Empties aSegments and fills it again, in place, with the ids of the pages' segments recorded on
// oPrinterPS; the page-count text (aSeitZ) is appended to every page. Measures on
// PrinterPS(cDruckerName, nOrientierung), released when the rendering ends. Answers aSegments.
rt::Value Vorschau_Ausgabe(const rt::Value& oPrinterPS, const rt::Value& aSegments, const rt::Value& aBlatt,
                           const rt::Value& cCP, const rt::Value& aSchrift, const rt::Value& nOrientierung);

}  // namespace sv::printing
