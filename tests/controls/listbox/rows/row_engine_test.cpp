// The listbox's row engine without a display, against a host that keeps a
// 12-pixel row list with an optional vertical bar and logs what reaches the
// application: clicks with modifiers, double clicks, drags, the bracket of
// selection notifications, key navigation, the wheel, rows added and removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/listbox/rows/RowEngine.h"
#include "controls/listbox/rows/scrolling_engine_host.h"
#include "support/AlertCapture.h"

namespace row_engine_test {

using FakeHost = ScrollingEngineHost;
constexpr int32_t kRowHeight = ScrollingEngineHost::kRowHeight;

struct Fixture {
  Fixture(int32_t rows, int32_t visibleRows, int32_t selectionType, bool withBar = false)
      : host(visibleRows, withBar), engine(&host, true, selectionType) {
    host.Attach(&engine);
    engine.InsertRows(0, rows);
    host.UpdateVerticalScrollBar();
  }
  // A press and release on a row of the list area (its middle), a little
  // later each time so presses are not double clicks unless asked.
  void Click(int32_t row, int32_t modifiers = 0, uint32_t later = 100) {
    host.now += later;
    engine.MouseDown(50, (row - engine.TopRow()) * kRowHeight + 5, modifiers, false);
  }
  std::set<int32_t> Selected() const {
    std::set<int32_t> rows;
    for (int32_t r = 0; r < engine.RowCount(); r++)
      if (engine.IsRowSelected(r)) rows.insert(r);
    return rows;
  }
  FakeHost host;
  RowEngine engine;
};

TEST(ListboxRowEngine, HitTestingWalksOnlyTheRowsShown) {
  Fixture f(10, 4, 0);
  int32_t row, x, y;
  ASSERT_TRUE(f.engine.HitTestRow(30, 25, &row, &x, &y));
  EXPECT_EQ(2, row);
  EXPECT_EQ(30, x);
  EXPECT_EQ(1, y);
  EXPECT_FALSE(f.engine.HitTestRow(30, 48, &row, &x, &y));  // below the list area
  EXPECT_FALSE(f.engine.HitTestRow(100, 5, &row, &x, &y));  // right of it
  f.engine.ScrollTo(6);
  ASSERT_TRUE(f.engine.HitTestRow(0, 0, &row, &x, &y));
  EXPECT_EQ(6, row);
  Fixture empty(0, 4, 0);
  EXPECT_FALSE(empty.engine.HitTestRow(30, 5, &row, &x, &y));
  VQ::Rect rows, visible;
  EXPECT_FALSE(empty.engine.GetRowsRect(0, 1, 100, &rows, &visible));
  ASSERT_TRUE(f.engine.GetRowsRect(7, 2, 100, &rows, &visible));
  EXPECT_EQ(12, rows.top);
  EXPECT_EQ(36, rows.bottom);
  EXPECT_FALSE(f.engine.GetRowsRect(5, 1, 100, &rows, &visible));  // above the top row
}

TEST(ListboxRowEngine, ClicksWithModifiersInTheMultipleMode) {
  using Rows = std::set<int32_t>;
  Fixture f(20, 20, 1);
  f.Click(3);
  f.Click(8, kListShift);
  EXPECT_EQ((Rows{3, 4, 5, 6, 7, 8}), f.Selected());
  f.Click(1, kListShift);  // the anchor stays at 3
  EXPECT_EQ((Rows{1, 2, 3}), f.Selected());
  f.Click(10, kListControl);
  EXPECT_EQ((Rows{1, 2, 3, 10}), f.Selected());
  f.Click(2, kListControl);  // toggles off
  EXPECT_EQ((Rows{1, 3, 10}), f.Selected());
  f.Click(12, kListShift | kListControl);  // from the last clicked row, the rest kept
  EXPECT_EQ((Rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), f.Selected());

  // With nothing selected, modifiers act as a plain click.
  Fixture g(20, 20, 1);
  g.Click(5, kListControl);
  EXPECT_EQ((Rows{5}), g.Selected());
  Fixture h(20, 20, 1);
  h.Click(7, kListShift);
  EXPECT_EQ((Rows{7}), h.Selected());
  // Control on the only selected row keeps it when a selection is required.
  g.engine.requiresSelection = true;
  g.Click(5, kListControl);
  EXPECT_EQ((Rows{5}), g.Selected());
  // The single mode ignores the modifiers.
  Fixture single(20, 20, 0);
  single.Click(3);
  single.Click(8, kListShift);
  EXPECT_EQ((Rows{8}), single.Selected());
}

TEST(ListboxRowEngine, AControlDragStartedOnASelectedRowDeselects) {
  Fixture f(20, 20, 1);
  f.engine.SelectAll();
  f.host.buttonDown = true;
  f.Click(2, kListControl);
  EXPECT_TRUE(f.host.tracking);
  for (int32_t row = 3; row <= 6; row++) f.engine.MouseDrag(50, row * kRowHeight + 5);
  f.engine.MouseUp();
  for (int32_t row = 0; row < 20; row++) EXPECT_EQ(row < 2 || row > 6, f.engine.IsRowSelected(row)) << row;
  EXPECT_EQ(0, f.host.openBrackets);
}

TEST(ListboxRowEngine, DoubleClicks) {
  struct Case {
    const char* what;
    int32_t secondRow;
    int32_t secondModifiers;
    uint32_t later;
    bool isDouble;
  } cases[] = {
      {"same row in time", 4, 0, 10, true},
      {"too late", 4, 0, 30, false},
      {"other modifiers", 4, kListShift, 10, false},
      {"another row", 5, 0, 10, false},
  };
  for (const Case& c : cases) {
    Fixture f(20, 20, 1);
    f.Click(4);
    f.host.log.clear();
    f.Click(c.secondRow, c.secondModifiers, c.later);
    EXPECT_EQ(c.isDouble, f.host.log == "double ") << c.what << ": " << f.host.log;
    EXPECT_TRUE(f.engine.IsRowSelected(4) || !c.isDouble) << c.what;
  }
  // More than 4 pixels apart is no double click even on the same row.
  Fixture far(20, 20, 1);
  far.engine.MouseDown(10, 4 * kRowHeight + 1, 0, false);
  far.host.now += 5;
  far.host.log.clear();
  far.engine.MouseDown(20, 4 * kRowHeight + 1, 0, false);
  EXPECT_EQ("changing changed ", far.host.log);
  // A press the provider consumes changes neither the selection nor the last clicked row.
  Fixture consumed(20, 20, 1);
  consumed.Click(2);
  consumed.host.consumeRow = 6;
  consumed.Click(6);
  EXPECT_EQ((std::set<int32_t>{2}), consumed.Selected());
  EXPECT_EQ(2, consumed.engine.LastClickedRow());
}

TEST(ListboxRowEngine, TheBracketStaysBalanced) {
  struct Case {
    const char* what;
    bool requiresSelection;
    bool buttonDown;
    int32_t pressRow;  // -1: below the rows
    bool removeRowsInside;
    const char* log;
  } cases[] = {
      {"a click", false, false, 3, false, "changing changed "},
      {"a tracked press", false, true, 3, false, "changing changed "},
      {"a press below the rows", false, true, -1, false, "changing changed "},
      {"below the rows with a selection required", true, true, -1, false, "changing changed "},
      {"rows removed inside a press", false, true, 3, true, "changing changed "},
  };
  for (const Case& c : cases) {
    Fixture f(6, 10, 1);
    f.engine.SelectOnlyRow(2, false);
    f.engine.requiresSelection = c.requiresSelection;
    f.host.buttonDown = c.buttonDown;
    f.host.log.clear();
    f.host.now += 100;
    f.engine.MouseDown(50, c.pressRow >= 0 ? c.pressRow * kRowHeight + 5 : 100, 0, false);
    if (c.removeRowsInside) f.engine.RemoveRows(2, 3);
    f.engine.MouseUp();
    f.engine.MouseUp();  // a second release closes nothing
    EXPECT_EQ(c.log, f.host.log) << c.what;
    EXPECT_EQ(0, f.host.openBrackets) << c.what;
    EXPECT_EQ(0, f.engine.NotificationDepth()) << c.what;
    if (c.requiresSelection) {
      EXPECT_TRUE(f.engine.IsRowSelected(2)) << c.what;
    }
  }
  // Outside a bracket a removal of selected rows notifies on its own.
  Fixture f(6, 10, 1);
  f.engine.SelectOnlyRow(2, false);
  f.host.log.clear();
  f.engine.RemoveRows(1, 2);
  EXPECT_EQ("changing changed ", f.host.log);
  f.host.log.clear();
  f.engine.RemoveRows(3, 1);  // nothing selected there
  EXPECT_EQ("", f.host.log);
}

TEST(ListboxRowEngine, SelectAllAndRowsInsertedOrRemoved) {
  Fixture empty(0, 4, 1);
  empty.engine.SelectAll();
  EXPECT_EQ(-1, empty.engine.FirstSelectedRow());
  EXPECT_EQ(0, empty.engine.SelectedCount());

  Fixture single(5, 4, 0);
  single.engine.SelectAll();
  EXPECT_EQ(0, single.engine.SelectedCount());

  Fixture f(10, 4, 1);
  f.engine.SelectRange(2, 9);
  f.engine.RemoveRows(5, 2);
  EXPECT_EQ(8, f.engine.RowCount());
  EXPECT_EQ((std::set<int32_t>{2, 3, 4, 5, 6, 7}), f.Selected());
  Fixture g(10, 4, 1);
  g.engine.SelectRange(2, 6);
  g.engine.InsertRows(4, 2);
  EXPECT_EQ((std::set<int32_t>{2, 3, 6, 7, 8}), g.Selected());
}

TEST(ListboxRowEngine, KeyNavigation) {
  struct Case {
    const char* what;
    int32_t rows, fit;
    bool withBar;
    int32_t selectionType;
    std::vector<int32_t> start;  // rows selected first; the cursor on the last
    int32_t key, modifiers;
    std::set<int32_t> selected;
    int32_t top;
  } cases[] = {
      {"down from nothing", 10, 4, true, 0, {}, kListKeyDown, 0, {0}, 0},
      {"down", 10, 4, true, 0, {3}, kListKeyDown, 0, {4}, 1},
      {"down at the end", 10, 4, true, 0, {9}, kListKeyDown, 0, {9}, 0},
      {"shift down", 10, 4, true, 1, {2, 3}, kListKeyDown, kListShift, {2, 3, 4}, 1},
      {"down from several", 10, 4, true, 1, {2, 5}, kListKeyDown, 0, {5}, 2},
      {"up", 10, 4, true, 0, {3}, kListKeyUp, 0, {2}, 0},
      {"up at the top", 10, 4, true, 0, {0}, kListKeyUp, 0, {0}, 0},
      {"shift up", 10, 4, true, 1, {2, 3}, kListKeyUp, kListShift, {1, 2, 3}, 0},
      {"page down to the last shown", 10, 4, true, 0, {0}, kListKeyPageDown, 0, {3}, 0},
      {"page down a page", 20, 4, true, 0, {3}, kListKeyPageDown, 0, {6}, 3},
      {"page up to the first shown", 20, 4, true, 0, {2}, kListKeyPageUp, 0, {0}, 0},
      {"home", 20, 4, true, 0, {12}, kListKeyHome, 0, {0}, 0},
      {"end", 20, 4, true, 0, {1}, kListKeyEnd, 0, {19}, 16},
      {"end without a bar", 20, 4, false, 0, {1}, kListKeyEnd, 0, {19}, 16},
      {"end with fewer rows than fit", 3, 4, false, 0, {0}, kListKeyEnd, 0, {2}, 0},
      {"left does nothing", 10, 4, true, 0, {3}, kListKeyLeft, 0, {3}, 0},
  };
  for (const Case& c : cases) {
    Fixture f(c.rows, c.fit, c.selectionType, c.withBar);
    for (int32_t row : c.start) f.engine.SetRowSelected(row, true);
    if (!c.start.empty()) f.engine.SetCursorRow(c.start.back());
    EXPECT_TRUE(f.engine.KeyDown(c.key, c.modifiers)) << c.what;
    EXPECT_EQ(c.selected, f.Selected()) << c.what;
    EXPECT_EQ(c.top, f.engine.TopRow()) << c.what;
  }
  Fixture f(10, 4, 0);
  EXPECT_FALSE(f.engine.KeyDown(kListKeyDown, kListCommand));
  EXPECT_FALSE(f.engine.KeyDown('a', 0));
}

// Rows taller than the list leave no whole row in view: a page is still one
// row, so Page Down moves down a row and Page Up up a row, bar or no bar,
// from the top row or with the cursor elsewhere.
TEST(ListboxRowEngine, PageKeysMoveTheRightWayWhenRowsAreTallerThanTheList) {
  struct Case {
    int32_t key;
    int32_t top, cursor;
    int32_t selected, newTop;
  } cases[] = {
      {kListKeyPageDown, 5, 5, 6, 6}, {kListKeyPageUp, 5, 5, 4, 4},   {kListKeyPageDown, 0, 0, 1, 1},
      {kListKeyPageUp, 0, 0, 0, 0},   {kListKeyPageDown, 9, 9, 9, 9}, {kListKeyPageUp, 5, 7, 5, 5},
      {kListKeyPageDown, 5, 3, 5, 5},
  };
  for (int32_t height : {500, INT32_MAX})
    for (bool withBar : {false, true})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(height) + (withBar ? " with a bar " : " ") + std::to_string(c.key) + " from " +
                     std::to_string(c.cursor));
        Fixture f(10, 4, 0, withBar);
        f.host.rowHeight = height;
        ASSERT_EQ(0, f.host.VisibleRowCount());
        f.engine.ScrollTo(c.top);
        ASSERT_EQ(c.top, f.engine.TopRow());
        f.engine.SelectOnlyRow(c.cursor, false);
        f.engine.SetCursorRow(c.cursor);
        f.engine.KeyDown(c.key, 0);
        EXPECT_EQ((std::set<int32_t>{c.selected}), f.Selected());
        EXPECT_EQ(c.selected, f.engine.CursorRow());
        EXPECT_EQ(c.newTop, f.engine.TopRow());
      }
}

