#pragma once
// The runtime's geometry: pixels, a position is the offset of a window's bottom-left corner from
// its parent's bottom-left corner, y grows upwards; rectangles are {left, bottom, right, top}.
#include "rt/value/value.h"

namespace rt::ui {

struct Point {
  int x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};
struct Size {
  int w = 0, h = 0;
  friend bool operator==(Size, Size) = default;
};
struct Rect {
  int left = 0, bottom = 0, right = 0, top = 0;
  int width() const { return right - left; }
  int height() const { return top - bottom; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= bottom && p.y < top; }
  friend bool operator==(Rect, Rect) = default;
};

// {x, y} arrays of program texts. A value that is not such an array answers the fallback.
Value toValue(Point p);
Value toValue(Size s);
Value toValue(const Rect& r);
Point pointFrom(const Value& v, Point fallback = {});
Size sizeFrom(const Value& v, Size fallback = {});
Rect rectFrom(const Value& v, Rect fallback = {});

}  // namespace rt::ui
