// The scrolling listbox's geometry without a pane: the list area and the
// header strip with and without heading and bars, the bars' rectangles, the
// rows that fit, and the ranges and visibility the bars take.
#include <gtest/gtest.h>

#include "controls/listbox/ListGeometry.h"

namespace list_geometry_test {

struct Box {
  int left, top, right, bottom;
  bool operator==(const Box& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

Box BoxOf(const VQ::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A 200 x 100 listbox at (10, 20) with a 20-pixel header when asked, both bars
// wanted and shown as asked, never hidden.
ListGeometry Geometry(bool heading, bool vertical, bool horizontal) {
  ListGeometry g;
  VQ::SetRect(&g.bounds, 10, 20, 210, 120);
  g.hasHeading = heading;
  g.headerHeight = 20;
  g.autoHideScrollbars = false;
  g.vertical.wanted = g.vertical.exists = g.vertical.visible = vertical;
  g.horizontal.wanted = g.horizontal.exists = g.horizontal.visible = horizontal;
  return g;
}

TEST(ListboxGeometry, ListAndHeaderRectangles) {
  struct Case {
    bool heading, vertical, horizontal;
    Box list, header;
  } cases[] = {
      {false, false, false, {11, 21, 208, 118}, {0, 0, 0, 0}},
      {true, false, false, {11, 40, 208, 118}, {11, 21, 208, 40}},
      {true, true, false, {11, 40, 190, 118}, {11, 21, 190, 40}},  // the bar takes 16 + 2
      {true, true, true, {11, 40, 190, 100}, {11, 21, 190, 40}},
      {false, false, true, {11, 21, 208, 100}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ListGeometry g = Geometry(c.heading, c.vertical, c.horizontal);
    EXPECT_EQ(c.list, BoxOf(g.GetListRect())) << c.heading << c.vertical << c.horizontal;
    EXPECT_EQ(c.header, BoxOf(g.GetHeaderRect())) << c.heading << c.vertical << c.horizontal;
  }
  ListGeometry both = Geometry(true, true, true);
  both.barOffset = 3;
  EXPECT_EQ((Box{194, 20, 210, 99}), BoxOf(both.VerticalBarRect()));
  EXPECT_EQ((Box{10, 104, 189, 120}), BoxOf(both.HorizontalBarRect()));
  // A bar that hides itself counts only while it is there and visible.
  both.autoHideScrollbars = true;
  both.vertical.visible = false;
  EXPECT_EQ(208, both.GetListRect().right);
}

TEST(ListboxGeometry, VisibleRowCount) {
  ListGeometry g = Geometry(true, false, false);  // 78 pixels for rows
  EXPECT_EQ(6, g.VisibleRowCount(12));
  EXPECT_EQ(6, g.VisibleRowCount(0));  // 12 when the height is unknown
  EXPECT_EQ(3, Geometry(true, false, true).VisibleRowCount(20));  // 62 pixels
  ListGeometry shallow = Geometry(false, false, false);
  VQ::SetRect(&shallow.bounds, 0, 0, 100, 10);
  EXPECT_EQ(0, shallow.VisibleRowCount(16));
  VQ::SetRect(&shallow.bounds, 0, 0, 100, 2);
  EXPECT_EQ(0, shallow.VisibleRowCount(16));
}

TEST(ListboxGeometry, VerticalBarRangeAndVisibility) {
  ListGeometry g = Geometry(false, true, false);
  g.autoHideScrollbars = true;
  struct Case {
    int32_t rows, fit, value;
    bool visible;
    int32_t maximum, pageStep;
    BarVisibility visibility;
  } cases[] = {
      {10, 4, 0, false, 6, 3, BarVisibility::kShow},
      {10, 4, 0, true, 6, 3, BarVisibility::kKeep},
      {4, 4, 0, true, 0, 3, BarVisibility::kHide},
      {10, 5, 8, true, 8, 4, BarVisibility::kKeep},  // the current value is not cut
      {5, 5, 8, true, 0, 4, BarVisibility::kHide},   // a value past the rows is
      {3, 1, 0, true, 2, -1, BarVisibility::kKeep},
  };
  for (const Case& c : cases) {
    g.vertical.visible = c.visible;
    BarPlan plan = g.PlanVerticalBar(c.rows, c.fit, c.value);
    EXPECT_EQ(c.maximum, plan.maximum) << c.rows << "/" << c.fit;
    EXPECT_EQ(c.pageStep, plan.pageStep) << c.rows << "/" << c.fit;
    EXPECT_EQ(c.visibility, plan.visibility) << c.rows << "/" << c.fit;
  }
  g.autoHideScrollbars = false;
  g.vertical.visible = false;
  EXPECT_EQ(BarVisibility::kShow, g.PlanVerticalBar(2, 4, 0).visibility);
}

TEST(ListboxGeometry, HorizontalBarRangeAndVisibility) {
  ListGeometry g = Geometry(false, true, true);
  g.autoHideScrollbars = true;
  int32_t visible = g.HorizontalVisibleWidth(2);
  EXPECT_EQ(200 - 1 - 2 + 2 - 16, visible);
  BarPlan wide = g.PlanHorizontalBar(visible + 50, visible);
  EXPECT_EQ(50, wide.maximum);
  EXPECT_EQ(visible - 20, wide.pageStep);
  EXPECT_EQ(BarVisibility::kKeep, wide.visibility);
  BarPlan narrow = g.PlanHorizontalBar(visible - 50, visible);
  EXPECT_EQ(0, narrow.maximum);
  EXPECT_EQ(BarVisibility::kHide, narrow.visibility);
}

}  // namespace list_geometry_test