// A press on the top row and a drag past the list's bottom or above its top,
// rows of every height (those taller than the list leave no row whole in
// view), bar or no bar, one row at a time or several, a selection required
// or not: below the list the selection and the list never go up, above they
// never go down, and a required selection is never lost.
TEST(ListboxRowEngine, DragsPastTheListMoveTheSelectionTheirWay) {
  for (int32_t height : {kRowHeight, 500, INT32_MAX})
    for (bool withBar : {false, true})
      for (int32_t selectionType : {0, 1})
        for (bool required : {false, true})
          for (int32_t top : {0, 5})
            for (bool below : {true, false}) {
              SCOPED_TRACE(std::to_string(height) + (withBar ? " with a bar" : "") + " mode " +
                           std::to_string(selectionType) + (required ? " required" : "") + " from " +
                           std::to_string(top) + (below ? " below" : " above"));
              Fixture f(10, 4, selectionType, withBar);
              f.host.rowHeight = height;
              f.engine.requiresSelection = required;
              f.host.UpdateVerticalScrollBar();
              f.engine.ScrollTo(top);
              const int32_t pressed = f.engine.TopRow();
              f.host.buttonDown = true;
              f.Click(pressed);
              ASSERT_EQ((std::set<int32_t>{pressed}), f.Selected());
              for (int step = 0; step < 2; step++) {
                const int32_t topBefore = f.engine.TopRow();
                f.engine.MouseDrag(50, below ? 1000 : -5);
                const std::set<int32_t> selected = f.Selected();
                if (below) {
                  EXPECT_GE(f.engine.TopRow(), topBefore);
                  if (!selected.empty()) EXPECT_GE(*selected.begin(), pressed);
                } else {
                  EXPECT_LE(f.engine.TopRow(), topBefore);
                  if (!selected.empty()) EXPECT_LE(*selected.rbegin(), pressed);
                }
                if (required) EXPECT_FALSE(selected.empty());
                // One row at a time moves on below the list (the press's own row
                // stays when a selection is required and nothing is below).
                if (below && selectionType == 0 && !selected.empty() && !required)
                  EXPECT_GT(*selected.begin(), pressed);
              }
              f.engine.MouseUp();
              EXPECT_EQ(0, f.host.openBrackets);
            }
  // As the list showed them, a selection required: a drag below from the top
  // row keeps the pressed row (not none at row 0, nor row 4 at row 5), or with
  // a bar, which takes the list a row down, selects the new top row.
  for (int32_t height : {500, INT32_MAX})
    for (bool withBar : {false, true})
      for (int32_t top : {0, 5}) {
        SCOPED_TRACE(std::to_string(height) + (withBar ? " with a bar" : "") + " from " + std::to_string(top));
        Fixture f(10, 4, 0, withBar);
        f.host.rowHeight = height;
        f.engine.requiresSelection = true;
        f.host.UpdateVerticalScrollBar();
        f.engine.ScrollTo(top);
        f.host.buttonDown = true;
        f.Click(top);
        f.engine.MouseDrag(50, 1000);
        const int32_t expected = withBar ? top + 1 : top;
        EXPECT_EQ((std::set<int32_t>{expected}), f.Selected());
        EXPECT_EQ(expected, f.engine.TopRow());
      }
}

