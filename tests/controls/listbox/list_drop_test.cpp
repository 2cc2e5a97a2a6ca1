// Where rows dragged within a listbox land, without a display: the drop depth
// a pointer's x gives between the levels a position allows, the parent of a
// drop and its refusal inside a dragged row's own subtree, and the flat move
// of rows that are not next to each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/listbox/ListDrop.h"
#include "controls/listbox/rows/ListRows.h"
#include "controls/listbox/rows/inert_rows_host.h"

namespace list_drop_test {

using DropRowsHost = InertRowsHost;

class ListDropTest : public ::testing::Test {
 protected:
  void Add(const char* text, int16_t depth, int16_t folder) {
    CellEntry* cell = new CellEntry(0);
    cell->mText = string(text);
    rows.mHierarchical = true;
    rows.AppendRowEntry(cell, depth, folder);
  }
  // A (folder) > A1, A2 (folder) > A2a; B.
  void Fixture() {
    Add("A", 0, 1);
    Add("A1", 1, -1);
    Add("A2", 1, 1);
    Add("A2a", 2, -1);
    Add("B", 0, -1);
  }
  std::string Texts() {
    std::string s;
    for (int32_t r = 0; r < rows.Count(); r++) s += std::string(r ? " " : "") + rows.GetCellText(false, r, 0).CString();
    return s;
  }
  DropRowsHost host;
  ListRows rows{&host};
};

TEST_F(ListDropTest, DepthParentAndRefusalForPointerPositions) {
  Fixture();
  struct Case {
    int32_t position, x;
    int32_t depth, parent;
    bool allowedForA, allowedForA2;
  };
  // Column 0 indents 20 pixels at depth 0 and 12 more per level.
  const Case cases[] = {
      {0, 200, 0, -1, true, true},   // the top: depth 0 only
      {1, 0, 1, 0, false, true},     // under folder A, as deep as A1
      {3, 0, 2, 2, false, false},    // under folder A2
      {4, 0, 0, -1, true, true},     // after A2a: x chooses the level
      {4, 25, 0, -1, true, true},
      {4, 26, 1, 0, false, true},
      {4, 38, 2, 2, false, false},
      {4, 500, 2, 2, false, false},
      {5, 60, 0, -1, true, true},    // after B (no folder): depth 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " at " + std::to_string(c.x));
    const int32_t depth = listdrop::DropDepth(rows, c.position, c.x);
    EXPECT_EQ(c.depth, depth);
    EXPECT_EQ(c.parent, listdrop::DropParent(rows, c.position, depth));
    EXPECT_EQ(c.allowedForA, listdrop::AllowDrop(rows, c.position, depth, {0}));
    EXPECT_EQ(c.allowedForA2, listdrop::AllowDrop(rows, c.position, depth, {2}));
    // A1 has no subtree: a drop under A2 is fine for it.
    EXPECT_TRUE(listdrop::AllowDrop(rows, c.position, depth, {1}));
  }
}

TEST_F(ListDropTest, NonAdjacentRowsMoveInTheirOrder) {
  struct Case {
    int32_t position;
    int32_t first;
    const char* expected;
  };
  const Case cases[] = {
      {8, 5, "a c e g h b d f"},
      {0, 0, "b d f a c e g h"},
      {4, 2, "a c b d f e g h"},
      {3, 2, "a c b d f e g h"},  // just above a dragged row: after c, as at 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    rows.DestroyAll();
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h"}) Add(t, 0, -1);
    EXPECT_EQ(c.first, listdrop::MoveRows(rows, {1, 3, 5}, c.position));
    EXPECT_EQ(c.expected, Texts());
  }
  EXPECT_EQ(3, listdrop::IndexWithoutDragged(6, {1, 3, 5}));
  EXPECT_EQ(0, listdrop::IndexWithoutDragged(0, {1, 3, 5}));
}

}  // namespace list_drop_test
