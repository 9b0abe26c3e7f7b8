#pragma once
// Presentation spaces: the runtime's graphic primitives (lines, boxes, strings at a baseline point,
// bitmaps stretched into rectangles) with real-number coordinates, origin at the bottom-left corner
// of the page and y upwards. A space has a page in its own units and, when it is bound to one, a
// device that shows the drawing:
//  - a window (windowPresSpace): pixels, drawn into a layer under the window's children; or a page
//    in other units (the preview's 0.1 mm) mapped onto the window through a viewport;
//  - a recording (RecordingPresSpace): the ops are kept (tests, tools);
//  - a printer's document (rt/print): 0.1 mm from the printable area's lower-left corner.
// Drawing can also be recorded into numbered segments and replayed, on this space or another one:
// a display list drawn by one code path on screen and on paper alike. docs/printing.md.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rt/ui/geometry.h"
#include "rt/ui/presentation.h"
#include "rt/value/object.h"

namespace rt::ui {

class Window;
class Bitmap;

struct PointF {
  double x = 0, y = 0;
  friend bool operator==(PointF, PointF) = default;
};
struct SizeF {
  double w = 0, h = 0;
  friend bool operator==(SizeF, SizeF) = default;
};
// {left, bottom, right, top}; a rectangle given by two corners keeps them as given.
struct RealRect {
  double left = 0, bottom = 0, right = 0, top = 0;
  RealRect normalized() const;
  friend bool operator==(const RealRect&, const RealRect&) = default;
};

namespace gra {
// box fill modes
constexpr int Outline = 1, Fill = 2, OutlineFill = 3;
// area patterns
constexpr int PatternSolid = 1, PatternNone = 0, PatternHalftone = 2;
// string alignment
constexpr int HLeft = 0, HCenter = 1, HRight = 2;
constexpr int VBaseline = 0, VBottom = 1, VHalf = 2, VTop = 3;
// segment draw modes: draw only, record only, draw and record
constexpr int DrawOnly = 1, Retain = 2, DrawAndRetain = 3;
}  // namespace gra

struct AreaAttrs {
  long long color = color::Black;
  int pattern = gra::PatternSolid;
};
struct LineAttrs {
  long long color = color::Black;
  double width = 0;  // in the space's units; 0: the thinnest line the device draws
};
struct StringAttrs {
  long long color = color::Black;
  int hAlign = gra::HLeft;
  int vAlign = gra::VBaseline;
};

// The attributes an op is drawn with.
struct Style {
  long long stringColor = color::Black;
  long long lineColor = color::Black;
  long long areaColor = color::Black;
  int pattern = gra::PatternSolid;
  double lineWidth = 0;
  int hAlign = gra::HLeft, vAlign = gra::VBaseline;
  std::optional<RealRect> clip;
  friend bool operator==(const Style&, const Style&) = default;
};

// One drawing operation in the units of the space it was drawn on. Its text form is one line of
// a display list (rt::ui::formatOp, parseOp).
struct Op {
  enum class Kind { Text, Line, Box, Bitmap };
  Kind kind = Kind::Text;
  PointF a, b;              // text: a is the baseline point; line: the ends; box, bitmap: two corners
  int mode = gra::Outline;  // box fill mode
  Text font;                // text: the font description as set, trimmed
  Text text;                // text: the string; bitmap: its source ("#1035" or the file name as given)
  Style style;
  // Bitmap: the picture as loaded when drawn; an op read from text loads its source when replayed.
  std::shared_ptr<const Bitmap> picture;
  friend bool operator==(const Op& x, const Op& y) {
    return x.kind == y.kind && x.a == y.a && x.b == y.b && x.mode == y.mode && x.font == y.font &&
           x.text == y.text && x.style == y.style;
  }
};
// A display list: a recorded segment, a recording's ops, a page of a recording printer.
using Segment = std::vector<Op>;

// Where a space's drawing lands. A device gets ops in the space's units together with the map to
// its own pixels (origin bottom left, y upwards); fonts are drawn at their point size times
// unitsPerPoint units, so they scale with the page.
struct DeviceMap {
  double sx = 1, sy = 1;      // device pixels per unit
  double dx = 0, dy = 0;      // device position of the page's origin
  double unitsPerPoint = 1;   // page units per point of a font
  PointF map(PointF p) const { return {dx + p.x * sx, dy + p.y * sy}; }
};
class PaintDevice {
 public:
  virtual ~PaintDevice() = default;
  // The drawable size in device pixels; a space without a page of its own takes it as its page.
  virtual SizeF pixelSize() const = 0;
  // Device pixels per point of a font (a screen's logical resolution / 72).
  virtual double pixelsPerPoint() const = 0;
  virtual void draw(std::span<const Op> ops, const DeviceMap& m) = 0;
  // Clears a device rectangle (nullopt: all of it); devices that keep nothing ignore it.
  virtual void erase(const std::optional<RealRect>&) {}
};

// How a font description measures, from the face's design metrics (hinting off), in points: the
// same on every device.
struct TextMetrics {
  double width = 0, ascent = 0, descent = 0;
};
TextMetrics measureText(const Text& font, const Text& text);

class PresSpace : public Object {
 public:
  // A space whose page is the device's pixels (unitsPerPoint: the device's).
  PresSpace();
  // A space with a page of its own: its size in units and how many units make a point (0.1 mm:
  // 254 / 72).
  PresSpace(SizeF page, double unitsPerPoint);
  ~PresSpace() override;
  static const ClassInfo& staticClassInfo();  // "XbpPresSpace"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- page, device and viewport
  SizeF pageSize() const;
  bool hasOwnPage() const { return page_.has_value(); }
  double unitsPerPoint() const;
  // Binds the space to a device (nullptr: none; the space then only measures and records). The
  // viewport becomes the whole device.
  virtual void bind(std::shared_ptr<PaintDevice> device);
  const std::shared_ptr<PaintDevice>& device() const { return device_; }
  // Where the page lands on the device: {x1, y1, x2, y2} in device pixels, x and y scaled apart.
  // Answers the previous one.
  RealRect setViewport(const RealRect& r);
  RealRect viewport() const;

