// The listbox's rows and cells without a display, against a host that keeps
// the engine's count, the columns and headings, and logs what would reach the
// application (ExpandRow, CollapseRow, removals, exceptions).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "controls/listbox/CellGeometry.h"
#include "controls/listbox/rows/ListRows.h"

namespace list_rows_test {

using Log = std::vector<std::string>;

class FakeHost : public ListRowsHost {
 public:
  bool ProviderMode() override { return !provider.empty(); }
  int32_t ProviderRowCount() override { return int32_t(provider.size()); }
  bool ProviderFields(int32_t row, std::vector<string>* fields) override {
    fields->clear();
    for (const std::string& f : provider[size_t(row)]) fields->push_back(string(f.c_str()));
    return true;
  }
  void RowsInserted(int32_t at, int32_t count) override {
    engineRows += count;
    log.push_back("inserted " + std::to_string(at));
  }
  bool RowsRemoving(int32_t first, int32_t count) override {
    log.push_back("removing " + std::to_string(first) + "+" + std::to_string(count));
    if (onRemoving) onRemoving(first);
    return false;
  }
  void RowsRemoved(int32_t, int32_t, bool) override {}
  void SetEngineRowCount(int32_t count) override { engineRows = count; }
  void FireExpandRow(int32_t row) override {
    log.push_back("ExpandRow " + std::to_string(row));
    if (onExpand) onExpand(row);
  }
  void FireCollapseRow(int32_t row) override {
    log.push_back("CollapseRow " + std::to_string(row) + " of " + std::to_string(rows->Count()));
  }
  void InvalidateCell(int32_t, int32_t) override {}
  void InvalidateFrom(int32_t) override {}
  int32_t ColumnCount() override { return columns; }
  void SetColumnCount(int32_t count) override { columns = count; }
  void SetHeadings(const string& line) override { headings = line.CString(); }
  bool HasHeading() override { return hasHeading; }
  uint8_t ColumnType(int32_t column) override { return column == 2 ? kTypeCheckbox : kTypeDefault; }
  int32_t ColumnAlignment(int32_t column) override { return column == 1 ? kAlignRight : kAlignDefault; }
  int32_t ColumnAlignmentOffset(int32_t column) override { return column == 1 ? -7 : 0; }
  void RaiseOutOfBounds() override { raised++; }
  void ReportInternalError(int, const char* condition) override { errors.push_back(condition); }

  ListRows* rows = nullptr;
  std::vector<std::vector<std::string>> provider;
  std::function<void(int32_t)> onExpand;
  std::function<void(int32_t)> onRemoving;
  int32_t engineRows = 0;
  int32_t columns = 1;
  bool hasHeading = false;
  std::string headings;
  int raised = 0;
  Log log;
  std::vector<std::string> errors;
};

class ListRowsTest : public ::testing::Test {
 protected:
  ListRowsTest() { host.rows = &rows; }
  std::string Text(int32_t row, int32_t column) { return rows.GetCellText(false, row, column).CString(); }
  void Add(const char* text, int16_t folder = -1) { rows.AddRow(string(text), folder); }
  int32_t CellsOf(int32_t row) {
    int32_t n = 0;
    for (CellEntry* c = rows.GetRowCells(row); c; c = c->mNext) n++;
    return n;
  }
  std::string Depths() {
    std::string s;
    for (int32_t r = 0; r < rows.Count(); r++) s += std::to_string(rows.RowDepth(r));
    return s;
  }
  void FindCellText(int32_t row, const char* text) { rows.FindCell(row, 0, true)->mText = string(text); }
  // x, the folder F and y, in a hierarchical list emptied first.
  void FolderBetweenTwoRows() {
    rows.RemoveAllRows();
    rows.mHierarchical = true;
    Add("x");
    Add("F", 0);
    Add("y");
  }
  std::string Column0() {
    std::string s;
    for (int32_t r = 0; r < rows.Count(); r++) s += (r ? "," : "") + Text(r, 0);
    return s;
  }

