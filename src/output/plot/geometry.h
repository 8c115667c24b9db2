// Points and rectangles on the page, in points (1/72 inch) from the top-left
// corner, y growing downwards as on every cairo surface.
#pragma once

#include <algorithm>

namespace deruvive::plot {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Rect {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;

  double right() const { return left + width; }
  double bottom() const { return top + height; }
  Point centre() const { return {left + 0.5 * width, top + 0.5 * height}; }
  bool Contains(const Rect& other) const {
    return other.left >= left && other.top >= top && other.right() <= right() &&
           other.bottom() <= bottom();
  }
  bool Intersects(const Rect& other) const {
    return left < other.right() && other.left < right() && top < other.bottom() &&
           other.top < bottom();
  }
  Rect Inflated(double by) const {
    return {left - by, top - by, width + 2.0 * by, height + 2.0 * by};
  }
};

// The point of `rect` nearest to `point` (the point itself when inside).
inline Point NearestPoint(const Rect& rect, Point point) {
  return {std::clamp(point.x, rect.left, rect.right()),
          std::clamp(point.y, rect.top, rect.bottom())};
}

}  // namespace deruvive::plot
