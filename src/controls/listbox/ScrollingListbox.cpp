// The listbox pane's scroll bars and the geometry that depends on them.
#include "controls/listbox/ScrollingListbox.h"

#include <algorithm>
#include <cstdint>

#include "graphics/context/Graphics.h"

namespace {

// One update of the horizontal bar at a time, for every listbox: showing or
// hiding a bar moves the other, whose update would come back here.
bool sUpdatingHorizontalBar = false;

// A point is built with the vertical coordinate first, hence top before left.
VQ::Point TopLeft(const VQ::Rect& r) { return VQ::Point{r.top, r.left}; }
VQ::Point BottomRight(const VQ::Rect& r) { return VQ::Point{r.bottom, r.right}; }

}  // namespace

ScrollingListbox::ScrollingListbox(SubPane* parent, int32_t panelIndex, VQ::Point topLeft, VQ::Point bottomRight)
    : CommonListbox(parent, panelIndex, topLeft, bottomRight) {
  ComputeColumnEdges();
}

// A snapshot taken anew on each call, so the rectangles follow the bars and heading as they are
// now. A copy held across showing or hiding a bar is out of date; ask again after such a change.
ListGeometry ScrollingListbox::Geometry() {
  ListGeometry g;
  g.bounds = Bounds();
  g.borders = borders;
  g.hasHeading = HasHeading();
  g.headerHeight = HasHeading() ? HeaderHeight() : 0;
  g.barWidth = mBarWidth;
  g.barOffset = mBarOffset;
  g.autoHideScrollbars = mAutoHide;
  g.vertical = {mVBar != nullptr, mVBar != nullptr, mVBar && mVBar->IsVisible()};
  g.horizontal = {mHBar != nullptr, mHBar != nullptr, mHBar && mHBar->IsVisible()};
  return g;
}

int32_t ScrollingListbox::TotalColumnWidth() {
  int32_t total = 0;
  for (int32_t col = 0; col < ColumnCount(); col++) total += Columns().Column(col).width;
  return total;
}

// All rows share one height, so the row argument is ignored and callers may pass -1. The height is
// measured from the font on first need and then cached; without a graphics object the last known
// height is returned and nothing is cached.
int32_t ScrollingListbox::RowHeight(int32_t) {
  if (!mRowHeightCached) {
    Graphics* g = NewGraphics();
    if (!g) return mRowHeight;
    g->SetTextFont(FontName());
    g->SetTextSize(TextSize());
    mRowHeight = g->TextHeight();
    DeleteGraphics(g);
    // A pane that cannot measure yet (no font) measures again next time.
    mRowHeightCached = mRowHeight > 0;
    if (mRowHeight < 0) mRowHeight = 0;
  }
  return mRowHeight;
}

void ScrollingListbox::SetTextSize(int16_t size) {
  CommonListbox::SetTextSize(size);
  // The cached height belongs to the old text size; without this, rows would keep it.
  ForgetRowHeight();
}

VQ::Rect ScrollingListbox::GetListRect() { return Geometry().GetListRect(); }
VQ::Rect ScrollingListbox::GetHeaderRect() { return Geometry().GetHeaderRect(); }
VQ::Rect ScrollingListbox::InsetForBorders(bool withBorders, bool withHeader) {
  return Geometry().InsetForBorders(withBorders, withHeader);
}
VQ::Rect ScrollingListbox::VerticalBarRect() { return Geometry().VerticalBarRect(); }
VQ::Rect ScrollingListbox::HorizontalBarRect() { return Geometry().HorizontalBarRect(); }
bool ScrollingListbox::VScrollBarShown() { return Geometry().VScrollBarShown(); }
bool ScrollingListbox::HScrollBarShown() { return Geometry().HScrollBarShown(); }
int32_t ScrollingListbox::VisibleRowCount() { return Geometry().VisibleRowCount(RowHeight(-1)); }

// The bar is created once; later calls only update it. The horizontal bar follows because a
// vertical bar changes the width left for the columns.
void ScrollingListbox::ShowVScrollBar() {
  if (!mVBar) {
    VQ::Rect r = VerticalBarRect();
    mVBar = NewVerticalScroller(static_cast<ScrollerDelegate*>(this), this, PanelIndex(), TopLeft(r), BottomRight(r),
                                true, false);
    mVBar->SetAcceptFocus(false);
    mVBar->SetEnabled(IsEnabled(), false);
  }
  UpdateVerticalScrollBar();
  UpdateHorizontalScrollBar();
}

void ScrollingListbox::ShowHScrollBar() {
  // The vertical bar is updated after the horizontal one, whose presence changes the height left
  // for rows.
  if (!mHBar) {
    VQ::Rect r = HorizontalBarRect();
    mHBar = NewHorizontalScroller(static_cast<ScrollerDelegate*>(this), this, PanelIndex(), TopLeft(r),
                                  BottomRight(r), true, false);
    mHBar->SetAcceptFocus(false);
    mHBar->SetEnabled(IsEnabled(), false);
    UpdateHorizontalScrollBar();
    UpdateVerticalScrollBar();
    mHBar->SetLineStep(16);
    return;
  }
  UpdateHorizontalScrollBar();
  UpdateVerticalScrollBar();
}

