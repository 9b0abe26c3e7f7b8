#pragma once
// BitView: a picture file shown as the painted background of another window (its canvas). It
// has no window of its own: it draws on the canvas through a presentation space and takes over the
// canvas's paint handler. Bitmaps are scaled to the canvas keeping their proportions (autoScale) or shown
// at their own size, and centred along a side where they are smaller than the canvas.
#include <memory>
#include <optional>

#include "rt/ui/controls.h"
#include "rt/ui/presspace.h"
#include "rt/ui/picture.h"

namespace sv::controls {

// Where a bitmap is drawn on a canvas of w x h (runtime coordinates). Wide pictures take the
// canvas width less 2, tall and square ones its height less 2, even when the other side then
// reaches beyond the canvas: the clip cuts it off.
rt::ui::RealRect bitViewTarget(double w, double h, double bmpW, double bmpH, bool autoScale);

// The kind a file name asks for: a containment test on the upper-cased name, bitmaps first.
enum class PictureKind { None, Bitmap, Metafile };
PictureKind pictureKindOf(const rt::Text& name);

class BitView : public rt::ui::Static {
 public:
  // BitView():new(oParent, ...): only the parent counts.
  explicit BitView(rt::ui::WindowPtr canvas);
  static const rt::ClassInfo& staticClassInfo();  // "BitView", from "XbpStatic"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Binds the space to the canvas and makes the canvas's paint handler draw the picture.
  void create() override;
  void destroy() override {}
  // True when the picture was loaded. A missing file or a name that is no text changes nothing.
  bool load(const rt::Value& file);
  // Paints the canvas, clipped to r (nullopt: the whole canvas).
  void display(std::optional<rt::ui::RealRect> r);

  // Members of program texts.
  bool autoScale = true;
  rt::Value file;  // NIL until a load found its file; "" when that load showed nothing

  int mode() const { return mode_; }  // 0 nothing, 1 bitmap, 2 metafile
  rt::ui::WindowPtr canvas() const { return canvas_.lock(); }
  // Another space in place of the canvas's (tests record the drawing with one).
  void setPresSpace(std::shared_ptr<rt::ui::PresSpace> p) { ps_ = std::move(p); }

 private:
  std::weak_ptr<rt::ui::Window> canvas_;
  std::shared_ptr<rt::ui::PresSpace> ps_;
  std::shared_ptr<rt::ui::PresSpace> windowPs_;
  std::shared_ptr<rt::ui::Bitmap> bitmap_;
  std::shared_ptr<rt::ui::Metafile> metafile_;
  int mode_ = 0;
};

// Makes the class BitView known to program texts.
void registerBitView();

}  // namespace sv::controls
