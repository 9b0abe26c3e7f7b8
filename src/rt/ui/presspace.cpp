/*
 * Turns drawing calls into Op records and paints them, keeps them or writes them as text. A
 * PresSpace stamps each new Op with its current style in put(), then stores it in the open
 * segment, sends it to the bound device, or both, as the draw mode says. The device receives page
 * units with a DeviceMap that fits them into the viewport, and paintOps flips y and draws. Window
 * devices paint into an image on a layer widget, recording devices just collect the ops. formatOp
 * and parseOp turn single ops into a line of text and back.
 */
#include "rt/ui/presspace.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QStaticText>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "rt/ui/binding.h"
#include "rt/ui/events.h"
#include "rt/ui/paint_qt.h"
#include "rt/ui/picture.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/window.h"
#include "rt/value/functions.h"

namespace rt::ui {

RealRect RealRect::normalized() const {
  return {std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
}

// ---------------------------------------------------------------- fonts

namespace {

// Metrics are taken at this size, where the rounding of advances to 1/64 pixel is negligible.
constexpr double kReferencePixels = 1000;

// Measuring and drawing both start from this font, so their widths agree. Hinting and kerning are
// off so that advances grow evenly with the size, which lets measureText scale down from one large
// size.
QFont baseFont(const FontSpec& f) {
  QFont q(QString::fromStdString(f.family));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setKerning(false);
  return q;
}

FontSpec specOf(const Text& name) {
  FontSpec f = parseFontName(name);
  // An unusable description falls back to a fixed font, so measuring and drawing never end up
  // without one.
  if (!f.valid) f = parseFontName(Text("8.Arial"));
  return f;
}

double screenPixelsPerPoint() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* s = app->primaryScreen()) return s->logicalDotsPerInchY() / 72.0;
  return 96.0 / 72.0;
}

}  // namespace

// Width, ascent and descent come back in points, independent of any device; callers multiply by
// units or pixels per point.
TextMetrics measureText(const Text& font, const Text& text) {
  ensureApplication();
  const FontSpec f = specOf(font);
  static std::mutex m;
  static std::unordered_map<std::string, QFontMetricsF> cache;
  // Size and underline are left out of the key: the size is applied by scaling below, and an
  // underline does not change the metrics used here.
  const std::string key = f.family + (f.bold ? "|b" : "|") + (f.italic ? "i" : "");
  // Held until the return, because fm refers to an entry of the cache shared by all threads.
  std::lock_guard lk(m);
  auto it = cache.find(key);
  if (it == cache.end()) {
    QFont q = baseFont(f);
    q.setPixelSize(static_cast<int>(kReferencePixels));
    it = cache.emplace(key, QFontMetricsF(q)).first;
  }
  const QFontMetricsF& fm = it->second;
  // For 8 points k is 0.008, so a text 5000 pixels wide at the reference size measures 40 points.
  const double k = f.points / kReferencePixels;
  return {fm.horizontalAdvance(toQ(text)) * k, fm.ascent() * k, fm.descent() * k};
}

QFont drawingFont(const Text& name, int pixelSize) {
  QFont q = baseFont(specOf(name));
  // Qt accepts only pixel sizes above zero, so tiny zoom levels are held at 1.
  q.setPixelSize(std::max(1, pixelSize));
  return q;
}

// ---------------------------------------------------------------- painting ops

std::shared_ptr<const Bitmap> pictureOf(const Op& op) {
  // An op recorded from a loaded bitmap carries its picture; a parsed one has only the source
  // text. There "#1035" means resource 1035 and any other text is a file name. Null when nothing
  // could be loaded.
  if (op.picture) return op.picture;
  auto b = std::make_shared<Bitmap>();
  const std::string& s = op.text.bytes();
  bool ok = false;
  if (!s.empty() && s[0] == '#') {
    try {
      // stoi throws on "#" or "#abc", which then counts as a failed load.
      ok = b->loadResource(std::stoi(s.substr(1)));
    } catch (const std::exception&) {
      ok = false;
    }
  } else {
    ok = b->loadFile(op.text);
  }
  return ok ? b : nullptr;
}

namespace {

QColor colorOf(long long c, QColor fallback = Qt::black) { return qtColor(c).value_or(fallback); }

// Lives for one paintOps call and remembers the clip, font and pictures between ops, so a run of
// similar ops does not set them again.
class OpPainter {
 public:
  OpPainter(QPainter& p, const DeviceMap& m, double h) : p_(p), m_(m), h_(h) {}

