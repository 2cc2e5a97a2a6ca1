// The line control's geometry.
#include "controls/shapes/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "windows/LineDistance.h"

// Does the plain arithmetic behind the line control; none of the three functions keeps state or
// calls another.
VQ::Rect LineControlBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  // For an odd width the extra pixel goes right and down: x from 10 to 20 with width 5 has half 2,
  // so left is 8 and right is 23.
  int32_t half = width / 2;
  VQ::Rect r;
  r.left = int16_t(std::min(x1, x2) - half);
  r.top = int16_t(std::min(y1, y2) - half);
  r.right = int16_t(std::max(x1, x2) + width - half);
  r.bottom = int16_t(std::max(y1, y2) + width - half);
  return r;
}

bool LineIsHit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
  if (x1 == x2 && y1 == y2) return true;
  return SquaredDistanceFromLine(x1, y1, x2, y2, px, py) <= 35;
}

std::vector<VQ::Point> ThickLineSquares(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  std::vector<VQ::Point> squares;
  squares.reserve(size_t(steps + 1));
  for (int64_t i = 0; i <= steps; ++i) {
    // Coinciding endpoints give steps 0; the test avoids dividing by it and yields the single
    // square at (x1, y1).
    double t = steps ? double(i) / double(steps) : 0.0;
    int32_t x = int32_t(std::lround(double(x1) + t * double(dx)));
    int32_t y = int32_t(std::lround(double(y1) + t * double(dy)));
    squares.push_back(VQ::Point{y, x});
  }
  return squares;
}
