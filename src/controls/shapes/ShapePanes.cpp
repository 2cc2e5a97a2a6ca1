// Drawing and clicks of the line and shape panes.
#include "controls/shapes/ShapePanes.h"

#include <algorithm>
#include <cstdlib>

#include "controls/display/PaneMouseEvents.h"
#include "controls/shapes/LineGeometry.h"
#include "graphics/context/Graphics.h"
#include "windows/window/WindowEvents.h"

namespace {

// Keeps the context's fore colour across a figure's drawing and resets the pen.
class ForeColorKeeper {
 public:
  // The colour is read before any Set call, so the keeper has to be created before the first
  // colour change.
  explicit ForeColorKeeper(Graphics* g) : mGraphics(g), mFore(g->ForeColor()) {}
  // Being a destructor, this also runs on the early returns in the drawing code, such as a figure
  // without a border or a thin line.
  ~ForeColorKeeper() {
    mGraphics->SetForeColor(mFore);
    mGraphics->PenNormal();
  }
  void Set(int32_t color) { mGraphics->SetForeColor(RGBFromColor(uint32_t(color))); }

 private:
  Graphics* mGraphics;
  RGBColor mFore;
};

// The fill, then (with a border width) the frame with a pen of its size.
template <class Paint, class Frame>
void DrawFilledFigure(Graphics* g, int32_t fill, int32_t border, int16_t borderWidth, Paint paint, Frame frame) {
  // The fill goes first, so that the frame lies on top of its edge. Both callables draw in
  // whatever colour and pen are current when they are called.
  ForeColorKeeper keep(g);
  keep.Set(fill);
  paint();
  // Only zero means no border. A negative width counts by its size, so -3 frames with a 3 by 3
  // pen.
  if (borderWidth == 0) return;
  keep.Set(border);
  g->SetPenSize(std::abs(borderWidth), std::abs(borderWidth));
  frame();
}

}  // namespace

// VQ::Point takes the vertical value first, hence top before left. The event table is kept as a
// pointer, so it must outlive the pane.
ShapePane::ShapePane(SubPane* parent, int32_t panelIndex, const VQ::Rect& r, RuntimeObject* object,
                     const EventDescriptor* mouseEvents)
    : SubPane(parent, panelIndex, VQ::Point{r.top, r.left}, VQ::Point{r.bottom, r.right}, true),
      mObject(object),
      mMouseEvents(mouseEvents) {
  GtkWidget* widget = gtk_fixed_new();
  SetWidget(widget);
  AttachWidgetToWindow(true);
  g_signal_connect(widget, "expose-event", G_CALLBACK(PaneExposed), this);
}

bool ShapePane::TakesClickAt(int, int) { return IsEnabled(); }

// Returning false hands the click on, as PassesUnhandledClicks is true. Drag and release below
// make no hit test, so they still reach the object once the pointer has left the figure. The table
// is read at 0 for down, 1 for drag and 2 for up.
bool ShapePane::MouseDown(int h, int v, int) {
  if (!TakesClickAt(h, v)) return false;
  return FirePaneMouseDown(this, mObject, mMouseEvents[0], h, v);
}
void ShapePane::MouseDrag(int h, int v) { FirePaneMouseEvent(this, mObject, mMouseEvents[1], h, v); }
void ShapePane::MouseUp(int h, int v) { FirePaneMouseEvent(this, mObject, mMouseEvents[2], h, v); }


// Only the numbers change here; nothing is redrawn and the widget is not moved.
void EditLine::SetEndpoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  mX1 = x1, mY1 = y1, mX2 = x2, mY2 = y2;
}

bool EditLine::TakesClickAt(int h, int v) { return LineIsHit(mX1, mY1, mX2, mY2, h, v); }

void EditLine::Invalidate(bool erase) {
  VQ::Rect r;
  // The far edges get one more pixel because a rectangle's right and bottom lie outside it. A line
  // from (10,20) to (30,20) with width 2 gives left 8, top 18, right 33, bottom 23.
  VQ::SetRect(&r, int16_t(std::min(mX1, mX2) - mWidth), int16_t(std::min(mY1, mY2) - mWidth),
              int16_t(std::max(mX1, mX2) + mWidth + 1), int16_t(std::max(mY1, mY2) + mWidth + 1));
  // The grown box serves only the erasing case; otherwise the base class invalidates the pane.
  if (erase) InvalidateRect(r);
  else SubPane::Invalidate(false);
}

// Moves the line so that its box starts at (h,v), draws, then moves it back. For (10,20) to
// (30,50) drawn at (0,0), dx is -10 and dy -20, giving (0,0) to (20,30). Both ends shift equally,
// so the result holds even if Draw swaps them meanwhile.
void EditLine::DrawInto(Graphics* g, int h, int v) {
  int32_t dx = h - std::min(mX1, mX2), dy = v - std::min(mY1, mY2);
  SetEndpoints(mX1 + dx, mY1 + dy, mX2 + dx, mY2 + dy);
  DrawAll(g);
  SetEndpoints(mX1 - dx, mY1 - dy, mX2 - dx, mY2 - dy);
}