  // The map yields y counted upwards from the bottom, while QPainter counts downwards: on a
  // surface 100 high, a mapped y of 30 becomes 70.
  QPointF at(PointF u) const {
    const PointF d = m_.map(u);
    return {d.x, h_ - d.y};
  }
  // The flip swaps top and bottom, so the rectangle is put in order again.
  QRectF rect(PointF a, PointF b) const { return QRectF(at(a), at(b)).normalized(); }

  void clip(const std::optional<RealRect>& c) {
    // clip_ starts empty, so until an op brings a clip the painter keeps whatever clipping its
    // caller had set.
    if (c == clip_) return;
    clip_ = c;
    if (c) p_.setClipRect(rect({c->left, c->bottom}, {c->right, c->top}));
    else p_.setClipping(false);
  }

  // A width is in page units and follows the smaller scale: width 2 with scales 3 and 1.5 gives 3
  // pixels.
  QPen pen(long long color, double width) const {
    QPen pen(colorOf(color));
    // Width 0 is the device's thinnest line.
    pen.setWidthF(width > 0 ? width * std::min(std::abs(m_.sx), std::abs(m_.sy)) : 0);
    pen.setCosmetic(width <= 0);
    return pen;
  }

  void text(const Op& op) {
    const double ppp = m_.unitsPerPoint * std::abs(m_.sy);  // device pixels per point
    // A viewport without height leaves no font size to draw at.
    if (ppp <= 0) return;
    // The font size follows the vertical scale; this factor widens the text to suit the horizontal
    // one. With sx 3 and sy 2 it is 1.5.
    const double stretch = m_.sy != 0 ? std::abs(m_.sx / m_.sy) : 1;
    QPointF base = at(op.a);
    // Left on the baseline is where the glyphs start anyway, so measuring is spared for that case.
    if (op.style.hAlign != gra::HLeft || op.style.vAlign != gra::VBaseline) {
      const TextMetrics tm = measureText(op.font, op.text);
      const double w = tm.width * ppp * stretch;
      if (op.style.hAlign == gra::HCenter) base.rx() -= w / 2;
      if (op.style.hAlign == gra::HRight) base.rx() -= w;
      // Device y grows downwards: bottom alignment lifts the baseline by the descent, top
      // alignment lowers it by the ascent. For VHalf with ascent 7 and descent 3 pixels the
      // baseline moves down 2, and the text reaches 5 pixels either way from the point.
      if (op.style.vAlign == gra::VBottom) base.ry() -= tm.descent * ppp;
      if (op.style.vAlign == gra::VTop) base.ry() += tm.ascent * ppp;
      if (op.style.vAlign == gra::VHalf) base.ry() += (tm.ascent - tm.descent) / 2 * ppp;
    }
    // The glyphs come at whole pixel sizes: draw at the nearest one, scaled to the exact size, so
    // the text keeps the width it has on paper.
    if (!(op.font == specName_)) {
      // The description is parsed again only when the font changes from one text op to the next.
      specName_ = op.font;
      specPoints_ = specOf(op.font).points;
    }
    // Example: 8 points at 1.3 pixels per point make 10.4 pixels, drawn with the 10 pixel font and
    // scaled by 1.04.
    const double px = specPoints_ * ppp;
    const int whole = std::max(1, static_cast<int>(std::lround(px)));
    const double k = px / whole;
    setFont(op.font, whole);
    p_.setPen(colorOf(op.style.stringColor));
    // Laid out once and kept: a page is replayed at every repaint, scroll and zoom step.
    static thread_local std::unordered_map<std::string, QStaticText> layouts;
    std::string key = op.font.bytes();
    key += '@';
    key += std::to_string(whole);
    key += '@';
    key += op.text.bytes();
    auto it = layouts.find(key);
    if (it == layouts.end()) {
      // Emptied as a whole to bound the memory; this happens before the new entry goes in, so the
      // iterator used below stays valid.
      if (layouts.size() > 20000) layouts.clear();
      QStaticText st(toQ(op.text));
      // Otherwise Qt may take text that looks like markup for rich text.
      st.setTextFormat(Qt::PlainText);
      st.setPerformanceHint(QStaticText::AggressiveCaching);
      it = layouts.emplace(std::move(key), std::move(st)).first;
    }
    const QTransform old = p_.transform();
    // Combined with the painter's present transform: the origin moves to the baseline start, and
    // the scaling happens around that point.
    p_.setTransform(QTransform(stretch * k, 0, 0, k, base.x(), base.y()), true);
    // drawStaticText takes the top left corner, so the text is raised by the ascent to put its
    // baseline on the origin.
    p_.drawStaticText(QPointF(0, -ascent_), it->second);
    p_.setTransform(old);
  }