  FakeHost host;
  ListRows rows{&host};
};

TEST_F(ListRowsTest, WholeRowTextListsCellsInColumnOrderWithEmptyFieldsForGaps) {
  struct Case {
    std::vector<int32_t> columns;  // cells set in this order, each to "c<column>"
    const char* rowText;
  } cases[] = {
      {{5, 1}, "c0\tc1\t\t\t\tc5"},
      {{2}, "c0\t\tc2"},
      {{1, 2}, "c0\tc1\tc2"},
      {{}, "c0"},
  };
  for (const Case& c : cases) {
    rows.RemoveAllRows();
    Add("c0");
    for (int32_t col : c.columns)
      rows.SetCellText(0, col, string(("c" + std::to_string(col)).c_str()), false);
    EXPECT_EQ(Text(0, -1), c.rowText);
    // The text goes back into the same columns.
    rows.SetCellText(1, -1, string(c.rowText), false);
    EXPECT_EQ(Text(1, -1), c.rowText);
  }
}

TEST_F(ListRowsTest, ReadingNeverCreatesACell) {
  Add("a");
  EXPECT_EQ(Text(0, 7), "");
  EXPECT_EQ(Text(0, -1), "a");
  EXPECT_EQ(rows.EffectiveCellType(0, 2), kTypeCheckbox);
  EXPECT_EQ(rows.GetCellBorder(kSideTop, 0, 3, true), kBorderDefault);
  EXPECT_EQ(CellsOf(0), 1);
}

TEST_F(ListRowsTest, RowTextCutsAtTabsAndStopsAtTheLineEnd) {
  Add("only");
  rows.SetCellText(1, -1, string("a\tb\tc\nignored\tx\ty\tz"), false);
  EXPECT_EQ(rows.Count(), 2);
  EXPECT_EQ(host.engineRows, 2);
  EXPECT_EQ(Text(1, -1), "a\tb\tc");
  EXPECT_EQ(host.columns, 3);

  // Pieces from 255 on are dropped; the column count stops at 64.
  std::string wide;
  for (int i = 0; i < 300; i++) wide += (i ? "\t" : "") + std::to_string(i);
  rows.SetCellText(0, -1, string(wide.c_str()), false);
  EXPECT_EQ(Text(0, 254), "254");
  EXPECT_EQ(Text(0, 255), "");
  EXPECT_EQ(host.columns, 64);
  // The cell itself takes column 255.
  rows.SetCellText(0, 255, string("last"), false);
  EXPECT_EQ(Text(0, 255), "last");
  EXPECT_EQ(host.raised, 0);
}

TEST_F(ListRowsTest, ColumnTextGivesEachLineItsPieceOfTheColumn) {
  Add("r0");
  rows.SetCellText(-1, 1, string("a\tb\tc\nd\te\n\tf"), false);
  EXPECT_EQ(Column0(), "r0,,");
  EXPECT_EQ(Text(0, 1), "b");
  EXPECT_EQ(Text(1, 1), "e");
  EXPECT_EQ(Text(2, 1), "f");
  EXPECT_EQ(host.columns, 2);
}

TEST_F(ListRowsTest, ListTextUsesTheHeadingLineOnlyWhenAskedAndTheListHasAHeading) {
  struct Case {
    bool headingFlag;
    bool hasHeading;
    const char* headings;
    const char* column0;
    int32_t columns;
  } cases[] = {
      {true, true, "H0\tH1", "a,c", 5},
      {true, false, "", "H0,a,c", 5},
      {false, true, "", "H0,a,c", 3},
  };
  for (const Case& c : cases) {
    host.headings.clear();
    host.columns = 5;
    host.hasHeading = c.hasHeading;
    rows.SetCellText(-1, -1, string("H0\tH1\na\tb\tx\nc\td\n"), c.headingFlag);
    EXPECT_EQ(host.headings, c.headings);
    EXPECT_EQ(Column0(), c.column0);
    EXPECT_EQ(host.columns, c.columns);
  }
  EXPECT_EQ(Text(0, -1), "H0\tH1");
}

TEST_F(ListRowsTest, TextOutsideTheRangesRaisesAndChangesNothing) {
  Add("a");
  struct Case {
    int32_t row, column;
  } cases[] = {{1, 0}, {-2, 0}, {0, -2}, {0, 256}, {2, -1}, {INT32_MAX, -1}};
  for (const Case& c : cases) {
    host.raised = 0;
    rows.SetCellText(c.row, c.column, string("x"), false);
    EXPECT_EQ(host.raised, 1) << c.row << "," << c.column;
    host.raised = 0;
    EXPECT_EQ(Text(c.row, c.column), "");
    EXPECT_EQ(host.raised, 1) << c.row << "," << c.column;
  }
  EXPECT_EQ(Text(0, -1), "a");
  EXPECT_EQ(rows.Count(), 1);
  // The row after the last takes a whole row's text: one row appended.
  host.raised = 0;
  rows.SetCellText(1, -1, string("b\tc"), false);
  EXPECT_EQ(host.raised, 0);
  EXPECT_EQ(Text(1, -1), "b\tc");
  EXPECT_EQ(host.engineRows, 2);
}

TEST_F(ListRowsTest, MergedBordersTakeTheStrongerSideAndFallBackToTheGridLines) {
  for (int i = 0; i < 3; i++) Add("r");
  rows.mHorizontalGridLines = kBorderThinDotted;
  rows.mVerticalGridLines = kBorderThinSolid;
  rows.SetCellBorder(kSideBottom, 0, 0, kBorderThickSolid);
  rows.SetCellBorder(kSideTop, 1, 0, kBorderThinSolid);
  rows.SetCellBorder(kSideRight, 1, 0, kBorderNone);
  rows.SetCellBorder(kSideBottom, 1, 1, kBorderDoubleThinSolid);
  struct Case {
    int32_t side, row, column, kind, thickness;
  } cases[] = {
      {kSideBottom, 0, 0, kBorderThickSolid, 2},  // thick meets thin: 2
      {kSideTop, 1, 0, kBorderThickSolid, 2},
      {kSideRight, 1, 0, kBorderNone, 0},  // none suppresses the grid line
      {kSideLeft, 1, 1, kBorderNone, 0},
      {kSideTop, 2, 1, kBorderDoubleThinSolid, 3},
      {kSideTop, 2, 0, kBorderThinDotted, 1},  // the horizontal grid lines
      {kSideLeft, 2, 2, kBorderThinSolid, 1},  // the vertical ones
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rows.GetCellBorder(c.side, c.row, c.column, true), c.kind) << c.side << " " << c.row << "," << c.column;
    EXPECT_EQ(rows.BorderThickness(c.side, c.row, c.column), c.thickness);
  }
  EXPECT_EQ(rows.GetCellBorder(kSideTop, 1, 0, false), kBorderThinSolid);
  // No border is set for negative cells, and none is read outside the list.
  rows.SetCellBorder(kSideTop, -1, 0, kBorderThickSolid);
  EXPECT_EQ(rows.GetCellBorder(kSideBottom, 3, 0, false), kBorderDefault);
}

