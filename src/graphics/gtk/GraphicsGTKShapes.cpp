// The native context's rectangles, ovals, lines, polygons and rounded rectangles.
#include <algorithm>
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

VQ::Rect Stamp(int x, int y, int width, int height) {
  return VQ::Rect{int16_t(y), int16_t(x), int16_t(y + height), int16_t(x + width)};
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
  int x0 = mPenX, y0 = mPenY;
  mPenX = x, mPenY = y;
  GdkDrawable* drawable = Drawable();
  if (!drawable) return;
  if (mPenWidth < 2 && mPenHeight < 2) {
    GdkGC* gc = DrawingGC();
    VQ::Rect offset = ToDrawableRect(this, VQ::Rect{0, 0, 0, 0}, false);
    if (gc) gdk_draw_line(drawable, gc, x0 + offset.left, y0 + offset.top, x + offset.left, y + offset.top);
    return;
  }
  // A thick pen is stamped along the line, one stamp per pixel of the longer
  // axis, the other coordinate computed and truncated toward zero.
  if (x < x0) std::swap(x0, x), std::swap(y0, y);
  int dx = x - x0, dy = y - y0;
  if (dx == 0) {
    for (int yy = std::min(y0, y); yy <= std::max(y0, y); ++yy) PaintRect(Stamp(x0, yy, mPenWidth, mPenHeight));
  } else if (dy == 0) {
    for (int xx = x0; xx <= x; ++xx) PaintRect(Stamp(xx, y0, mPenWidth, mPenHeight));
  } else if (std::abs(dy) >= dx) {
    int steps = std::abs(dy), step = dy > 0 ? 1 : -1;
    for (int i = 0; i <= steps; ++i)
      PaintRect(Stamp(x0 + int(double(dx) * i / steps), y0 + i * step, mPenWidth, mPenHeight));
  } else {
    for (int i = 0; i <= dx; ++i) PaintRect(Stamp(x0 + i, y0 + int(double(dy) * i / dx), mPenWidth, mPenHeight));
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
  std::vector<GdkPoint> corners(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    corners[size_t(i)].x = RuntimeDirectReadIntArray(points, 2 * i + 1) + dx;
    corners[size_t(i)].y = RuntimeDirectReadIntArray(points, 2 * i + 2) + dy;
  }
  gdk_draw_polygon(drawable, gc, fill, corners.data(), count);
  if (fill) gdk_draw_polygon(drawable, gc, FALSE, corners.data(), count);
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