void ScrollingListbox::HideVScrollBar() {
  if (!mVBar) return;
  Scroller* bar = mVBar;
  // The field is cleared before the bar closes, so Geometry and the update methods already treat
  // it as gone. The horizontal bar is then fitted to the width set free.
  mVBar = nullptr;
  bar->ForgetOwner();
  bar->Close();
  UpdateHorizontalScrollBar();
}

void ScrollingListbox::HideHScrollBar() {
  if (!mHBar) return;
  Scroller* bar = mHBar;
  mHBar = nullptr;
  bar->ForgetOwner();
  bar->Close();
}

void ScrollingListbox::SetBarVisible(Scroller* bar, bool visible) {
  bar->ApplyStateChange(visible ? kPaneShow : kPaneHide);
}

void ScrollingListbox::RelayoutAfterVerticalBar() {
  // Columns are laid out before the horizontal bar is touched, since its range is computed from
  // their total width.
  LayoutColumns();
  RedrawRows(-1, -1);
  ColumnLayoutChanged();
  if (mHBar) {
    mHBar->SetBounds(HorizontalBarRect(), true);
    // Marked first because the update below returns at once, leaving the mark, when a horizontal
    // update is already running.
    horizontalRangeStale = true;
    UpdateHorizontalScrollBar();
  }
}

void ScrollingListbox::UpdateVerticalScrollBar() {
  int32_t rowHeight = RowHeight(-1);  // fills the cache
  if (!mVBar) {
    verticalRangeStale = false;
    return;
  }
  ListGeometry geometry = Geometry();
  BarPlan plan = geometry.PlanVerticalBar(RowCount(), geometry.VisibleRowCount(rowHeight), mVBar->GetValue());
  // A positive maximum is set before the bar is shown, so it appears with its range in place. A
  // maximum of zero waits until after the visibility change and the relayout.
  if (plan.maximum > 0) mVBar->SetMaximum(plan.maximum);
  if (plan.visibility != BarVisibility::kKeep) {
    SetBarVisible(mVBar, plan.visibility == BarVisibility::kShow);
    RelayoutAfterVerticalBar();
    // The relayout reaches other methods that may take the bar away, so the field is read again
    // before use.
    if (!mVBar) return;
  }
  if (plan.maximum <= 0) mVBar->SetMaximum(0);
  if (plan.pageStep > 0) mVBar->SetPageStep(plan.pageStep);
  verticalRangeStale = false;
}

void ScrollingListbox::UpdateHorizontalScrollBar() {
  // Stops the loop in which this method changes the vertical bar, whose update calls
  // RelayoutAfterVerticalBar, which calls back here.
  if (sUpdatingHorizontalBar) return;
  if (!mHBar) {
    horizontalRangeStale = false;
    return;
  }
  // Every path from here must reach the reset at the end: a return in between would stop
  // horizontal updates in all listboxes.
  sUpdatingHorizontalBar = true;
  mHBar->SetMinimum(0);
  ListGeometry geometry = Geometry();
  BarPlan plan = geometry.PlanHorizontalBar(TotalColumnWidth(), geometry.HorizontalVisibleWidth(Columns().LayoutSlack()));
  if (plan.pageStep > 0) mHBar->SetPageStep(plan.pageStep);
  if (plan.visibility != BarVisibility::kKeep) {
    SetBarVisible(mHBar, plan.visibility == BarVisibility::kShow);
    if (mVBar) {
      // Showing or hiding the horizontal bar changes the height available, so the vertical bar
      // gets a new rectangle and then a new range.
      mVBar->SetBounds(VerticalBarRect(), true);
      verticalRangeStale = true;
      UpdateVerticalScrollBar();
    }
  }
  // Tested again because the vertical update above can run a whole relayout.
  if (mHBar) mHBar->SetMaximum(plan.maximum);
  horizontalRangeStale = false;
  sUpdatingHorizontalBar = false;
}

// Vertical goes first: whether it is shown decides the width against which the horizontal bar is
// planned.
void ScrollingListbox::UpdateScrollBars() {
  UpdateVerticalScrollBar();
  UpdateHorizontalScrollBar();
}

// The vertical bar does the wheel scrolling, even while it is hidden; with no such bar the wheel
// is reported as unhandled.
bool ScrollingListbox::MouseWheel(int h, int v, int dx, int dy) {
  return mVBar ? mVBar->MouseWheel(h, v, dx, dy) : false;
}

bool ScrollingListbox::HandleDragOver(int h, int v, RuntimeObject* item) {
  if (mVBar) {
    // In 64 bits: at the Integer limits the bar stays at the end of its range.
    auto moved = [this](int64_t by) {
      return int32_t(std::clamp<int64_t>(int64_t(mVBar->GetValue()) + by, INT32_MIN, INT32_MAX));
    };
    // Dragging within 3 units of the top or bottom edge scrolls by one line step per call. At
    // height 200, v up to 3 scrolls up and v from 197 scrolls down.
    if (v <= 3) mVBar->SetValue(moved(-int64_t(mVBar->GetLineStep())));
    if (v >= Height() - 3) mVBar->SetValue(moved(mVBar->GetLineStep()));
  }
  return CommonListbox::HandleDragOver(h, v, item);
}