TEST_F(ListRowsTest, EffectiveValuesFallBackToTheColumn) {
  Add("a");
  EXPECT_EQ(rows.EffectiveCellAlignment(0, 1), kAlignRight);
  EXPECT_EQ(rows.EffectiveAlignmentOffset(0, 1), -7);
  CellEntry* cell = rows.FindCell(0, 1, true);
  cell->mAlignment = kAlignCenter;
  EXPECT_EQ(rows.EffectiveCellAlignment(0, 1), kAlignCenter);
  EXPECT_EQ(rows.EffectiveAlignmentOffset(0, 1), 0);  // the cell's own, 0 included
  cell->mType = kTypeEditable;
  EXPECT_EQ(rows.EffectiveCellType(0, 1), kTypeEditable);
  EXPECT_EQ(rows.EffectiveCellType(0, 64), kTypeDefault);
}

TEST_F(ListRowsTest, SubtreeEndScansTheDepths) {
  const int16_t depths[] = {0, 1, 2, 2, 1, 0, 1};
  for (int16_t d : depths) rows.AppendRowEntry(new CellEntry(0), d, 0);
  const int32_t ends[] = {5, 4, 3, 4, 5, 7, 7};
  for (int32_t r = 0; r < 7; r++) EXPECT_EQ(rows.SubtreeEnd(r), ends[r]) << r;
}