TEST(ListboxRowEngine, ScrollingByBarWheelAndDrag) {
  Fixture f(10, 4, 0, true);
  EXPECT_EQ(6, f.host.bar.Maximum());
  f.host.SetVerticalBarValue(2);
  EXPECT_EQ(2, f.engine.TopRow());
  EXPECT_EQ((std::vector<int32_t>{-2 * kRowHeight}), f.host.scrolled);  // rows moved up
  f.engine.MouseWheelVertical(10);
  EXPECT_EQ(6, f.engine.TopRow());  // the last row at the bottom, no further
  f.engine.MouseWheelVertical(-10);
  EXPECT_EQ(0, f.engine.TopRow());
  f.engine.MakeRowVisible(7);  // becomes the lowest fully visible row
  EXPECT_EQ(4, f.engine.TopRow());
  f.engine.MakeRowVisible(1);
  EXPECT_EQ(1, f.engine.TopRow());

  // Dragging above the list scrolls up one row a step and selects the new top row.
  f.host.buttonDown = true;
  f.Click(2);
  f.engine.MouseDrag(50, -5);
  EXPECT_EQ(0, f.engine.TopRow());
  EXPECT_EQ((std::set<int32_t>{0}), f.Selected());
  // Below it scrolls down.
  f.engine.MouseDrag(50, 200);
  EXPECT_EQ(2, f.engine.TopRow());
  f.engine.MouseUp();
  EXPECT_EQ(0, f.host.openBrackets);

  // The variable-height mode has no last fully visible row: an internal error.
  FakeHost host(4, false);
  RowEngine variable(&host, false, 0);
  host.Attach(&variable);
  variable.LastFullyVisibleRow();
  EXPECT_EQ("error:mConstantRowHeight ", host.log);
}

