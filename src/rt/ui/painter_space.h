#pragma once
// Inside rt/ui and rt/print: a presentation space that draws with QPainter on any paint device.
// Units map to device pixels by a scale (pixels per unit); y is flipped with the device height.
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <functional>

#include "rt/ui/presspace.h"

namespace rt::ui {

class PainterPresSpace : public PresSpace {
 public:
  // device() answers the device to draw on (it may change between calls, e.g. per page);
  // heightUnits is the height of the drawing surface in the space's units.
  PainterPresSpace(std::function<QPaintDevice*()> device, double pixelsPerUnit, double heightUnits);

  void box(Point a, Point b, int fill) override;
  void line(Point a, Point b) override;
  void string(Point at, const Text& t) override;
  Size textExtent(const Text& t) override;
  void setClip(std::optional<Rect> r) override;
  bool bitmap(const std::string& file, const Rect& target) override;

  void setHeight(double heightUnits) { height_ = heightUnits; }
  QPointF toDevice(Point p) const;
  QFont qfont() const;

 protected:
  // Called after each drawing operation (a window repaints).
  virtual void drawn() {}
  void begin(QPainter& p);

  std::function<QPaintDevice*()> device_;
  double scale_, height_;
  std::optional<Rect> clip_;
};

}  // namespace rt::ui
