/*
 * Paints a loaded picture onto a canvas window whenever that window repaints. load() picks the
 * reader by file name and records the outcome in mode_; create() puts display() into the canvas's
 * paint slot, and display() draws from mode_ and bitmap_. Loading does not repaint, so a new
 * picture appears at the next paint or an explicit display(). The class table at the end offers
 * the same calls to program texts.
 */
#include "controls/bitview.h"

#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/ui/events.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::controls {

using rt::Args;
using rt::Value;
using rt::ui::RealRect;

namespace {
// {left, bottom, right, top} of a program text, halves included; nullopt for anything else.
std::optional<RealRect> realRectFrom(const Value& v) {
  // Extra elements are ignored. display() takes nullopt as the whole canvas.
  if (!v.isArray() || v.arr().size() < 4) return std::nullopt;
  const auto& a = v.arr();
  return RealRect{a[0].num(), a[1].num(), a[2].num(), a[3].num()};
}
}  // namespace

// For a canvas of 202 x 102 the frame is {1, 1, 200, 100}. A 400 x 100 bitmap has aspect 4, so top
// becomes 200 / 4 = 50 and the centring shift is 25: {1, 26, 200, 75}. A bitmap of height 0 counts
// as square.
rt::ui::RealRect bitViewTarget(double w, double h, double bw, double bh, bool autoScale) {
  RealRect t{1, 1, w - 2, h - 2};
  if (autoScale) {
    // Fitted to the longer side only; right and top serve as extents measured from 0.
    const double aspect = bh > 0 ? bw / bh : 1;
    if (aspect > 1) t.top = t.right / aspect;
    else t.right = t.top * aspect;
  } else {
    t.right = bw;
    t.top = bh;
  }
  // Both edges move by the same amount, which keeps the extent. A side that fills or exceeds the
  // canvas stays at 1 and loses its far end.
  if (t.right < w - 2) {
    const double d = ((w - 2) - t.right) / 2;
    t.left += d;
    t.right += d;
  }
  if (t.top < h - 2) {
    const double d = ((h - 2) - t.top) / 2;
    t.bottom += d;
    t.top += d;
  }
  return t;
}

// "a.bmp.emf" is a Bitmap because that list is searched first; "a.jpeg" matches nothing.
PictureKind pictureKindOf(const rt::Text& name) {
  const std::string u = rt::upper(name).bytes();
  for (const char* ext : {".BMP", ".GIF", ".JPG", ".PNG"})
    if (u.find(ext) != std::string::npos) return PictureKind::Bitmap;
  for (const char* ext : {".EMF", ".MET"})
    if (u.find(ext) != std::string::npos) return PictureKind::Metafile;
  return PictureKind::None;
}

BitView::BitView(rt::ui::WindowPtr canvas)
    : canvas_(canvas), windowPs_(std::make_shared<rt::ui::PresSpace>()) {
  ps_ = windowPs_;
}

void BitView::create() {
  auto c = canvas();
  if (!c) return;
  ps_->setAreaAttrs({rt::ui::color::White, rt::ui::gra::PatternSolid});
  // Only the object's own space is bound; one put in by setPresSpace() before this call keeps its
  // own target.
  if (ps_ == windowPs_) windowPs_->bind(rt::ui::windowDevice(c));
  // The block owns the BitView, so the canvas keeps it alive, while canvas_ is weak and closes no
  // cycle. shared_from_this() needs an object already held by a shared_ptr.
  auto self = std::static_pointer_cast<BitView>(shared_from_this());
  c->setSlot("paint", Value(rt::makeBlock([self](Args& a) -> Value {
    self->display(realRectFrom(a[0]));
    return Value(false);
  })));
}

bool BitView::load(const Value& name) {
  if (!name.isText()) return false;
  try {
    if (!rt::sys::fileExists(name.text())) return false;
  } catch (const rt::Error&) {
    return false;  // a path outside the allowed directories is as good as missing
  }
  // Reset before the kind is tested: an existing file that fails to load leaves mode_ at 0, so a
  // bitmap kept from an earlier load is no longer drawn.
  mode_ = 0;
  file = Value(rt::Text());
  switch (pictureKindOf(name.text())) {
    case PictureKind::Bitmap: {
      if (!bitmap_) bitmap_ = std::make_shared<rt::ui::Bitmap>();
      if (!bitmap_->loadFile(name.text())) return false;
      mode_ = 1;
      break;
    }
    case PictureKind::Metafile: {
      if (!metafile_) metafile_ = std::make_shared<rt::ui::Metafile>();
      if (!metafile_->loadFile(name.text())) return false;
      mode_ = 2;
      break;
    }
    case PictureKind::None:
      return false;
  }
  file = name;
  return true;
}

void BitView::display(std::optional<RealRect> r) {
  auto c = canvas();
  if (!c) return;
  const double w = c->currentSize().w, h = c->currentSize().h;
  const RealRect clip = r ? *r : RealRect{1, 1, w - 1, h - 1};
  // One unit wider on each side: the default clip on a 200 x 100 canvas becomes {0, 0, 200, 100},
  // which lets the outline be drawn too.
  const RealRect area{clip.left - 1, clip.bottom - 1, clip.right + 1, clip.top + 1};
  // The clipped area is cleared first, as the window system erases what it repaints.
  ps_->setClip(area);
  ps_->erase(area);
  ps_->box({0, 0}, {w, h}, rt::ui::gra::Outline);
  if (mode_ == 1 && bitmap_) {
    const double bw = bitmap_->xSize(), bh = bitmap_->ySize();
    const RealRect t = bitViewTarget(w, h, bw, bh, autoScale);
    ps_->bitmap(bitmap_, {t.left, t.bottom}, {t.right, t.top});
    rt::ui::waitUntil(0.01, [] { return false; });  // the runtime's pause after a bitmap
  }
  // A metafile has no reader in this build (rt/ui/picture.h): nothing to draw.
  ps_->setClip(std::nullopt);
}

const rt::ClassInfo& BitView::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("BitView", &rt::ui::Static::staticClassInfo());
    using B = BitView;
    // Assigning "file" only stores the value; the picture changes through load() alone.
    c->property<B>("autoScale", [](B& b) { return b.autoScale; },
                   [](B& b, const Value& v) { b.autoScale = v.logical(); })
        .property<B>("file", [](B& b) { return b.file; },
                     [](B& b, const Value& v) { b.file = v; });
    c->method<B>("init", [](B& b, Args&) { return b.self(); });
    c->method<B>("create", [](B& b, Args&) { b.create(); return b.self(); });
    c->method<B>("load", [](B& b, Args& a) { return b.load(a[0]); });
    c->method<B>("display", [](B& b, Args& a) {
      b.display(realRectFrom(a[0]));
      return false;
    });
    return c;
  }();
  return *info;
}

void registerBitView() {
  rt::lang::registerClass("BitView", [](Args& a) -> rt::ObjectPtr {
    return std::make_shared<BitView>(a[0].as<rt::ui::Window>());
  });
}

}  // namespace sv::controls
