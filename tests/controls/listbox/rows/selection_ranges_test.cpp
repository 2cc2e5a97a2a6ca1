// The listbox's selection as disjoint row ranges: the insert and remove rules
// on small tables, and a long random run checked against a plain set of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "controls/listbox/rows/SelectionRanges.h"

namespace selection_ranges_test {

using Rows = std::set<int32_t>;

// Expands the ranges to single rows so that they compare directly with a plain set. A set swallows
// repeated rows, so overlapping ranges would not show here; the random test checks for those
// separately.
Rows SelectedRows(const SelectionRanges& ranges) {
  Rows rows;
  for (size_t i = 0; i < ranges.RangeCount(); i++)
    for (int32_t r = ranges.RangeAt(i).first; r <= ranges.RangeAt(i).Last(); r++) rows.insert(r);
  return rows;
}

// Each pair is a first row and a count, so {2, 5} means rows 2 to 6.
SelectionRanges FromRows(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
  SelectionRanges s;
  for (auto [first, count] : ranges) s.Push(first, count);
  return s;
}

TEST(ListboxSelectionRanges, InsertedRowsAreNeverSelectedAndRemovedOnesCutTheRanges) {
  // For an insert, at is the row the new ones go in front of. With rows 2 to 6 selected and 2
  // inserted at 4, rows 2 and 3 stay, 4 to 6 become 6 to 8, and the new rows 4 and 5 are
  // unselected. Removing 4 rows at 1 takes 2 and 3 with it and moves row 8 up to 4.
  struct Case {
    const char* what;
    std::initializer_list<std::pair<int32_t, int32_t>> before;
    bool insert;
    int32_t at, count;
    Rows after;
    bool removedSelected;
  } cases[] = {
      {"insert splits", {{2, 5}}, true, 4, 2, {2, 3, 6, 7, 8}, false},
      {"insert before moves down", {{2, 2}}, true, 0, 3, {5, 6}, false},
      {"insert after leaves it", {{2, 2}}, true, 4, 3, {2, 3}, false},
      {"remove inside", {{2, 8}}, false, 5, 2, {2, 3, 4, 5, 6, 7}, true},
      {"remove a whole range", {{2, 2}, {8, 1}}, false, 1, 4, {4}, true},
      {"remove before moves up", {{8, 2}}, false, 0, 3, {5, 6}, false},
      {"remove across the start", {{4, 4}}, false, 2, 4, {2, 3}, true},
      {"remove nothing selected", {{4, 1}}, false, 5, 10, {4}, false},
  };
  for (const Case& c : cases) {
    SelectionRanges s = FromRows(c.before);
    // Stays false on the insert path, so the check of removedSelected holds for both kinds of
    // case.
    bool removed = false;
    if (c.insert)
      s.InsertRows(c.at, c.count);
    else
      removed = s.RemoveRows(c.at, c.count);
    EXPECT_EQ(c.after, SelectedRows(s)) << c.what;
    EXPECT_EQ(c.removedSelected, removed) << c.what;
  }
}

TEST(ListboxSelectionRanges, AddingNextToARangeGrowsItAndARowBetweenTwoJoinsThem) {
  SelectionRanges s;
  s.Add(4);
  s.Add(5);
  ASSERT_EQ(1u, s.RangeCount());
  EXPECT_EQ(4, s.RangeAt(0).first);
  EXPECT_EQ(2, s.RangeAt(0).count);

  SelectionRanges t;
  // Row 4 is left out, so the two rows do not touch and must stay separate ranges.
  for (int32_t row : {5, 3}) t.Add(row);
  ASSERT_EQ(2u, t.RangeCount());
  EXPECT_EQ(3, t.RangeAt(0).first);  // in row order, whatever the order of the clicks
  t.Add(4);
  ASSERT_EQ(1u, t.RangeCount());
  EXPECT_EQ(3, t.SelectedCount());
  EXPECT_EQ(3, t.FirstSelectedRow(10));
  // The argument is the row count: in a table of 3 rows the last row is 2, so a selection starting
  // at 3 lies outside and counts as none.
  EXPECT_EQ(-1, t.FirstSelectedRow(3));
  EXPECT_EQ(5, t.LastSelectedRow());

  t.Remove(4);  // the range holding it gives it up, and splits when it must
  t.Add(9);
  t.Add(10);
  t.Add(11);
  t.Remove(10);
  EXPECT_EQ((Rows{3, 5, 9, 11}), SelectedRows(t));
  EXPECT_EQ(-1, SelectionRanges().FirstSelectedRow(10));
  EXPECT_EQ(-1, SelectionRanges().LastSelectedRow());
}

// Random selects, deselects, ranges selected and deselected, inserts and removals against
// a set of rows; the ranges must stay disjoint and non-empty throughout.
TEST(ListboxSelectionRanges, AgreesWithASetOfRowsUnderRandomChanges) {
  // The fixed seed makes each run repeat the same steps, so the round and step printed on a
  // failure are enough to find it again.
  std::mt19937 random(48);
  for (int round = 0; round < 20; round++) {
    SelectionRanges s;
    Rows model;
    int32_t rowCount = 60;
    for (int step = 0; step < 400; step++) {
      // Goes up to rowCount itself, which is no row but a valid place to insert at the end. The
      // added 1 also keeps the divisor above zero when all rows are gone.
      int32_t a = int32_t(random() % uint32_t(rowCount + 1));
      int32_t n = int32_t(random() % 6);
      switch (random() % 6) {
        case 0:
          // Add is only tried on an existing, unselected row, and Remove below only on a selected
          // one; the range calls are the ones tried on mixed rows.
          if (a < rowCount && !model.count(a)) {
            s.Add(a);
            model.insert(a);
          }
          break;
        case 1:
          if (model.count(a)) {
            s.Remove(a);
            model.erase(a);
          }
          break;
        case 2:  // a range selected in one go, over selected rows or not
          // Clipped to the table's end. With a at rowCount the range is empty, and the call must
          // still return true.
          n = std::min(n, rowCount - a);
          ASSERT_TRUE(s.AddRange(a, n));
          for (int32_t r = a; r < a + n; r++) model.insert(r);
          break;
        case 5:  // a range deselected in one go
          n = std::min(n, rowCount - a);
          ASSERT_TRUE(s.RemoveRange(a, n));
          for (int32_t r = a; r < a + n; r++) model.erase(r);
          break;
        case 3: {
          s.InsertRows(a, n);
          Rows moved;
          // Rows at or after the insertion point move down by n: with a = 4 and n = 2, row 4
          // becomes 6 and row 3 stays.
          for (int32_t r : model) moved.insert(r >= a ? r + n : r);
          model = moved;
          rowCount += n;
          break;
        }
        default: {
          // Without the clip rowCount would shrink by more rows than there are and could go
          // negative.
          n = std::min(n, rowCount - a);
          bool hit = false;
          Rows moved;
          for (int32_t r : model) {
            if (r >= a && r < a + n)
              hit = true;
            else
              moved.insert(r >= a + n ? r - n : r);
          }
          ASSERT_EQ(hit, s.RemoveRows(a, n));
          model = moved;
          rowCount -= n;
          break;
        }
      }
      ASSERT_EQ(model, SelectedRows(s)) << "round " << round << " step " << step;
      ASSERT_EQ(int64_t(model.size()), s.SelectedCount());
      for (size_t i = 0; i < s.RangeCount(); i++) {
        ASSERT_GT(s.RangeAt(i).count, 0);
        // Strictly ascending and disjoint, though two ranges that touch would still pass.
        if (i > 0) ASSERT_GT(s.RangeAt(i).first, s.RangeAt(i - 1).Last());
      }
      const int32_t from = int32_t(random() % uint32_t(rowCount + 1)), span = int32_t(random() % 8);
      // The first selected row at or after from; the span holds a selected row exactly when this
      // one lies before its end.
      const auto hit = model.lower_bound(from);
      ASSERT_EQ(hit != model.end() && *hit < from + span, s.AnySelectedIn(from, span));
      // An empty span counts as all selected but not as any selected. The span is not clipped, so
      // one running past the last row can't be all selected.
      bool all = true;
      for (int32_t r = from; r < from + span; r++) all = all && model.count(r);
      ASSERT_EQ(all, s.AllSelectedIn(from, span));
      ASSERT_EQ(model.empty() ? -1 : *model.begin(), s.FirstSelectedRow(rowCount));
      ASSERT_EQ(model.empty() ? -1 : *model.rbegin(), s.LastSelectedRow());
      // Runs from -1 to rowCount, so the rows just outside both ends are asked for too and must
      // read as unselected.
      int32_t probe = int32_t(random() % uint32_t(rowCount + 2)) - 1;
      ASSERT_EQ(model.count(probe) == 1, s.IsRowSelected(probe));
    }
  }
}

}  // namespace selection_ranges_test