// However far a scroll is asked for, bar or no bar, the top row stays where
// the last row shows at the bottom, and the keys and the wheel go on from there.
TEST(ListboxRowEngine, EveryScrollStopsWhereTheLastRowShows) {
  struct Case {
    int32_t rows, fit, asked, top;
  } cases[] = {
      {10, 4, INT32_MAX, 6}, {10, 4, 7, 6}, {10, 4, 3, 3}, {10, 4, INT32_MIN, 0}, {3, 4, INT32_MAX, 0},
  };
  for (bool withBar : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.asked) + (withBar ? " with a bar" : ""));
      Fixture f(c.rows, c.fit, 0, withBar);
      f.engine.ScrollTo(c.asked);
      EXPECT_EQ(c.top, f.engine.TopRow());
      int32_t row, x, y;
      EXPECT_TRUE(f.engine.HitTestRow(30, 5, &row, &x, &y));
      EXPECT_EQ(c.top, row);
      f.engine.KeyDown(kListKeyPageDown, 0);
      f.engine.MouseWheelVertical(INT32_MAX);
      EXPECT_EQ(std::max(0, c.rows - c.fit), f.engine.TopRow());
      f.engine.MouseWheelVertical(INT32_MIN);
      EXPECT_EQ(0, f.engine.TopRow());
    }
}