  void line(const Op& op) {
    p_.setPen(pen(op.style.lineColor, op.style.lineWidth));
    p_.drawLine(at(op.a), at(op.b));
  }

  void box(const Op& op) {
    const QRectF r = rect(op.a, op.b);
    // The area goes first, so that the outline drawn afterwards stays visible. An unknown area
    // colour skips the fill but not the outline.
    if (op.mode & gra::Fill) {
      if (auto c = qtColor(op.style.areaColor); c && op.style.pattern != gra::PatternNone) {
        const Qt::BrushStyle style = op.style.pattern == gra::PatternHalftone ? Qt::Dense4Pattern : Qt::SolidPattern;
        p_.fillRect(r, QBrush(*c, style));
      }
    }
    if (op.mode & gra::Outline) {
      p_.setPen(pen(op.style.lineColor, op.style.lineWidth));
      p_.setBrush(Qt::NoBrush);
      // The outline runs on the rectangle's inner pixels, as the filled area does.
      p_.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }

  void bitmap(const Op& op) {
    std::shared_ptr<const Bitmap> b = op.picture;
    if (!b) {
      auto& cached = pictures_[op.text.bytes()];
      // A picture that failed to load stays null here and is tried again at the next op with the
      // same source.
      if (!cached) cached = pictureOf(op);
      b = cached;
    }
    if (!b || !b->isLoaded()) return;
    p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p_.drawImage(rect(op.a, op.b), b->image());
  }

 private:
  void setFont(const Text& name, int pixels) {
    // fontPixels_ starts at -1, a size text() never asks for, so the first call always sets the
    // font and ascent_.
    if (name == fontName_ && pixels == fontPixels_) return;
    fontName_ = name;
    fontPixels_ = pixels;
    static thread_local std::unordered_map<std::string, QFont> cache;
    const std::string key = name.bytes() + "@" + std::to_string(pixels);
    auto it = cache.find(key);
    if (it == cache.end()) {
      if (cache.size() > 256) cache.clear();
      it = cache.emplace(key, drawingFont(name, pixels)).first;
    }
    p_.setFont(it->second);
    // Taken from the whole-size font, before scaling, because text() applies it inside its scaled
    // transform.
    ascent_ = QFontMetricsF(it->second).ascent();
  }

  QPainter& p_;
  DeviceMap m_;
  double h_;
  std::optional<RealRect> clip_;
  Text fontName_;
  int fontPixels_ = -1;
  double ascent_ = 0;
  Text specName_;
  double specPoints_ = 0;
  std::unordered_map<std::string, std::shared_ptr<const Bitmap>> pictures_;
};

}  // namespace

// Ops are painted in order, later ones over earlier ones. deviceHeight must be the height of the
// surface p draws on, since every y is flipped against it. Without antialiasing, lines and boxes
// keep sharp pixel edges.
void paintOps(QPainter& p, std::span<const Op> ops, const DeviceMap& m, double deviceHeight) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  OpPainter o(p, m, deviceHeight);
  for (const Op& op : ops) {
    o.clip(op.style.clip);
    switch (op.kind) {
      case Op::Kind::Text: o.text(op); break;
      case Op::Kind::Line: o.line(op); break;
      case Op::Kind::Box: o.box(op); break;
      case Op::Kind::Bitmap: o.bitmap(op); break;
    }
  }
}

// ---------------------------------------------------------------- the space

PresSpace::PresSpace() = default;
PresSpace::PresSpace(SizeF page, double unitsPerPoint) : page_(page), unitsPerPoint_(unitsPerPoint) {}
PresSpace::~PresSpace() = default;

// Without a fixed page the page is the device itself, so one unit is one pixel and the size
// follows the device.
SizeF PresSpace::pageSize() const {
  if (page_) return *page_;
  return device_ ? device_->pixelSize() : SizeF{};
}

double PresSpace::unitsPerPoint() const {
  if (page_) return unitsPerPoint_;
  return device_ ? device_->pixelsPerPoint() : screenPixelsPerPoint();
}

