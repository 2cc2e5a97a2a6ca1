// The native context's rectangles, ovals, lines, polygons and rounded rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/gtk/SubPaneDrawing.h"
#include "graphics/panes/Pane.h"
#include "runtime/arrays/RuntimeArray.h"

namespace {

constexpr int kFullCircle = 360 * 64;  // GDK angles are 1/64 degree

RoundRectPlotter gRoundRectPlotter = nullptr;

struct Normalised {
  int left, top, width, height;
};

inline Normalised Normalise(const VQ::Rect& d) {
  int left = std::min(d.left, d.right), top = std::min(d.top, d.bottom);
  return Normalised{left, top, std::max(d.left, d.right) - left, std::max(d.top, d.bottom) - top};
}

int16_t Narrowed(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

VQ::Rect Stamp(int64_t x, int64_t y, int64_t width, int64_t height) {
  return VQ::Rect{Narrowed(y), Narrowed(x), Narrowed(y + height), Narrowed(x + width)};
}

// The part of the segment from (x0, y0) to (x1, y1) inside the box [left,
// right] x [top, bottom] (Liang-Barsky), or false when none of it is. The ends
// move only when they lie outside the box.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                 double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  if (t1 < 1) x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
  if (t0 > 0) x0 = x0 + t0 * dx, y0 = y0 + t0 * dy;
  return true;
}

struct Corner {
  double x, y;
};

// The closed polygon cut to the box [left, right] x [top, bottom], one side at
// a time (Sutherland-Hodgman): the part inside is kept exactly, and the cut
// runs along the box's sides.
std::vector<Corner> CutPolygon(std::vector<Corner> polygon, double left, double top, double right, double bottom) {
  struct Side {
    bool vertical;  // a side of constant x
    double at;
    bool keepBelow;  // inside is where the coordinate is <= at
  };
  const Side sides[] = {{true, left, false}, {true, right, true}, {false, top, false}, {false, bottom, true}};
  for (const Side& side : sides) {
    if (polygon.empty()) break;
    const auto coord = [&](const Corner& c) { return side.vertical ? c.x : c.y; };
    const auto inside = [&](const Corner& c) { return side.keepBelow ? coord(c) <= side.at : coord(c) >= side.at; };
    std::vector<Corner> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Corner& a = polygon[(i + polygon.size() - 1) % polygon.size()];
      const Corner& b = polygon[i];
      if (inside(a) != inside(b)) {
        const double t = (side.at - coord(a)) / (coord(b) - coord(a));
        kept.push_back(side.vertical ? Corner{side.at, a.y + t * (b.y - a.y)} : Corner{a.x + t * (b.x - a.x), side.at});
      }
      if (inside(b)) kept.push_back(b);
    }
    polygon = std::move(kept);
  }
  return polygon;
}

}  // namespace

RoundRectPlotter SetRoundRectPlotter(RoundRectPlotter plotter) {
  RoundRectPlotter previous = gRoundRectPlotter;
  gRoundRectPlotter = plotter;
  return previous;
}

// Inline: a filled rectangle is the commonest drawing call there is.
inline void GraphicsGTK::DrawRectangle(const VQ::Rect& r, bool filled) {
  GdkDrawable* drawable = Drawable();
  GdkGC* gc = drawable ? DrawingGC() : nullptr;
  if (!gc) return;
  Normalised n = Normalise(ToDrawableRect(this, r, filled));
  if (filled) gdk_draw_rectangle(drawable, gc, TRUE, n.left, n.top, n.width, n.height);
  else gdk_draw_rectangle(drawable, gc, FALSE, n.left, n.top, n.width - 1, n.height - 1);
}

void GraphicsGTK::FrameRect(const VQ::Rect& r) { DrawRectangle(r, false); }
void GraphicsGTK::PaintRect(const VQ::Rect& r) { DrawRectangle(r, true); }
void GraphicsGTK::FillRect(const VQ::Rect& r) { PaintRect(r); }

