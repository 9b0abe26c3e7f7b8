/*
 * Lays a sheet out into recorded segments in one pass, then reopens the finished pages to add the
 * page-count text, which is read only after the layout. Drawing goes to the caller's space,
 * measuring to a temporary printer space, and the caller's segment array is refilled in place.
 */
#include "printing/preview.h"

#include "printing/fdrg.h"
#include "printing/layout.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/ui/presspace.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

using rt::Value;

Value Vorschau_Ausgabe(const Value& oPrinterPS, const Value& aSegments, const Value& aBlatt, const Value& cCP,
                       const Value& aSchrift, const Value& nOrientierung) {
  auto ps = oPrinterPS.as<rt::ui::PresSpace>();
  if (!ps || !aSegments.isArray())
    throw rt::Error(rt::ErrorCode::Argument, "Presentation space and segment list expected", "Vorschau_Ausgabe",
                    {oPrinterPS, aSegments});
  ps->segmentDrawMode(rt::ui::gra::Retain);
  // A one-element array gives the segment number a place that can be passed by reference, so the
  // layout can replace it at a page change.
  const Value cell = Value::array({Value(ps->segmentOpen())});
  const Pages pages{aSegments, rt::lang::elementRef(cell.arrayPtr(), 1)};

  const Value printer = rt::lang::variableOrNil("cDruckerName");
  const Value measuring = PrinterPS(printer, nOrientierung);
  // The measuring space goes when the rendering ends, also when the layout fails.
  struct Release {
    const Value& space;
    rt::ui::PresSpace& target;
    ~Release() {
      DestroyDevice(space);
      target.segmentDrawMode(rt::ui::gra::DrawAndRetain);
    }
  } release{measuring, *ps};

  const PrintContext c = makeContext(oPrinterPS, measuring);
  aSegments.arrayPtr()->clear();
  Blatt_Aufbau(c, aSchrift, aBlatt, cCP, pages);
  ps->segmentClose();
  // The reference now holds the segment open last, so the final page's id joins the list here.
  aSegments.arrayPtr()->push_back(pages.nSegment->get());

  const Value seitZ = rt::lang::variableOrNil("aSeitZ");
  if (seitZ.isArray() && !seitZ.arr().empty()) {
    const auto pagesCounted = static_cast<std::size_t>(number(element(seitZ, 1)));
    const rt::Text text = rt::trim(element(seitZ, 3).text());
    const int font = static_cast<int>(number(element(seitZ, 4)));
    // Bounded by both counts: with 3 pages counted but 2 segments recorded, only 2 are reopened.
    for (std::size_t i = 0; i < pagesCounted && i < aSegments.arr().size(); ++i) {
      ps->segmentOpen(static_cast<int>(number(aSegments.arr()[i])));
      FdrG(c.at(element(seitZ, 2)), text, font, aSchrift);
      ps->segmentClose();
    }
  }
  return aSegments;
}

}  // namespace sv::printing
