#pragma once
// Presentation spaces: drawing with the runtime's graphic primitives in a coordinate system with
// its origin at the bottom-left corner and y upwards. A window's space draws in pixels onto the
// window (what it drew stays until erased); the printing layer derives spaces in 0.1 mm for
// printers and the preview from the same interface (see painter_space.h).
#include <memory>
#include <optional>
#include <string>

#include "rt/ui/geometry.h"
#include "rt/ui/presentation.h"
#include "rt/value/object.h"

namespace rt::ui {

class Window;

namespace gra {
// box fill modes
constexpr int Outline = 1, Fill = 2, OutlineFill = 3;
// area patterns
constexpr int PatternSolid = 1, PatternNone = 0, PatternHalftone = 2;
// string alignment
constexpr int HLeft = 0, HCenter = 1, HRight = 2;
constexpr int VBaseline = 0, VBottom = 1, VHalf = 2, VTop = 3;
}  // namespace gra

struct AreaAttrs {
  long long color = color::Black;
  int pattern = gra::PatternSolid;
};
struct LineAttrs {
  long long color = color::Black;
  int width = 1;  // in the space's units; 0 or 1: the thinnest line
};
struct StringAttrs {
  long long color = color::Black;
  int hAlign = gra::HLeft;
  int vAlign = gra::VBaseline;
};

class PresSpace : public Object {
 public:
  static const ClassInfo& staticClassInfo();  // "XbpPresSpace"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  virtual void setAreaAttrs(const AreaAttrs& a) { area_ = a; }
  virtual void setLineAttrs(const LineAttrs& l) { line_ = l; }
  virtual void setStringAttrs(const StringAttrs& s) { string_ = s; }
  // A font description ("10.Arial FETT"); false when it cannot be read.
  virtual bool setFont(const Text& name);
  const AreaAttrs& areaAttrs() const { return area_; }
  const LineAttrs& lineAttrs() const { return line_; }
  const StringAttrs& stringAttrs() const { return string_; }
  const Text& font() const { return font_; }

  // GraBox from one corner to the other; GraLine; GraStringAt with the point on the baseline.
  virtual void box(Point a, Point b, int fill = gra::Outline) = 0;
  virtual void line(Point a, Point b) = 0;
  virtual void string(Point at, const Text& t) = 0;
  // Width and height (ascent + descent) of a text in the current font, in the space's units.
  virtual Size textExtent(const Text& t) = 0;
  // Drawing outside the rectangle is clipped away; nullopt ends clipping.
  virtual void setClip(std::optional<Rect> r) = 0;
  // A bitmap file stretched into the rectangle; false when the file cannot be read.
  virtual bool bitmap(const std::string& file, const Rect& target) = 0;
  // Erases everything drawn (windows); a printer space ignores it.
  virtual void erase() {}

 protected:
  AreaAttrs area_;
  LineAttrs line_;
  StringAttrs string_;
  Text font_ = "8.Arial";
};

// The presentation space of a window: pixels, the window's bottom-left corner as origin.
std::shared_ptr<PresSpace> windowPresSpace(const std::shared_ptr<Window>& w);

}  // namespace rt::ui
