#pragma once
// Text placement on printed sheets: a presentation space on a printer (PrinterPS), its release
// (DestroyDevice) and FdrG, which draws a text or a ruled line at a sheet position (a line and a
// column, or a point in 0.1 mm) and leaves the position after it. docs/sheets.md.
#include <optional>

#include "rt/ui/presspace.h"
#include "rt/value/value.h"

namespace sv::printing {

// The print context that every layout and output function receives first. Each member is a
// value shared by reference, as program texts and the reports see it:
//  aPrinterPS {space that receives the drawing, space on the printer that measures}
//  aFont      {font of element 1, font of element 2}: compound font names as last set
//  aPaper     six numbers in 0.1 mm: paper width and height, then left, bottom, right and top of
//             the printable area
//  aPoSZ      the current position {column, line}
struct PrintContext {
  rt::Value aPrinterPS, aFont, aPaper, aPoSZ;

  rt::ui::PresSpace& drawing() const;    // aPrinterPS[1]; throws rt::Error when it is none
  rt::ui::PresSpace& measuring() const;  // aPrinterPS[2]
  double paper(int n) const;             // aPaper[n]
  double column() const;
  double line() const;
  void moveTo(double column, double line) const;
  // The same spaces, fonts and paper with a position of its own (a copy of pos).
  PrintContext at(const rt::Value& pos) const;
};

// The context of a job: the two spaces, fonts "12.COURIER NEW", the paper of the measuring
// space's printer, position {0, 0}.
PrintContext makeContext(const rt::Value& drawing, const rt::Value& measuring);

// A new presentation space on a new printer device, 0.1 mm, the printer's paper as page.
rt::Value PrinterPS(const rt::Value& cPrinterObjectName = {}, const rt::Value& nOrientierung = {});
// Releases the printer behind a space made by PrinterPS; NIL.
rt::Value DestroyDevice(const rt::Value& oPS);
// The paper description of the printer behind a space, six numbers in 0.1 mm; an empty array
// for a space that has no printer.
rt::Value paperOf(const rt::Value& oPS);
// Starts a new page of the document on the printer behind a space; nothing for other spaces.
void newDevicePage(const rt::Value& oPS);

// Draws cText in font slot nFont at the context's position and moves the position after it.
// Answers the pen offset {x, y}: where the text ended relative to its start, {0, 0} after a
// ruled line ("%", "_" or "|" followed by its length in 0.1 mm).
rt::Value FdrG(const PrintContext& c, const rt::Text& cText, int nFont, const rt::Value& aSettings);

// Where FdrG would draw at the context's position: the base point in 0.1 mm on the space.
struct SheetPoint {
  double x = 0, y = 0;
};
SheetPoint basePoint(const PrintContext& c);
// How far a text in a font slot reaches, measured as FdrG measures it; 0 for a slot outside the list.
double textWidth(const PrintContext& c, const rt::Text& text, int nFont, const rt::Value& aSettings);
// The right end of the texts drawn on base line y of the context's space since its page began
// that start left of `before` and reach past `from`; none when nothing there does.
std::optional<double> inkReaching(const PrintContext& c, double y, double from, double before);
// A new page holds nothing yet.
void forgetLineInk();

// Line and column pitch as FdrG uses them (0.1 mm): the text form when it is not empty, else
// the number; 42 and 25 when that is not above 0.
double linePitch();
double columnPitch();

// Where FdrG would put a sheet row's line and column on the paper the sheets print on now
// (cDruckerName, upright, as the sheet's callers print it, with the offsets set now), in 0.1 mm
// from the paper's lower-left corner; and that paper's size.
struct PagePlace {
  double x = 0, y = 0;
  double width = 0, height = 0;
  bool offPaper() const { return x >= width || y < 0 || y > height; }
};
PagePlace pagePlace(double line, double column);
// How far a text drawn in a font ("10.ARIAL FETT") reaches to the right on that paper, in 0.1 mm.
double textLength(const rt::Text& text, const rt::Text& font);

}  // namespace sv::printing