void EditLine::Draw(Graphics* g) {
  if (!g || !IsVisible()) return;
  int32_t w = mWidth;
  // The widget covers the line drawn with its width, so that it is exposed whole.
  VQ::Rect area = Bounds();
  area.left = int16_t(area.left - w / 2), area.top = int16_t(area.top - w / 2);
  area.right = int16_t(area.right + w), area.bottom = int16_t(area.bottom + w);
  GtkWidget* widget = GetWidget();
  GtkWidget* fixed = widget ? gtk_widget_get_parent(widget) : nullptr;
  // Size requests queue a new layout and with it another exposure, so they are made only when the
  // allocation differs from the wanted size. Otherwise each drawing could trigger the next.
  if (fixed && GTK_IS_FIXED(fixed) &&
      (widget->allocation.width != area.right - area.left || widget->allocation.height != area.bottom - area.top)) {
    gtk_fixed_move(GTK_FIXED(fixed), widget, area.left, area.top);
    gtk_widget_set_size_request(widget, area.right - area.left, area.bottom - area.top);
  }
  // From here on x1 is the left end, which the "+ 1" on x2 below relies on. The swap is written to
  // the fields, so later readers see the exchanged ends.
  if (mX1 > mX2) SetEndpoints(mX2, mY2, mX1, mY1);
  ForeColorKeeper keep(g);
  g->SetPenSize(w, w);
  keep.Set(mColor);
  // Thin lines are drawn one step past the end point. A vertical line from (5,9) to (5,3) runs
  // from (5,3) to (5,10).
  if (w <= 1) {
    if (mX1 == mX2) {
      g->MoveTo(mX1, std::min(mY1, mY2));
      g->LineTo(mX2, std::max(mY1, mY2) + 1);
    } else if (mY1 == mY2) {
      g->MoveTo(mX1, mY1);
      g->LineTo(mX2 + 1, mY2);
    } else {
      g->MoveTo(mX1, mY1);
      // The extra step follows the slope: (0,0) to (10,5) aims at (11,6), and (0,5) to (10,0) aims
      // at (11,-1).
      g->LineTo(mX2 + 1, mY1 < mY2 ? mY2 + 1 : mY2 - 1);
    }
    return;
  }
  // Each point is the top left corner of a square as wide as the line, and the overlapping squares
  // build up the thick stroke.
  for (const VQ::Point& p : ThickLineSquares(mX1, mY1, mX2, mY2)) {
    VQ::Rect square;
    VQ::SetRect(&square, int16_t(p.h), int16_t(p.v), int16_t(p.h + w), int16_t(p.v + w));
    g->PaintRect(square);
  }
}

void EditOval::Draw(Graphics* g) {
  if (!g || !IsVisible()) return;
  const VQ::Rect r = Bounds();
  DrawFilledFigure(g, mFillColor, mBorderColor, mBorderWidth, [&] { g->PaintOval(r); }, [&] { g->FrameOval(r); });
}

void EditRoundRect::Draw(Graphics* g) {
  if (!g || !IsVisible()) return;
  const VQ::Rect r = Bounds();
  DrawFilledFigure(
      g, mFillColor, mBorderColor, mBorderWidth, [&] { g->PaintRoundRect(r, mOvalWidth, mOvalHeight); },
      [&] { g->FrameRoundRect(r, mOvalWidth, mOvalHeight); });
}

void EditRect::Draw(Graphics* g) {
  if (!g || !IsVisible()) return;
  int n = std::abs(int(mBorderWidth));
  const VQ::Rect b = Bounds();
  ForeColorKeeper keep(g);
  keep.Set(mFillColor);
  // Unlike the oval, the fill leaves the border's area free, so the two bevel colours need not
  // cover it. With n at 0 the inset changes nothing.
  VQ::Rect inner = b;
  VQ::InsetRect(&inner, int16_t(n), int16_t(n));
  g->PaintRect(inner);
  if (n == 0) return;
  keep.Set(mTopLeftColor);
  // Each pass draws the left and top sides of a ring one pixel further in. In a 10 by 10 box at
  // the origin, pass 0 goes (0,9), (0,0), (9,0) and pass 1 goes (1,8), (1,1), (8,1).
  for (int i = 0; i < n; ++i) {
    g->MoveTo(b.left + i, b.bottom - i - 1);
    g->LineTo(b.left + i, b.top + i);
    g->LineTo(b.right - i - 1, b.top + i);
  }
  keep.Set(mBottomRightColor);
  // The bottom and right sides start and stop one pixel short: pass 0 goes (1,9), (9,9), (9,1).
  // That leaves the corners (0,9) and (9,0) to the first colour.
  for (int i = 0; i < n; ++i) {
    g->MoveTo(b.left + i + 1, b.bottom - i - 1);
    g->LineTo(b.right - i - 1, b.bottom - i - 1);
    g->LineTo(b.right - i - 1, b.top + i + 1);
  }
}
