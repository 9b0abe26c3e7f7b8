#pragma once
// Drawing on a window outside its widget's own painting, in the runtime's coordinates (pixels,
// origin bottom left, y upwards; real numbers are drawn as given). A window painter keeps what
// was drawn in a layer under the window's children, so it shows as the window's background.
// A recording painter keeps the calls instead (tests, and whoever wants to know what a paint did).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/ui/presspace.h"  // the box modes (gra::Outline ...)
#include "rt/ui/window.h"

class QImage;

namespace rt::ui {

class Bitmap;
class Metafile;

struct RealRect {
  double left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const RealRect&, const RealRect&) = default;
};

class Painter {
 public:
  virtual ~Painter() = default;
  // The colour of filled areas (a colour number of the runtime's palette, system or RGB).
  virtual void setAreaColor(long long color) = 0;
  // What is drawn afterwards stays inside the rectangle; nullopt lifts the clip.
  virtual void setClip(const std::optional<RealRect>& r) = 0;
  virtual void box(const RealRect& r, int mode) = 0;
  // The part src of the bitmap (bitmap pixels, origin bottom left) stretched into dst.
  virtual void drawBitmap(const Bitmap& b, const RealRect& src, const RealRect& dst, int shrinkMode) = 0;
  virtual void drawMetafile(const Metafile& m, int mode) = 0;
};

class RecordingPainter : public Painter {
 public:
  struct Op {
    enum Kind { AreaColor, Clip, Unclip, Box, Bitmap, Metafile } kind;
    RealRect rect;   // clip, box, bitmap target
    RealRect src;    // bitmap source
    long long value = 0;  // colour, box mode, shrink or metafile mode
  };
  void setAreaColor(long long color) override { ops.push_back({Op::AreaColor, {}, {}, color}); }
  void setClip(const std::optional<RealRect>& r) override {
    ops.push_back(r ? Op{Op::Clip, *r, {}, 0} : Op{Op::Unclip, {}, {}, 0});
  }
  void box(const RealRect& r, int mode) override { ops.push_back({Op::Box, r, {}, mode}); }
  void drawBitmap(const rt::ui::Bitmap&, const RealRect& src, const RealRect& dst, int shrink) override {
    ops.push_back({Op::Bitmap, dst, src, shrink});
  }
  void drawMetafile(const rt::ui::Metafile&, int mode) override { ops.push_back({Op::Metafile, {}, {}, mode}); }
  std::vector<Op> ops;
};

// Draws into a layer under the children of a window. The layer asks for a repaint (a paint
// event with the whole window rectangle) when it is first shown and whenever the window's size
// changes, so the window's paint handler draws it anew.
class WindowPainter : public Painter {
 public:
  WindowPainter();
  ~WindowPainter() override;
  // Binds the painter to the window (made when the window's screen object exists, else at the
  // first drawing).
  void create(const WindowPtr& w);
  bool isCreated() const { return !window_.expired(); }

  void setAreaColor(long long color) override;
  // The clipped area is cleared first, as the window system erases what it repaints.
  void setClip(const std::optional<RealRect>& r) override;
  void box(const RealRect& r, int mode) override;
  void drawBitmap(const Bitmap& b, const RealRect& src, const RealRect& dst, int shrinkMode) override;
  void drawMetafile(const Metafile& m, int mode) override;

 private:
  struct Impl;
  // The image to draw on, as large as the window; nullptr while the window has no screen object.
  QImage* surface();
  std::unique_ptr<Impl> impl_;
  std::weak_ptr<Window> window_;
};

}  // namespace rt::ui