void PresSpace::bind(std::shared_ptr<PaintDevice> device) {
  device_ = std::move(device);
  // A viewport is in pixels of the old device and means nothing on the new one.
  viewport_.reset();
}

RealRect PresSpace::viewport() const {
  if (viewport_) return *viewport_;
  const SizeF d = device_ ? device_->pixelSize() : pageSize();
  return {0, 0, d.w, d.h};
}

// The answer is the viewport in effect before, which may be the default full device. Setting that
// back later pins it to those numbers, so it no longer follows the device's size.
RealRect PresSpace::setViewport(const RealRect& r) {
  const RealRect old = viewport();
  viewport_ = r;
  return old;
}

DeviceMap PresSpace::deviceMap() const {
  DeviceMap m;
  const SizeF page = pageSize();
  const RealRect vp = viewport();
  // A page 2100 wide in a viewport 420 wide gives 0.2. A page without extent gets scale 1, which
  // avoids dividing by zero. A viewport with swapped edges gives a negative scale, which is why
  // pens and text use absolute values.
  m.sx = page.w > 0 ? (vp.right - vp.left) / page.w : 1;
  m.sy = page.h > 0 ? (vp.top - vp.bottom) / page.h : 1;
  m.dx = vp.left;
  m.dy = vp.bottom;
  m.unitsPerPoint = unitsPerPoint();
  return m;
}

void PresSpace::setAreaAttrs(const AreaAttrs& a) {
  style_.areaColor = a.color;
  style_.pattern = a.pattern;
}
void PresSpace::setLineAttrs(const LineAttrs& l) {
  style_.lineColor = l.color;
  style_.lineWidth = l.width;
}
void PresSpace::setStringAttrs(const StringAttrs& s) {
  style_.stringColor = s.color;
  style_.hAlign = s.hAlign;
  style_.vAlign = s.vAlign;
}
AreaAttrs PresSpace::areaAttrs() const { return {style_.areaColor, style_.pattern}; }
LineAttrs PresSpace::lineAttrs() const { return {style_.lineColor, style_.lineWidth}; }
StringAttrs PresSpace::stringAttrs() const { return {style_.stringColor, style_.hAlign, style_.vAlign}; }

// A bad description is refused and the former font stays in force.
bool PresSpace::setFont(const Text& name) {
  if (!parseFontName(name).valid) return false;
  font_ = allTrim(name);
  return true;
}

// Kept in page units as part of the style, so it applies to the ops that follow and is stored with
// them.
void PresSpace::setClip(const std::optional<RealRect>& r) { style_.clip = r; }

void PresSpace::put(Op op) {
  // The style is copied at this moment, so later attribute changes leave retained ops as they
  // were.
  op.style = style_;
  // open_ is 0 while no segment is open. In Retain mode the op is then neither stored nor drawn.
  if (open_ && drawMode_ != gra::DrawOnly) segments_[open_].push_back(op);
  if (device_ && drawMode_ != gra::Retain) device_->draw({&op, 1}, deviceMap());
}

void PresSpace::line(PointF a, PointF b) {
  Op op;
  op.kind = Op::Kind::Line;
  op.a = a;
  op.b = b;
  put(std::move(op));
}

void PresSpace::box(PointF a, PointF b, int mode) {
  Op op;
  op.kind = Op::Kind::Box;
  op.a = a;
  op.b = b;
  op.mode = mode;
  put(std::move(op));
}

void PresSpace::string(PointF at, const Text& t) {
  Op op;
  op.kind = Op::Kind::Text;
  op.a = at;
  // The font is not part of the style, so it has to be put into the op here.
  op.font = font_;
  op.text = t;
  put(std::move(op));
}

void PresSpace::bitmap(const std::shared_ptr<const Bitmap>& b, PointF a, PointF b2) {
  if (!b || !b->isLoaded()) return;
  Op op;
  op.kind = Op::Kind::Bitmap;
  op.a = a;
  op.b = b2;
  // The source goes along with the picture so that formatOp can write the op and a parsed copy can
  // load it again.
  op.text = b->source();
  op.picture = b;
  put(std::move(op));
}