TEST_F(ListRowsTest, ExpandingPlacesAddedRowsAtTheSubtreeEndAndNestedExpansionsRestoreTheOuterRow) {
  rows.mHierarchical = true;
  Add("A", 0);
  Add("B", 0);
  host.onExpand = [&](int32_t row) {
    const std::string name = Text(row, 0);
    // The folder reads as expanded while its handler runs.
    EXPECT_TRUE(rows.IsRowExpanded(row));
    if (name == "A") {
      Add("A1", 0);
      rows.ExpandRow(row + 1);  // A1's children land under A1
      Add("A2");                // and A's own next child after them
    } else if (name == "A1") {
      Add("A1a");
      Add("A1b");
    }
  };
  EXPECT_TRUE(rows.ExpandRow(0));
  EXPECT_EQ(Column0(), "A,A1,A1a,A1b,A2,B");
  EXPECT_EQ(Depths(), "012210");
  EXPECT_EQ(rows.ExpandingDepth(), 0);
  // Outside a handler rows go to the end at depth 0.
  Add("C");
  EXPECT_EQ(Depths(), "0122100");
  // Expanding an expanded folder or an ordinary row does nothing.
  EXPECT_FALSE(rows.ExpandRow(0));
  EXPECT_FALSE(rows.ExpandRow(4));

  host.log.clear();
  EXPECT_TRUE(rows.CollapseRow(0));
  // CollapseRow fires while the children still exist, then they go.
  EXPECT_EQ(host.log.front(), "CollapseRow 0 of 7");
  EXPECT_EQ(Column0(), "A,B,C");
  EXPECT_FALSE(rows.IsRowExpanded(0));
  EXPECT_EQ(host.engineRows, 3);
}

