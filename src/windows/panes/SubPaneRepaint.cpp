// Repainting sub-panes: invalidating and validating areas of the widget's
// GdkWindow, scrolling its pixels, and drawing a pane with its children.
#include <algorithm>

#include "graphics/context/GraphicsSavers.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"

namespace {

// The content-coordinate rectangle in the coordinates of the pane's GdkWindow:
// below the bars when the widget draws into the window's GdkWindow, else
// relative to the pane.
GdkRectangle ToWidgetWindow(SubPane* pane, bool inWindowDrawable, const VQ::Rect& r) {
  GdkRectangle out = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  if (inWindowDrawable) {
    // The widget shares its GdkWindow with the bars here, so with a content top of 25 a rectangle
    // at y 10 lands at y 35.
    out.y += GetWindowContentTop(GetPaneWindow(pane));
  } else {
    // A GdkWindow of the pane's own has its origin at the pane's corner: in a pane at left 40,
    // content x 50 becomes 10.
    out.x -= pane->Left();
    out.y -= pane->Top();
  }
  return out;
}

// Takes the pending update region of the GdkWindow; nil when nothing is pending.
GdkRegion* TakePendingRegion(GdkWindow* window) { return gdk_window_get_update_area(window); }

// GDK clears the update area when it hands it out, so damage missing from the region passed here
// is no longer repainted. The region belongs to this function, which destroys it even when it is
// empty.
void PutBackPending(GdkWindow* window, GdkRegion* region) {
  if (!gdk_region_empty(region)) gdk_window_invalidate_region(window, region, FALSE);
  gdk_region_destroy(region);
}

}  // namespace

bool SubPane::DrawsIntoWindowGdkWindow() { return mWidget && GTK_WIDGET_NO_WINDOW(mWidget); }

GdkDrawable* SubPane::GetGdkWindow() { return mWidget ? mWidget->window : nullptr; }

GdkGC* SubPane::GetGC() {
  // A GC needs a GdkWindow, so callers get null until the widget has one and must check for it. A
  // new GC starts with default values, so state remembered from before it no longer applies.
  if (!mGC && mWidget && mWidget->window) {
    mGC = gdk_gc_new(mWidget->window);
    ForgetGCState();
  }
  return mGC;
}

void SubPane::ReleaseGC() {
  if (mGC) g_object_unref(mGC);
  mGC = nullptr;
  ForgetGCState();
}

void SubPane::InvalidateRect(const VQ::Rect& r) {
  if (!mWidget || !mWidget->window) return;
  GdkRectangle area = ToWidgetWindow(this, DrawsIntoWindowGdkWindow(), r);
  gdk_window_invalidate_rect(mWidget->window, &area, TRUE);
}

void SubPane::Invalidate(bool) {
  VQ::Rect r = Bounds();
  AdjustInvalidRect(&r);
  InvalidateRect(r);
}

void SubPane::InvalidateAll() {
  if (!mClosing) InvalidateRect(Bounds());
}

void InvalidatePaneRect(SubPane* pane, int left, int top, int right, int bottom) {
  // VQ::Rect takes top before left, unlike the arguments of this function.
  pane->InvalidateRect(VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)});
}

void SubPane::Validate() { ValidateRect(Bounds()); }

void SubPane::ValidateRect(const VQ::Rect& r) {
  if (!mWidget || !mWidget->window) return;
  GdkRegion* pending = TakePendingRegion(mWidget->window);
  if (!pending) return;
  GdkRectangle area = ToWidgetWindow(this, DrawsIntoWindowGdkWindow(), r);
  GdkRegion* validated = gdk_region_rectangle(&area);
  // Only this rectangle is dropped. Other damage goes back, since panes that draw into the
  // window's GdkWindow share one pending region.
  gdk_region_subtract(pending, validated);
  gdk_region_destroy(validated);
  PutBackPending(mWidget->window, pending);
}

void SubPane::ScrollContents(int left, int top, int right, int bottom, int dh, int dv) {
  if (!mWidget || !mWidget->window) return;
  GdkWindow* window = mWidget->window;
  bool inWindow = DrawsIntoWindowGdkWindow();
  const VQ::Rect& b = Bounds();
  // The source is cut so that its copy stays within the pane's bounds. With a pane and a scrolled
  // area of rows 0 to 100 and dv of 10, rows 0 to 90 are copied to rows 10 to 100.
  int x0 = std::max(left, b.left - dh), y0 = std::max(top, b.top - dv);
  int x1 = std::min(right + dh, b.right - dh), y1 = std::min(bottom + dv, b.bottom - dv);
  GdkRectangle source =
      ToWidgetWindow(this, inWindow, VQ::Rect{int16_t(y0), int16_t(x0), int16_t(y1), int16_t(x1)});
  if (source.width > 0 && source.height > 0 && GetGC())
    gdk_draw_drawable(window, GetGC(), window, source.x, source.y, source.x + dh, source.y + dv, source.width,
                      source.height);
  // Pending repaints inside the scrolled rectangle move with the contents;
  // those outside it stay where they are.
  GdkRegion* pending = TakePendingRegion(window);
  if (!pending) return;
  GdkRectangle area =
      ToWidgetWindow(this, inWindow, VQ::Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)});
  GdkRegion* scrolled = gdk_region_rectangle(&area);
  GdkRegion* inside = gdk_region_copy(pending);
  gdk_region_intersect(inside, scrolled);
  gdk_region_subtract(pending, scrolled);
  gdk_region_offset(inside, dh, dv);
  // The second cut drops damage that the shift pushed out: with rows 0 to 100 and dv of 10,
  // pending rows 85 to 95 become 95 to 105, and 95 to 100 remain.
  gdk_region_intersect(inside, scrolled);
  gdk_region_union(pending, inside);
  gdk_region_destroy(inside);
  gdk_region_destroy(scrolled);
  PutBackPending(window, pending);
}

void SubPane::Redraw() {
  Graphics* g = NewGraphics();
  if (!g) return;
  if (mVisible && mPanelShown) DrawContent(g, true);
  DeleteGraphics(g);
}

void SubPane::HandleExpose() {
  if (!mClosing) Redraw();
}

void SubPane::DrawContent(Graphics* g, bool draw) {
  if (draw) Draw(g);
}

void SubPane::DrawAll(Graphics* g) {
  GraphicsClipSaver keep(g);
  // The pane draws before its children, so they appear on top of it, and a later child covers an
  // earlier one.
  Draw(g);
  const SimpleVector<SubPane*>& children = Children();
  for (uint32_t i = 0; i < children.size(); ++i) {
    SubPane* child = children[i];
    if (!child->IsVisible() || !child->IsPanelShown()) continue;
    g->SetClipRect(child->Bounds());
    child->DrawAll(g);
  }
}

void SubPane::DrawInto(Graphics* g, int h, int v) {
  if (!mVisible || !mPanelShown) return;
  int dh = h - Left(), dv = v - Top();
  // Drawing uses the stored bounds, so the whole tree is shifted for the call and shifted back
  // afterwards. A pane at 40, 30 drawn at 0, 0 moves by -40, -30 and then by 40, 30. OffsetTree
  // leaves the widgets where they are.
  if (dh || dv) OffsetTree(dh, dv);
  GetEventTarget()->DrawAll(g);
  if (dh || dv) OffsetTree(-dh, -dv);
}
