#pragma once
// The layout schematic: a screen description drawn as boxes (Zeichnen) — an entry box and a label
// box per row, lines counted from the top for entry-like rows, scaled pixels for the others, rows
// inside an area relative to it — and a sheet description as a box per text and field position
// (Zeichnen2). Both draw through a small painter, so the schematic lands on a presentation space
// in the editor and on a recording in tests and svcli.
#include <memory>
#include <vector>

#include "rt/value/value.h"

namespace rt::ui {
class PresSpace;
}

namespace sv::descriptions {

// The colours description management names by number: the boxes' 0, 2, 7, 15 and -2 and the
// pick list's 13 are the runtime's palette; -255, the dialogs' background, is the dialog colour
// (the runtime's -255 is transparent, which would show the window below through the dialog).
long long paletteColour(int n);

// A box between two corners, filled with a colour number of the runtime's palette (0, 2, 7, 15,
// -2; the schematic uses no others) and outlined.
class BoxPainter {
 public:
  virtual ~BoxPainter() = default;
  virtual void box(double x1, double y1, double x2, double y2, int fill) = 0;
};

// Onto a presentation space: the fill as its area colour, the outline in its line colour.
class PresSpacePainter : public BoxPainter {
 public:
  explicit PresSpacePainter(rt::ui::PresSpace& ps) : ps_(ps) {}
  void box(double x1, double y1, double x2, double y2, int fill) override;

 private:
  rt::ui::PresSpace& ps_;
};

struct DrawnBox {
  double x1, y1, x2, y2;
  int fill;
  friend bool operator==(const DrawnBox&, const DrawnBox&) = default;
};
// Keeps the boxes in drawing order.
class RecordingPainter : public BoxPainter {
 public:
  void box(double x1, double y1, double x2, double y2, int fill) override { boxes.push_back({x1, y1, x2, y2, fill}); }
  std::vector<DrawnBox> boxes;
};

// The rows of the screen description in work area nA whose FIELD_POS lies in [from, to], at the
// desktop's scale (its width / 800). The area's record and its notifications are as before.
void zeichnen(BoxPainter& p, int nA, double from = 0, double to = 999);
// Every row of the sheet description in work area nA; the running line and column are the
// caller's nZei and nSpa when they are visible, else the call's own.
void zeichnen2(BoxPainter& p, int nA);

// Zeichnen(oPS, nA, nAnf, nEnd) and Zeichnen2(oPS, nA) for program texts.
void registerDrawing();

}  // namespace sv::descriptions
