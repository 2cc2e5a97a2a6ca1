// Which screen a rectangle is on and the corrections that keep it there.
#include "windows/screens/ScreenPlacement.h"

#include <algorithm>
#include <cmath>

#include "windows/screens/Screens.h"

namespace {

// Decides which screen a rectangle belongs to and moves or trims its edges to fit that screen's
// available area. ConstrainRectToScreen finds the screen through ScreenOfRect, or through
// ScreenOfPoint in the modes that move a single edge, then works on int copies and writes them
// back at the end. Screens are tried from index 0 until GetScreenAreas refuses one.
int64_t SharedArea(const VQ::Rect& a, const VQ::Rect& b) {
  int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

double CornerDistance(const VQ::Rect& a, const VQ::Rect& b) {
  return std::hypot(double(a.left - b.left), double(a.top - b.top));
}

bool Contains(const VQ::Rect& r, int h, int v) { return h >= r.left && h < r.right && v >= r.top && v < r.bottom; }

// The screen whose full rectangle holds the point, else the one of a rectangle at it.
int32_t ScreenOfPoint(int h, int v) {
  ScreenAreas areas;
  for (int32_t i = 0; GetScreenAreas(i, &areas); ++i) {
    if (Contains(areas.full, h, v)) return i;
  }
  VQ::Rect point;
  VQ::SetRect(&point, int16_t(h), int16_t(v), int16_t(h), int16_t(v));
  return ScreenOfRect(point);
}

VQ::Rect AvailableArea(int32_t screen) {
  // Zeroed so that the answer is an empty rectangle when even screen 0 cannot be read.
  ScreenAreas areas = {};
  if (!GetScreenAreas(screen, &areas)) GetScreenAreas(0, &areas);
  return areas.available;
}

}  // namespace

int32_t ScreenOfRect(const VQ::Rect& rect) {
  int32_t best = 0;
  int64_t bestArea = 0;
  double bestDistance = 0;
  ScreenAreas areas;
  for (int32_t i = 0; GetScreenAreas(i, &areas); ++i) {
    int64_t area = SharedArea(rect, areas.full);
    double distance = CornerDistance(rect, areas.full);
    // Distance matters only while no overlap has been found; after that only a strictly larger
    // area wins. The i == 0 test lets the first screen replace the meaningless starting distance.
    if (area > bestArea || (bestArea == 0 && area == 0 && (i == 0 || distance < bestDistance))) {
      best = i;
      bestArea = area;
      bestDistance = distance;
    }
  }
  return best;
}

void ConstrainRectToScreen(VQ::Rect* rect, int32_t mode) {
  if (!rect) return;
  int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
  const int width = right - left, height = bottom - top;
  if (mode == 0 || mode == 1) {
    const VQ::Rect a = AvailableArea(ScreenOfRect(*rect));
    auto correctLeft = [&] {
      if (left < a.left) left = a.left + 2;
    };
    auto correctRight = [&] {
      // In an area from 0 to 1000, a left of 900 and width of 300 end at 1200, so left drops by
      // 202 to 698 and the right edge lands on 998. A rectangle too wide for that falls back to 2
      // inside the left edge.
      if (left + width > a.right) {
        left -= left + width - a.right + 2;
        if (left < a.left) left = a.left + 2;
      }
    };
    auto correctBottom = [&] {
      if (top + height > a.bottom) top -= top + height - a.bottom + 2;
    };
    if (mode == 0) {
      correctLeft();
      correctBottom();
      correctRight();
    } else {
      correctRight();
      correctBottom();
      correctLeft();
    }
    // Comes after the bottom correction and overrides it: a rectangle too tall for the area keeps
    // its top in view and runs past the bottom, unless mode 1 clips it below.
    top = std::max(top, a.top + 25);
    right = left + width;
    bottom = top + height;
    if (mode == 1) {
      right = std::min(right, a.right - 2);
      bottom = std::min(bottom, a.bottom - 2);
    }
  } else if (mode == 2) {
    const VQ::Rect a = AvailableArea(ScreenOfPoint(left, top));
    if (bottom > a.bottom) bottom = a.bottom - 2;
  } else if (mode == 3) {
    const VQ::Rect a = AvailableArea(ScreenOfPoint(left, bottom));
    if (top < a.top) top = a.top + 2;
  }
  VQ::SetRect(rect, int16_t(left), int16_t(top), int16_t(right), int16_t(bottom));
}