void GraphicsGTK::EraseRect(const VQ::Rect& r) {
  if (!Drawable()) return;
  RGBColor previous = mForeColor;
  const SubPaneDrawingHooks& hooks = GetSubPaneDrawingHooks();
  RGBColor background = IsHookedSubPane(mOwner) && hooks.eraseColour ? hooks.eraseColour(mOwner)
                                                                      : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
  SetForeColor(background);
  PaintRect(r);
  SetForeColor(previous);
}

void GraphicsGTK::FrameOval(const VQ::Rect& r) { DrawOval(r, false); }
void GraphicsGTK::PaintOval(const VQ::Rect& r) { DrawOval(r, true); }

void GraphicsGTK::DrawOval(const VQ::Rect& r, bool filled) {
  GdkDrawable* drawable = Drawable();
  GdkGC* gc = drawable ? DrawingGC() : nullptr;
  if (!gc) return;
  Normalised n = Normalise(ToDrawableRect(this, r, false));
  // A painted oval gets its outline too, so it covers what the framed one does.
  if (filled) gdk_draw_arc(drawable, gc, TRUE, n.left, n.top, n.width - 1, n.height - 1, 0, kFullCircle);
  gdk_draw_arc(drawable, gc, FALSE, n.left, n.top, n.width - 1, n.height - 1, 0, kFullCircle);
}

void GraphicsGTK::LineTo(int x, int y) {
  if (!mOwner) return;
  int64_t x0 = mPenX, y0 = mPenY, x1 = x, y1 = y;
  mPenX = x, mPenY = y;
  GdkDrawable* drawable = Drawable();
  if (!drawable) return;
  // The drawable's pixels in this context's coordinates: [left, right) x [top, bottom).
  int width = 0, height = 0;
  gdk_drawable_get_size(drawable, &width, &height);
  VQ::Rect offset = ToDrawableRect(this, VQ::Rect{0, 0, 0, 0}, false);
  const int64_t left = -int64_t(offset.left), top = -int64_t(offset.top), right = left + width,
                bottom = top + height;
  if (mPenWidth < 2 && mPenHeight < 2) {
    GdkGC* gc = DrawingGC();
    if (!gc) return;
    // Ends that fit the 16 bits of the X protocol: the server's own line, which
    // it cuts to the drawable without moving a pixel.
    const int64_t ends[4] = {x0 + offset.left, y0 + offset.top, x1 + offset.left, y1 + offset.top};
    if (std::all_of(ends, ends + 4, [](int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; })) {
      gdk_draw_line(drawable, gc, int(ends[0]), int(ends[1]), int(ends[2]), int(ends[3]));
      return;
    }
    // Others are cut to the drawable (one pixel around it) before the
    // coordinates are narrowed: a line that runs far out of view must not wrap
    // back into it.
    double ax = double(x0), ay = double(y0), bx = double(x1), by = double(y1);
    if (!ClipSegment(ax, ay, bx, by, double(left - 1), double(top - 1), double(right), double(bottom))) return;
    gdk_draw_line(drawable, gc, int(std::lround(ax)) + offset.left, int(std::lround(ay)) + offset.top,
                  int(std::lround(bx)) + offset.left, int(std::lround(by)) + offset.top);
    return;
  }
  // A thick pen is stamped along the line, one stamp per pixel of the longer
  // axis, the other coordinate computed and truncated toward zero. Only the
  // steps whose stamp can reach the drawable are taken, so the cost follows
  // what is seen, not the line's length.
  const int64_t penWidth = mPenWidth, penHeight = mPenHeight;
  if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const auto stamp = [&](int64_t sx, int64_t sy) {
    if (sx + penWidth > left && sx < right && sy + penHeight > top && sy < bottom)
      PaintRect(Stamp(sx, sy, penWidth, penHeight));
  };
  if (dy != 0 && std::abs(dy) >= dx) {
    const int64_t steps = std::abs(dy), step = dy > 0 ? 1 : -1;
    // Steps i whose stamp's row y0 + i * step lies in [top - penHeight + 1, bottom - 1].
    int64_t first = step > 0 ? top - penHeight + 1 - y0 : y0 - (bottom - 1);
    int64_t last = step > 0 ? bottom - 1 - y0 : y0 - (top - penHeight + 1);
    first = std::max<int64_t>(first, 0), last = std::min(last, steps);
    for (int64_t i = first; i <= last; ++i) stamp(x0 + int64_t(double(dx) * double(i) / double(steps)), y0 + i * step);
  } else {
    // Steps whose stamp's column x0 + i lies in [left - penWidth + 1, right - 1].
    const int64_t first = std::max<int64_t>(left - penWidth + 1 - x0, 0), last = std::min(right - 1 - x0, dx);
    for (int64_t i = first; i <= last; ++i)
      stamp(x0 + i, dx == 0 ? y0 : y0 + int64_t(double(dy) * double(i) / double(dx)));
  }
}

