// The geometry of a scrolling listbox.
#include "controls/listbox/ListGeometry.h"

namespace {

// Works out a listbox's rectangles, row count and scroll bar plans from its bounds, borders,
// header and bar states, changing none of them. InsetForBorders gives the area that the list, the
// drag area and the row count start from, and the bars' space then comes off it. The two Plan
// methods return what a bar should become and leave applying it to the caller. Sums run in 32 bits
// and are cut to the rectangle's 16-bit fields at the end.
VQ::Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  VQ::Rect r;
  r.left = int16_t(left);
  r.top = int16_t(top);
  r.right = int16_t(right);
  r.bottom = int16_t(bottom);
  return r;
}

}  // namespace

VQ::Rect ListGeometry::InsetForBorders(bool withBorders, bool withHeader) const {
  int32_t left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
  if (withBorders) {
    top += borders.top;
    left += borders.left;
    bottom -= borders.bottom;
    right -= borders.right;
  }
  // One pixel less than the header's height, so the rows start exactly at the bottom GetHeaderRect
  // gives: a header of 20 moves the top by 19.
  if (withHeader && hasHeading) top += headerHeight - 1;
  return MakeRect(left, top, right, bottom);
}

VQ::Rect ListGeometry::GetListRect() const {
  VQ::Rect r = InsetForBorders(true, true);
  if (HScrollBarShown()) r.bottom = int16_t(r.bottom - (barWidth + 2));
  if (VScrollBarShown()) r.right = int16_t(r.right - (barWidth + 2));
  return r;
}

VQ::Rect ListGeometry::GetHeaderRect() const {
  if (!hasHeading) return MakeRect(0, 0, 0, 0);
  int32_t top = bounds.top + borders.top;
  int32_t right = bounds.right - borders.right;
  if (VScrollBarShown()) right -= barWidth + 2;
  return MakeRect(bounds.left + borders.left, top, right, top + headerHeight - 1);
}

VQ::Rect ListGeometry::VerticalBarRect() const {
  int32_t bottom = bounds.bottom - barOffset;
  if (HScrollBarShown()) bottom -= barWidth + 2;
  return MakeRect(bounds.right - barWidth, bounds.top, bounds.right, bottom);
}

VQ::Rect ListGeometry::HorizontalBarRect() const {
  int32_t right = bounds.right - barOffset;
  if (VScrollBarShown()) right -= barWidth + 2;
  return MakeRect(bounds.left, bounds.bottom - barWidth, right, bounds.bottom);
}

VQ::Rect ListGeometry::DragArea() const {
  VQ::Rect r = InsetForBorders(true, true);
  if (horizontal.exists && horizontal.visible) r.bottom = int16_t(r.bottom - barWidth);
  return r;
}

int32_t ListGeometry::VisibleRowCount(int32_t rowHeight) const {
  VQ::Rect r = InsetForBorders(true, true);
  int32_t height = r.bottom - r.top;
  if (HScrollBarShown()) height -= barWidth;
  if (height <= 0) return 0;
  // A row that fits in part is not counted: 81 pixels hold 6 rows of 12.
  return height / (rowHeight > 0 ? rowHeight : 12);
}

int32_t ListGeometry::HorizontalVisibleWidth(int32_t layoutSlack) const {
  int32_t width = bounds.right - bounds.left - borders.left - borders.right + layoutSlack;
  if (VScrollBarShown()) width -= barWidth;
  return width;
}

BarPlan ListGeometry::PlanVerticalBar(int32_t rowCount, int32_t visibleRows, int32_t currentValue) const {
  BarPlan plan{rowCount - visibleRows, visibleRows > 1 ? visibleRows - 1 : -1, BarVisibility::kKeep};
  // With 100 rows and 10 visible the maximum is 90, but a current value of 95 raises it to 95, so
  // the list does not jump. A value of 100 or more lies past the rows and leaves it at 90.
  if (currentValue < rowCount && currentValue > plan.maximum) plan.maximum = currentValue;
  if (plan.maximum > 0) {
    if (autoHideScrollbars && !vertical.visible) plan.visibility = BarVisibility::kShow;
  } else {
    if (autoHideScrollbars && vertical.visible) plan.visibility = BarVisibility::kHide;
    // Without auto-hide the bar stays up even when all rows fit, with a range of 0.
    if (!autoHideScrollbars && !vertical.visible) plan.visibility = BarVisibility::kShow;
    plan.maximum = 0;
  }
  return plan;
}

BarPlan ListGeometry::PlanHorizontalBar(int32_t totalWidth, int32_t visibleWidth) const {
  int32_t excess = totalWidth - visibleWidth;
  if (excess < 0) excess = 0;
  BarPlan plan{excess, visibleWidth - 20, BarVisibility::kKeep};
  if (excess > 0) {
    if (autoHideScrollbars && !horizontal.visible) plan.visibility = BarVisibility::kShow;
  } else {
    if (autoHideScrollbars && horizontal.visible) plan.visibility = BarVisibility::kHide;
    if (!autoHideScrollbars && !horizontal.visible) plan.visibility = BarVisibility::kShow;
  }
  return plan;
}