// The folder an ExpandRow handler fills is followed as the handler changes
// the rows around it; once it is gone the handler's rows go to the end.
TEST_F(ListRowsTest, AnExpansionFollowsItsFolderThroughTheHandlersChanges) {
  struct Case {
    const char* what;
    std::function<void(ListRows&)> between;  // run by the handler between adding "k1" and "k2"
    const char* column0;
    const char* depths;
  } cases[] = {
      {"nothing", [](ListRows&) {}, "x,F,c,k1,k2,y", "001110"},
      {"row above removed", [](ListRows& r) { r.RemoveRow(0); }, "F,c,k1,k2,y", "01110"},
      {"row inserted above", [](ListRows& r) { r.InsertRowEntry(0, new CellEntry(0), 0, -1); },
       ",x,F,c,k1,k2,y", "0001110"},
      {"deeper row inserted at the end of the subtree",
       [](ListRows& r) { r.InsertRowEntry(4, new CellEntry(0), 2, -1); }, "x,F,c,k1,,k2,y", "0011210"},
      {"shallower row inserted inside the subtree",
       [](ListRows& r) { r.InsertRowEntry(3, new CellEntry(0), 0, -1); }, "x,F,c,k2,,k1,y", "0011010"},
      {"rows reordered", [](ListRows& r) { r.ReorderRows({4, 0, 1, 2, 3}); }, "y,x,F,c,k1,k2", "000111"},
      {"folder removed", [](ListRows& r) { r.RemoveRow(1); }, "x,c,k1,y,k2", "01100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderBetweenTwoRows();
    host.onExpand = [&](int32_t) {
      // A child that was there before the handler ran.
      rows.InsertRowEntry(2, new CellEntry(0), 1, -1);
      FindCellText(2, "c");
      Add("k1");
      c.between(rows);
      Add("k2");
    };
    EXPECT_TRUE(rows.ExpandRow(1));
    EXPECT_EQ(Column0(), c.column0);
    EXPECT_EQ(Depths(), c.depths);
  }
}

// Texts given to the rows after the last from inside an ExpandRow handler go
// into the rows the adds made, under the folder, and no other row changes.
TEST_F(ListRowsTest, TextsForTheRowAfterTheLastGoIntoTheRowsAnExpansionAdds) {
  struct Case {
    const char* what;
    std::function<void(ListRows&)> give;
    const char* column0;
    const char* column1;
  } cases[] = {
      {"a whole row's text", [](ListRows& r) { r.SetCellText(r.Count(), -1, string("k\tv"), false); },
       "x,F,k,y", ",,v,"},
      {"a column's text past the last row",
       [](ListRows& r) { r.SetCellText(-1, 1, string("a\tb\nc\td\ne\tf\ng\th"), false); }, "x,F,,y", "b,d,h,f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderBetweenTwoRows();
    host.onExpand = [&](int32_t) { c.give(rows); };
    EXPECT_TRUE(rows.ExpandRow(1));
    EXPECT_EQ(Column0(), c.column0);
    EXPECT_EQ(Depths(), "0010");
    std::string column1;
    for (int32_t r = 0; r < rows.Count(); r++) column1 += (r ? "," : "") + Text(r, 1);
    EXPECT_EQ(column1, c.column1);
  }
}

// A folder removed while its rows were reordered ends its expansion: the
// handler's next rows go to the end at depth 0, not under a row made since,
// which may have been given the folder's freed record.
TEST_F(ListRowsTest, AFolderRemovedAfterAReorderEndsItsExpansion) {
  FolderBetweenTwoRows();
  host.onExpand = [&](int32_t) {
    rows.ReorderRows({2, 1, 0});  // y F x
    rows.RemoveRow(1);
    rows.InsertRowEntry(0, nullptr, 0, -1);
    FindCellText(0, "new");
    Add("k1");
    Add("k2");
  };
  EXPECT_TRUE(rows.ExpandRow(1));
  EXPECT_EQ(Column0(), "new,y,x,k1,k2");
  EXPECT_EQ(Depths(), "00000");
}

// A collapse removes every child of the folder even when an event its
// removals fire (the selection's Change) removes rows above or below it.
TEST_F(ListRowsTest, ACollapseFollowsItsFolderThroughRemovalsMadeMeanwhile) {
  struct Case {
    const char* what;
    int32_t removedWhile;  // the row whose removal fires the change
    int32_t removes;       // the row the change removes
    const char* column0;
  } cases[] = {
      {"row above, at the last child", 5, 0, "b,F,y,z"},
      {"row above, at the first child", 3, 0, "b,F,y,z"},
      {"row below", 5, 6, "a,b,F,z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rows.RemoveAllRows();
    rows.mHierarchical = true;
    for (const char* name : {"a", "b"}) Add(name);
    rows.AppendRowEntry(nullptr, 0, 1);
    FindCellText(2, "F");
    for (const char* name : {"c1", "c2", "c3"}) {
      rows.AppendRowEntry(nullptr, 1, -1);
      FindCellText(rows.Count() - 1, name);
    }
    for (const char* name : {"y", "z"}) Add(name);
    bool fired = false;
    host.onRemoving = [&](int32_t first) {
      if (fired || first != c.removedWhile) return;
      fired = true;
      rows.RemoveRow(c.removes);
    };
    EXPECT_TRUE(rows.CollapseRow(2));
    host.onRemoving = nullptr;
    EXPECT_TRUE(fired);
    EXPECT_EQ(Column0(), c.column0);
    EXPECT_FALSE(rows.IsRowExpanded(c.removes == 0 ? 1 : 2));
    EXPECT_EQ(host.engineRows, rows.Count());
  }
}

TEST_F(ListRowsTest, ARemovalThatReentersForTheSameRowDoesNothing) {
  Add("a");
  Add("b");
  Add("c");
  int reentered = 0;
  host.onRemoving = [&](int32_t first) {
    if (reentered++ == 0) rows.RemoveRow(first);
  };
  rows.RemoveRow(1);
  EXPECT_EQ(Column0(), "a,c");
  EXPECT_EQ(host.engineRows, 2);
  EXPECT_TRUE(ListRows::CondemnedRows().empty());
  EXPECT_TRUE(host.errors.empty());

  // A removal of another row from inside the event goes ahead, and the first
  // finds its row where it moved.
  host.onRemoving = [&](int32_t first) {
    host.onRemoving = nullptr;
    if (first == 1) rows.RemoveRow(0);
  };
  rows.RemoveRow(1);
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_TRUE(host.errors.empty());
}

// A CollapseRow handler that removes the folder itself: the collapse stops
// there instead of working on a freed row.
class RemovingCollapseHost : public FakeHost {
 public:
  void FireCollapseRow(int32_t row) override { rows->RemoveRow(row); }
};

TEST(ListRowsCollapseTest, AHandlerRemovingTheFolderLeavesItsChildrenAlone) {
  RemovingCollapseHost host;
  ListRows rows(&host);
  host.rows = &rows;
  rows.mHierarchical = true;
  rows.AppendRowEntry(new CellEntry(0), 0, 1);
  rows.AppendRowEntry(new CellEntry(0), 1, -1);
  EXPECT_TRUE(rows.CollapseRow(0));
  EXPECT_EQ(rows.Count(), 1);
  EXPECT_EQ(rows.RowDepth(0), 1);
  EXPECT_EQ(host.engineRows, 1);
}

TEST_F(ListRowsTest, AProviderListHasNoRecordsAndEverySetterIsInert) {
  host.provider = {{"a", "b"}, {"c", "d"}};
  Add("ignored");
  rows.SetCellText(0, 0, string("x"), false);
  rows.SetCellBorder(kSideTop, 0, 0, kBorderThickSolid);
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_EQ(rows.RowCount(), 2);
  EXPECT_EQ(rows.FindCell(0, 0, true), nullptr);
  EXPECT_EQ(rows.SubtreeEnd(0), 1);
  EXPECT_FALSE(rows.ExpandRow(0));
  EXPECT_EQ(Text(1, 1), "d");
  EXPECT_EQ(Text(-1, -1), "a\tb\nc\td");
  EXPECT_EQ(host.raised, 0);
  EXPECT_EQ(Text(0, 2), "");  // beyond the fields
  EXPECT_EQ(host.raised, 1);
}

TEST(CellGeometryTest, RowHeightIndentsAndTextOffsets) {
  using namespace cellgeometry;
  EXPECT_EQ(RowHeight(30, 14, false), 30);
  EXPECT_EQ(RowHeight(0, 14, false), 18);  // 0 is not a height: the text decides
  EXPECT_EQ(RowHeight(-1, 14, false), 18);
  EXPECT_EQ(RowHeight(-1, 9, true), 22);
  EXPECT_EQ(RowHeight(-1, 20, true), 24);
  EXPECT_EQ(Indent(true, 2), 44);
  EXPECT_EQ(Indent(false, 2), 4);
  VQ::Rect cell;
  VQ::SetRect(&cell, 100, 40, 200, 62);
  EXPECT_EQ(DisclosureSquare(cell, 2).left, 128);
  EXPECT_EQ(DisclosureSquare(cell, 2).top, 45);
  EXPECT_EQ(CheckBoxRect(cell, 4).left, 104);
  EXPECT_EQ(CheckBoxRect(cell, 4).bottom - CheckBoxRect(cell, 4).top, 12);
  EXPECT_EQ(PictureCentreX(cell, 4, true), 132);
  EXPECT_EQ(TextArea(cell, 4, true, true).left, 144);

  struct Case {
    int32_t alignment, offset, width, textWidth, beforeSeparator, x;
  } cases[] = {
      {kAlignLeft, 0, 105, 40, -1, 0},   {kAlignCenter, 0, 105, 40, -1, 30},
      {kAlignRight, 0, 105, 40, -1, 60}, {kAlignDecimal, -20, 105, 40, 10, 70},
      {kAlignDecimal, 0, 105, 40, -1, 60},  // no separator: as right
      {kAlignRight, 0, 30, 60, -1, -4},     // never left of -4
      {kAlignDefault, -9, 105, 40, -1, -4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextOffset(c.alignment, c.offset, c.width, c.textWidth, c.beforeSeparator), c.x) << c.alignment;
  EXPECT_EQ(LineShift(0), 1);
  EXPECT_EQ(LineShift(1), 1);
  EXPECT_EQ(LineShift(2), 1);
  EXPECT_EQ(LineShift(3), 2);
}

}  // namespace list_rows_test