// A row as high as an int goes fills the list: a point on it hits it, its
// rectangle ends at the furthest pane coordinate, and the last row can still
// come to the top.
TEST(ListboxRowEngine, ARowAsHighAsAnIntGoesIsStillHit) {
  Fixture f(3, 4, 0);
  f.host.rowHeight = INT32_MAX;
  VQ::SetRect(&f.host.geometry.bounds, -1, 9, 102, 9 + 4 * kRowHeight + 2);  // the list from y = 10
  int32_t row, x, y;
  ASSERT_TRUE(f.engine.HitTestRow(30, 50, &row, &x, &y));
  EXPECT_EQ(0, row);
  EXPECT_EQ(40, y);
  VQ::Rect rows, visible;
  ASSERT_TRUE(f.engine.GetRowsRect(0, 2, 100, &rows, &visible));
  EXPECT_EQ(10, rows.top);
  EXPECT_EQ(INT16_MAX, rows.bottom);
  f.engine.ScrollTo(INT32_MAX);
  EXPECT_EQ(2, f.engine.TopRow());
}

TEST(ListboxRowEngine, ADisabledListIgnoresPresses) {
  Fixture f(10, 4, 0);
  f.host.enabled = false;
  EXPECT_TRUE(f.engine.MouseDown(50, 5, 0, false));
  EXPECT_EQ(0, f.engine.SelectedCount());
  EXPECT_EQ("", f.host.log);
  f.host.enabled = true;
  // A press above the list area goes to the provider's header handling.
  f.host.geometry.hasHeading = true;
  f.host.geometry.headerHeight = 10;
  EXPECT_TRUE(f.engine.MouseDown(50, 3, 0, false));
  EXPECT_EQ("header ", f.host.log);
}

}  // namespace row_engine_test