  // ---- attributes
  void setAreaAttrs(const AreaAttrs& a);
  void setLineAttrs(const LineAttrs& l);
  void setStringAttrs(const StringAttrs& s);
  AreaAttrs areaAttrs() const;
  LineAttrs lineAttrs() const;
  StringAttrs stringAttrs() const;
  // A font description ("10.Arial FETT"); false (and the font unchanged) when it cannot be read.
  bool setFont(const Text& name);
  const Text& font() const { return font_; }
  // What is drawn afterwards stays inside the rectangle (page units); nullopt lifts the clip.
  void setClip(const std::optional<RealRect>& r);

  // ---- drawing: recorded into the open segment unless the draw mode is DrawOnly, shown on the
  // device unless it is Retain.
  void line(PointF a, PointF b);
  void box(PointF a, PointF b, int mode = gra::Outline);
  void string(PointF at, const Text& t);
  // The whole picture stretched into the rectangle between two corners in any order (never
  // mirrored). A picture that did not load draws nothing.
  void bitmap(const std::shared_ptr<const Bitmap>& b, PointF a, PointF b2);
  // Draws ops as if each were drawn anew (recorded and shown by the draw mode).
  void play(std::span<const Op> ops);
  // Clears a page rectangle on the device (nullopt: the whole device); never recorded.
  void erase(const std::optional<RealRect>& r = std::nullopt);

  // ---- measuring, in page units relative to the start point: 1 upper left, 2 lower left,
  // 3 upper right, 4 lower right, 5 where the text ends (the next text's start).
  std::array<PointF, 5> textBox(const Text& t) const;
  // Width and height (ascent + descent).
  SizeF textExtent(const Text& t) const;

  // ---- segments
  // Opens a new segment (id 0) or reopens one to append to it; an open segment is closed first.
  // Answers the id.
  int segmentOpen(int id = 0);
  void segmentClose();
  int openSegment() const { return open_; }
  // Replays a segment on this space; false when there is none of that id.
  bool segmentDraw(int id);
  // Answers the draw mode and sets a new one (1 to 3; anything else only reads).
  int segmentDrawMode(int mode = 0);
  const Segment* segment(int id) const;

 protected:
  void put(Op op);
  DeviceMap deviceMap() const;

 private:
  Style style_;
  Text font_ = "8.Arial";
  std::optional<SizeF> page_;
  double unitsPerPoint_ = 0;
  std::shared_ptr<PaintDevice> device_;
  std::optional<RealRect> viewport_;
  std::map<int, Segment> segments_;
  int open_ = 0, nextId_ = 0;
  int drawMode_ = gra::DrawAndRetain;
};

// A space that keeps what is drawn on it, in its units.
class RecordingPresSpace : public PresSpace {
 public:
  RecordingPresSpace();  // pixels at the screen's resolution
  RecordingPresSpace(SizeF page, double unitsPerPoint);
  Segment& ops();
  const Segment& ops() const;

 private:
  std::shared_ptr<class RecordingDevice> rec_;
};

// The presentation space of a window: pixels, the window's bottom-left corner as origin.
std::shared_ptr<PresSpace> windowPresSpace(const std::shared_ptr<Window>& w);
// The window as a device: a layer under its children that keeps what was drawn until the window
// changes its size. Binding it (and every change of size) asks the window for a paint event, so
// that its paint handler draws anew.
std::shared_ptr<PaintDevice> windowDevice(const std::shared_ptr<Window>& w);

// ---- the text form of ops: one line each, numbers with at most two decimals.
//   text X Y "FONT" "TEXT" | line X1 Y1 X2 Y2 | box X1 Y1 X2 Y2 MODE | bitmap X1 Y1 X2 Y2 "SOURCE"
std::string formatNumber(double v);
std::string formatOp(const Op& op);
// nullopt when the line is no op; what is wrong goes to error.
std::optional<Op> parseOp(std::string_view line, std::string* error = nullptr);
// A quoted string of the text form ("a \"b\" \\"), UTF-8 inside, and read back (nullopt when
// the text is not exactly one such string).
std::string quote(const std::string& utf8);
std::optional<std::string> unquote(std::string_view text);

}  // namespace rt::ui