// The ops keep the styles they were recorded with; the current attributes do not touch them.
void PresSpace::play(std::span<const Op> ops) {
  if (open_ && drawMode_ != gra::DrawOnly) {
    Segment& s = segments_[open_];
    // A segment replayed into itself appends a copy of what it held.
    const Segment copy(ops.begin(), ops.end());
    s.insert(s.end(), copy.begin(), copy.end());
    // Draws from the copy: if ops pointed into this segment, the insert may have moved its storage
    // and left ops dangling.
    if (device_ && drawMode_ != gra::Retain) device_->draw(copy, deviceMap());
    return;
  }
  if (device_ && drawMode_ != gra::Retain) device_->draw(ops, deviceMap());
}

// Clears the device only. Segments keep their ops and can be drawn again.
void PresSpace::erase(const std::optional<RealRect>& r) {
  if (!device_) return;
  if (!r) {
    device_->erase(std::nullopt);
    return;
  }
  const DeviceMap m = deviceMap();
  const PointF a = m.map({r->left, r->bottom}), b = m.map({r->right, r->top});
  // Mapping through a mirrored viewport can swap the corners, so they are put in order for the
  // device.
  device_->erase(RealRect{a.x, a.y, b.x, b.y}.normalized());
}

// Top left, bottom left, top right, bottom right and the point where following text would start,
// all relative to the baseline start. Metrics in points are turned into units: 40 points at 10
// units per point are 400. textExtent relies on this order.
std::array<PointF, 5> PresSpace::textBox(const Text& t) const {
  const TextMetrics m = measureText(font_, t);
  const double u = unitsPerPoint();
  const double w = m.width * u, asc = m.ascent * u, desc = m.descent * u;
  return {PointF{0, asc}, PointF{0, -desc}, PointF{w, asc}, PointF{w, -desc}, PointF{w, 0}};
}

SizeF PresSpace::textExtent(const Text& t) const {
  const auto b = textBox(t);
  return {b[4].x, b[0].y - b[1].y};
}

int PresSpace::segmentOpen(int id) {
  // Only one segment is open at a time, so opening another closes it.
  if (open_) segmentClose();
  if (id <= 0) {
    id = ++nextId_;
  } else {
    // Raising the counter keeps automatic ids clear of chosen ones: after opening 7, an id of 0
    // gives 8.
    nextId_ = std::max(nextId_, id);
  }
  // Creates the entry even if nothing is drawn, so segmentDraw will find it. An existing segment
  // keeps its ops and new ones are appended.
  segments_[id];
  open_ = id;
  return id;
}

void PresSpace::segmentClose() { open_ = 0; }

bool PresSpace::segmentDraw(int id) {
  auto it = segments_.find(id);
  if (it == segments_.end()) return false;
  play(it->second);
  return true;
}

int PresSpace::segmentDrawMode(int mode) {
  const int old = drawMode_;
  // A mode outside the range changes nothing. The former mode is returned either way, so a caller
  // can put it back.
  if (mode >= gra::DrawOnly && mode <= gra::DrawAndRetain) drawMode_ = mode;
  return old;
}

const Segment* PresSpace::segment(int id) const {
  auto it = segments_.find(id);
  return it == segments_.end() ? nullptr : &it->second;
}

namespace {
std::optional<RealRect> realRectOf(const Value& v) {
  if (!v.isArray() || v.arr().size() < 4) return std::nullopt;
  const auto& a = v.arr();
  for (std::size_t i = 0; i < 4; ++i)
    if (!a[i].isNumber()) return std::nullopt;
  return RealRect{a[0].num(), a[1].num(), a[2].num(), a[3].num()};
}
PointF pointOf(const Value& v) {
  if (!v.isArray() || v.arr().size() < 2) return {};
  return {v.arr()[0].num(), v.arr()[1].num()};
}
Value pointValue(PointF p) { return Value::array({Value(p.x), Value(p.y)}); }
}  // namespace

