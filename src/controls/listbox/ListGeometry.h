// The geometry of a scrolling listbox apart from any pane: the list area, the
// header strip and the two bars' rectangles from the bounds, the borders, the
// header height and which bars show; how many rows fit; and the ranges and
// visibility the bars take from the row count and the columns' width.
#pragma once

#include <cstdint>

#include "runtime/support/VQToolbox.h"

// What an update does to a bar: its new maximum, its page step (-1 keeps
// it) and whether it must be shown or hidden.
enum class BarVisibility { kKeep, kShow, kHide };

struct BarPlan {
  int32_t maximum;
  int32_t pageStep;
  BarVisibility visibility;
};

struct ListBorders {
  int32_t top = 1;
  int32_t left = 1;
  int32_t bottom = 2;
  int32_t right = 2;
};

// The state of one bar as the geometry needs it.
struct BarState {
  bool wanted = false;   // the owner asked for the bar
  bool exists = false;   // its pane exists
  bool visible = false;  // its pane is visible
};

class ListGeometry {
 public:
  VQ::Rect bounds = {0, 0, 0, 0};
  ListBorders borders;
  bool hasHeading = false;
  int32_t headerHeight = 0;
  int32_t barWidth = 16;
  int32_t barOffset = 0;
  bool autoHideScrollbars = true;
  BarState vertical;
  BarState horizontal;

  bool VScrollBarShown() const { return Shown(vertical); }
  bool HScrollBarShown() const { return Shown(horizontal); }

  // The bounds less the borders (withBorders) and less the header (withHeader).
  VQ::Rect InsetForBorders(bool withBorders, bool withHeader) const;
  VQ::Rect GetListRect() const;
  // All zero without a heading.
  VQ::Rect GetHeaderRect() const;
  VQ::Rect VerticalBarRect() const;
  VQ::Rect HorizontalBarRect() const;
  // Where rows are dragged: the inset bounds less an existing, visible horizontal bar.
  VQ::Rect DragArea() const;
  // Rows of the height that fit, 0 when not one does; a height of 0 counts as 12.
  int32_t VisibleRowCount(int32_t rowHeight) const;
  // The visible width the columns scroll in (the layout's slack included).
  int32_t HorizontalVisibleWidth(int32_t layoutSlack) const;

  // The vertical bar for rowCount rows of which visibleRows fit, at its
  // current value: the maximum never cuts the current position while it lies
  // among the rows.
  BarPlan PlanVerticalBar(int32_t rowCount, int32_t visibleRows, int32_t currentValue) const;
  // The horizontal bar for columns totalling totalWidth in the visible width.
  BarPlan PlanHorizontalBar(int32_t totalWidth, int32_t visibleWidth) const;

 private:
  bool Shown(const BarState& bar) const { return bar.wanted && (!autoHideScrollbars || (bar.exists && bar.visible)); }
};