void GraphicsGTK::DrawPolygon(RuntimeArray* points, bool fill) {
  GdkDrawable* drawable = Drawable();
  if (!points || !drawable) return;
  int count = RuntimeUBound(points) / 2;
  if (count <= 0) return;
  GdkGC* gc = DrawingGC();
  if (!gc) return;
  // The points are in the pane's window coordinates, without the origin.
  int dx = 0, dy = 0;
  if (IsHookedSubPane(mOwner)) {
    const SubPaneDrawingHooks& hooks = GetSubPaneDrawingHooks();
    SubPanePlacement placement = hooks.placement(mOwner);
    if (placement == SubPanePlacement::kWindow) {
      dy = hooks.contentTop(mOwner);
    } else if (placement == SubPanePlacement::kInWindowDrawable) {
      dx = mOwner->Left();
      dy = hooks.contentTop(mOwner) + mOwner->Top();
    }
  }
  std::vector<Corner> far(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    far[size_t(i)] = Corner{double(int64_t(RuntimeDirectReadIntArray(points, 2 * i + 1)) + dx),
                            double(int64_t(RuntimeDirectReadIntArray(points, 2 * i + 2)) + dy)};
  // Corners that fit the 16 bits of the X protocol go to the server as they
  // are. Others would wrap into view: the polygon is first cut to the
  // drawable (two pixels around it), which keeps every pixel that can be seen.
  const bool fits = std::all_of(far.begin(), far.end(), [](const Corner& c) {
    return c.x >= INT16_MIN && c.x <= INT16_MAX && c.y >= INT16_MIN && c.y <= INT16_MAX;
  });
  if (!fits) {
    int width = 0, height = 0;
    gdk_drawable_get_size(drawable, &width, &height);
    far = CutPolygon(std::move(far), -2, -2, width + 2, height + 2);
    if (far.empty()) return;
  }
  std::vector<GdkPoint> corners(far.size());
  for (size_t i = 0; i < far.size(); ++i)
    corners[i] = GdkPoint{int(std::lround(far[i].x)), int(std::lround(far[i].y))};
  const int n = int(corners.size());
  gdk_draw_polygon(drawable, gc, fill, corners.data(), n);
  if (fill) gdk_draw_polygon(drawable, gc, FALSE, corners.data(), n);
}

namespace {

RoundRectPlot PlotOf(Graphics* g, const VQ::Rect& r, int arcWidth, int arcHeight, bool filled) {
  Normalised n = Normalise(r);
  Pane* owner = g->OwnerPane();
  int ownerLeft = owner ? owner->Left() : 0, ownerTop = owner ? owner->Top() : 0;
  return RoundRectPlot{n.width - 1, n.height - 1, arcWidth, arcHeight, filled, ColorFromRGB(g->ForeColor()),
                       filled ? 0 : g->PenWidth(), r.left - ownerLeft + (n.width - 1) / 2,
                       r.top - ownerTop + (n.height - 1) / 2};
}

}  // namespace

void GraphicsGTK::FrameRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) {
  if (gRoundRectPlotter && Drawable()) gRoundRectPlotter(this, PlotOf(this, r, arcWidth, arcHeight, false));
}

void GraphicsGTK::PaintRoundRect(const VQ::Rect& r, int arcWidth, int arcHeight) {
  if (gRoundRectPlotter && Drawable()) gRoundRectPlotter(this, PlotOf(this, r, arcWidth, arcHeight, true));
}