const ClassInfo& PresSpace::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpPresSpace", &Object::staticClassInfo());
    using P = PresSpace;
    c->method<P>("box", [](P& p, Args& a) { p.box(pointOf(a[0]), pointOf(a[1]), argInt(a, 2, gra::Outline)); return true; });
    c->method<P>("line", [](P& p, Args& a) { p.line(pointOf(a[0]), pointOf(a[1])); return true; });
    c->method<P>("stringAt", [](P& p, Args& a) { p.string(pointOf(a[0]), a[1].text()); return true; });
    c->method<P>("textBox", [](P& p, Args& a) {
      Array out;
      for (PointF q : p.textBox(a[0].text())) out.push_back(pointValue(q));
      return Value::array(std::move(out));
    });
    c->method<P>("textExtent", [](P& p, Args& a) {
      const SizeF s = p.textExtent(a[0].text());
      return Value::array({Value(s.w), Value(s.h)});
    });
    c->method<P>("setFont", [](P& p, Args& a) { return p.setFont(a[0].text()); });
    c->method<P>("setClip", [](P& p, Args& a) {
      // A missing argument, or one that is not four numbers, removes the clip.
      p.setClip(a.given(0) ? realRectOf(a[0]) : std::nullopt);
      return true;
    });
    c->method<P>("bitmap", [](P& p, Args& a) {
      auto b = std::make_shared<Bitmap>();
      const auto r = realRectOf(a[1]);
      // The rectangle is checked first, so a malformed one costs no file access.
      if (!r || !b->loadFile(a[0].text())) return false;
      p.bitmap(b, {r->left, r->bottom}, {r->right, r->top});
      return true;
    });
    c->method<P>("erase", [](P& p, Args&) { p.erase(); return true; });
    c->method<P>("segmentOpen", [](P& p, Args& a) { return p.segmentOpen(argInt(a, 0)); });
    c->method<P>("segmentClose", [](P& p, Args&) { p.segmentClose(); return true; });
    c->method<P>("segmentDraw", [](P& p, Args& a) { return p.segmentDraw(argInt(a, 0)); });
    c->method<P>("segmentDrawMode", [](P& p, Args& a) { return p.segmentDrawMode(argInt(a, 0)); });
    c->method<P>("setViewport", [](P& p, Args& a) {
      // Without a usable rectangle this only reports the present viewport and sets nothing.
      const RealRect old = a.given(0) && realRectOf(a[0]) ? p.setViewport(*realRectOf(a[0])) : p.viewport();
      return Value::array({Value(old.left), Value(old.bottom), Value(old.right), Value(old.top)});
    });
    return c;
  }();
  return *info;
}

// ---------------------------------------------------------------- recording

class RecordingDevice : public PaintDevice {
 public:
  explicit RecordingDevice(SizeF size, double ppp) : size_(size), ppp_(ppp) {}
  SizeF pixelSize() const override { return size_; }
  double pixelsPerPoint() const override { return ppp_; }
  // The map is ignored, so recorded ops stay in page units and can be painted later at any scale.
  void draw(std::span<const Op> ops, const DeviceMap&) override { ops_.insert(ops_.end(), ops.begin(), ops.end()); }
  Segment ops_;

 private:
  SizeF size_;
  double ppp_;
};

// The zero size makes deviceMap fall back to scale 1.
RecordingPresSpace::RecordingPresSpace() : rec_(std::make_shared<RecordingDevice>(SizeF{}, screenPixelsPerPoint())) {
  bind(rec_);
}
// The page serves as the device size too, so viewport and page coincide and the scale is 1.
RecordingPresSpace::RecordingPresSpace(SizeF page, double unitsPerPoint)
    : PresSpace(page, unitsPerPoint), rec_(std::make_shared<RecordingDevice>(page, unitsPerPoint)) {
  bind(rec_);
}
Segment& RecordingPresSpace::ops() { return rec_->ops_; }
const Segment& RecordingPresSpace::ops() const { return rec_->ops_; }

// ---------------------------------------------------------------- windows

namespace {

// The layer lies under the window's children, lets the mouse through and shows what the window's
// spaces drew. One per window, shared by all its spaces.
class PaintLayer : public QWidget {
 public:
  explicit PaintLayer(QWidget* host) : QWidget(host) {
    setObjectName(QStringLiteral("rt.paintlayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The layer has no layout to follow, so it watches the host's resize events.
    host->installEventFilter(this);
    setGeometry(host->rect());
    // Puts it beneath the children that exist already.
    lower();
    show();
  }
  QImage image;
  std::function<void()> resized;

  // The image to draw on, as large as the window; what was drawn keeps its distance from the
  // bottom edge when the window's size changes.
  QImage& surface() {
    // At least one pixel each way, since QPainter cannot draw on an empty image.
    const QSize s = parentWidget()->size().expandedTo(QSize(1, 1));
    if (image.size() != s) {
      QImage next(s, QImage::Format_ARGB32_Premultiplied);
      next.fill(Qt::transparent);
      if (!image.isNull()) {
        QPainter p(&next);
        // Growing from 100 to 130 rows puts the old image at row 30; shrinking to 80 puts it at
        // -20, which cuts off its top rows.
        p.drawImage(0, s.height() - image.height(), image);
      }
      image = std::move(next);
    }
    return image;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parent() && e->type() == QEvent::Resize) {
      setGeometry(static_cast<QWidget*>(o)->rect());
      lower();
      if (resized) resized();
    }
    // False lets the host handle the event as usual.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    if (image.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, image);
  }
};

// Posts a Paint event covering the whole window instead of painting here. The weak pointer may
// outlive the window, and then nothing happens.
void askRepaint(const std::weak_ptr<Window>& weak) {
  auto w = weak.lock();
  if (!w || !w->isCreated()) return;
  const Size s = w->currentSize();
  postAppEvent(ev::Paint, toValue(Rect{0, 0, s.w, s.h}), Value(), w);
}

// Holds the window weakly, so a space does not keep it alive; with the window gone, drawing does
// nothing and the size is zero. The layer belongs to the host widget, and the QPointer turns null
// when Qt deletes it.
class WindowDevice : public PaintDevice {
 public:
  explicit WindowDevice(const std::shared_ptr<Window>& w) : win_(w) {
    if (w && w->widget()) {
      layer();
      askRepaint(win_);
    }
  }
  SizeF pixelSize() const override {
    auto w = win_.lock();
    if (!w) return {};
    const Size s = w->currentSize();
    return {double(s.w), double(s.h)};
  }
  double pixelsPerPoint() const override { return screenPixelsPerPoint(); }
  void draw(std::span<const Op> ops, const DeviceMap& m) override {
    PaintLayer* l = layer();
    if (!l) return;
    QImage& img = l->surface();
    QPainter p(&img);
    // Flips against the height of the image, which surface() has just matched to the widget.
    paintOps(p, ops, m, img.height());
    p.end();
    l->update();
  }
  void erase(const std::optional<RealRect>& r) override {
    PaintLayer* l = layer();
    if (!l) return;
    QImage& img = l->surface();
    QPainter p(&img);
    // Painting transparent in the normal mode would change nothing; Clear really empties the
    // pixels.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // With a height of 100, a top of 80 and a bottom of 60 become rows 20 to 40.
    if (r) p.fillRect(QRectF(QPointF(r->left, img.height() - r->top), QPointF(r->right, img.height() - r->bottom)), Qt::transparent);
    else img.fill(Qt::transparent);
    p.end();
    l->update();
  }

 private:
  PaintLayer* layer() {
    auto w = win_.lock();
    QWidget* host = w ? w->widget() : nullptr;
    if (!host) return nullptr;
    // The host is compared because the window's widget may have been replaced since the last call.
    if (layer_ && layer_->parentWidget() == host) return layer_;
    // Finds the layer another device of this window made, by the object name set in the PaintLayer
    // constructor; the two names must stay equal. Looking at direct children only avoids the layer
    // of a nested window.
    layer_ = host->findChild<PaintLayer*>(QStringLiteral("rt.paintlayer"), Qt::FindDirectChildrenOnly);
    if (!layer_) {
      layer_ = new PaintLayer(host);
      // The callback lives as long as the layer, so it must not own the window.
      std::weak_ptr<Window> weak = win_;
      layer_->resized = [weak] { askRepaint(weak); };
    }
    return layer_;
  }
  std::weak_ptr<Window> win_;
  QPointer<PaintLayer> layer_;
};

}  // namespace

std::shared_ptr<PaintDevice> windowDevice(const std::shared_ptr<Window>& w) { return std::make_shared<WindowDevice>(w); }

// The space has no page of its own, so its units are the window's pixels.
std::shared_ptr<PresSpace> windowPresSpace(const std::shared_ptr<Window>& w) {
  auto ps = std::make_shared<PresSpace>();
  ps->bind(windowDevice(w));
  return ps;
}

// ---------------------------------------------------------------- text form

std::string formatNumber(double v) {
  // Two decimals at most, without trailing zeros: 12.5 goes through "12.50" to "12.5". For 100 the
  // stripping stops at the point in "100.", so the zeros before it survive.
  double r = std::round(v * 100) / 100;
  if (r == 0) r = 0;  // no "-0"
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string quote(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    // Just these two characters need escaping for tokenize to read the text back.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Writes geometry, font and text but not the style, so an op read back by parseOp has the default
// style. Coordinates are rounded to two decimals.
std::string formatOp(const Op& op) {
  auto n = [](double v) { return " " + formatNumber(v); };
  switch (op.kind) {
    case Op::Kind::Text:
      return "text" + n(op.a.x) + n(op.a.y) + " " + quote(op.font.toUtf8()) + " " + quote(op.text.toUtf8());
    case Op::Kind::Line:
      return "line" + n(op.a.x) + n(op.a.y) + n(op.b.x) + n(op.b.y);
    case Op::Kind::Box:
      return "box" + n(op.a.x) + n(op.a.y) + n(op.b.x) + n(op.b.y) + " " + std::to_string(op.mode);
    case Op::Kind::Bitmap:
      return "bitmap" + n(op.a.x) + n(op.a.y) + n(op.b.x) + n(op.b.y) + " " + quote(op.text.toUtf8());
  }
  return {};
}

namespace {

struct Token {
  std::string s;
  // Tells the text "12" from the number 12, and lets an empty quoted text count as a token.
  bool quoted = false;
};

bool tokenize(std::string_view line, std::vector<Token>& out, std::string& err) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\') {
          // A backslash at the very end leaves the string unclosed, which is reported below.
          // Elsewhere it makes the next character literal, whatever that is.
          if (i >= line.size()) break;
          t.s += line[i++];
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          t.s += d;
        }
      }
      if (!closed) {
        err = "unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.s += line[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

bool number(const Token& t, double& v) {
  if (t.quoted || t.s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(t.s.c_str(), &end);
  // The whole token must be a number, so "12x" fails, and strtod's inf and nan are refused. v may
  // be overwritten even when the answer is false.
  return end && *end == '\0' && std::isfinite(v);
}

}  // namespace

std::optional<std::string> unquote(std::string_view text) {
  std::vector<Token> t;
  std::string err;
  // Exactly one quoted token is accepted; blanks around it do no harm.
  if (!tokenize(text, t, err) || t.size() != 1 || !t[0].quoted) return std::nullopt;
  return t[0].s;
}

// Reads one line as written by formatOp. On failure the reason goes to error, which may be null;
// on success error is left untouched.
std::optional<Op> parseOp(std::string_view line, std::string* error) {
  std::string err;
  std::vector<Token> t;
  auto fail = [&](const std::string& why) -> std::optional<Op> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!tokenize(line, t, err)) return fail(err);
  if (t.empty() || t[0].quoted) return fail("no op");
  const std::string& kw = t[0].s;
  Op op;
  double v[4] = {};
  // Reads the n tokens after the keyword into v.
  auto numbers = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (i + 1 >= t.size() || !number(t[i + 1], v[i])) return false;
    return true;
  };
  if (kw == "text") {
    // The count is tested first, so the tokens indexed after it are known to exist.
    if (t.size() != 5 || !numbers(2) || !t[3].quoted || !t[4].quoted) return fail("text X Y \"FONT\" \"TEXT\" expected");
    op.kind = Op::Kind::Text;
    op.a = {v[0], v[1]};
    op.font = Text::fromUtf8(t[3].s);
    op.text = Text::fromUtf8(t[4].s);
  } else if (kw == "line") {
    if (t.size() != 5 || !numbers(4)) return fail("line X1 Y1 X2 Y2 expected");
    op.kind = Op::Kind::Line;
  } else if (kw == "box") {
    double mode = 0;
    // "box 0 0 100 50 3" has six tokens and mode 3; modes such as 1.5 or 4 are refused.
    if (t.size() != 6 || !numbers(4) || !number(t[5], mode) || mode < 0 || mode > 3 || mode != std::floor(mode))
      return fail("box X1 Y1 X2 Y2 MODE expected");
    op.kind = Op::Kind::Box;
    op.mode = static_cast<int>(mode);
  } else if (kw == "bitmap") {
    if (t.size() != 6 || !numbers(4) || !t[5].quoted) return fail("bitmap X1 Y1 X2 Y2 \"SOURCE\" expected");
    op.kind = Op::Kind::Bitmap;
    // The picture is not loaded here; pictureOf does that from this text when the op is painted.
    op.text = Text::fromUtf8(t[5].s);
  } else {
    return fail("unknown op \"" + kw + "\"");
  }
  // A text op has a single point, already set above.
  if (op.kind != Op::Kind::Text) {
    op.a = {v[0], v[1]};
    op.b = {v[2], v[3]};
  }
  return op;
}

}  // namespace rt::ui
