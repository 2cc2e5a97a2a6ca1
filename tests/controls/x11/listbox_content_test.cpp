// Listbox objects on real windows, their panes made from the class: the paint
// events of one drawing pass (a pair per cell with content, a background for
// each empty cell of the column after the last and of rows beyond the last,
// nothing for a zero-width column), a background handler that removes rows or
// closes the pane while the pass runs, and an ExpandRow handler building
// children that a collapse takes away, or removing a row above its folder;
// the top row kept within the rows (also when it was set before the pane was
// made), a row height of 0 taken as the text's and one of the largest int hit,
// and a whole row's text refused past the row after the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "controls/listbox/RuntimeListbox.h"
#include "graphics/context/Graphics.h"
#include "windows/GtkDefaults.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"
#include "support/RaiseCapture.h"

extern "C" {
void RuntimeRemoveRow(RuntimeObject* list, int32_t row);
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
void RuntimeListAddParent(RuntimeObject* list, stringStorage* text);
void listSetExpanded(RuntimeObject* list, int32_t row, int32_t value);
void listSetCell(RuntimeObject* list, int32_t row, int32_t column, stringStorage* text);
stringStorage* listGetCell(RuntimeObject* list, int32_t row, int32_t column);
int32_t listCountGetter(RuntimeObject* list, int32_t);
int32_t listScrollPositionGetter(RuntimeObject* list, int32_t);
void listScrollPositionSetter(RuntimeObject* list, int32_t, int32_t row);
void listDefaultRowHeightSetter(RuntimeObject* list, int32_t, int32_t height);
void RuntimeListInitialValueSetter(RuntimeObject* list, int32_t, stringStorage* text);
int32_t listRowFromXY(RuntimeObject* list, int32_t x, int32_t y);
}

namespace listbox_content_test {

using Log = std::vector<std::string>;

Log gPaintLog;
RuntimeObject* gRemoveFrom = nullptr;  // the list whose background handler removes its row 0
RuntimeObject* gClosePane = nullptr;  // the list whose pane a background handler closes

std::string Cell(int32_t row, int32_t column) { return std::to_string(row) + "," + std::to_string(column); }

extern "C" {
int32_t ContentOnBackground(RuntimeObject* o, RuntimeObject*, int32_t row, int32_t column) {
  gPaintLog.push_back("bg " + Cell(row, column));
  if (o == gRemoveFrom && row == 1 && column == 0) {
    gRemoveFrom = nullptr;
    RuntimeRemoveRow(o, 0);
  }
  if (o == gClosePane && row == 0 && column == 0) {
    gClosePane = nullptr;
    AsControl(o)->pane->Close();
  }
  return 0;
}
int32_t ContentOnText(RuntimeObject*, RuntimeObject*, int32_t row, int32_t column, int32_t, int32_t) {
  gPaintLog.push_back("text " + Cell(row, column));
  return 0;
}
void ContentOnExpand(RuntimeObject* o, int32_t row) {
  string child("child");
  if (row == 0) RuntimeListAddRow(o, child.Storage());
}
// Removes the row above the folder, then adds two children.
void ContentOnExpandRemovingAbove(RuntimeObject* o, int32_t row) {
  RuntimeRemoveRow(o, row - 1);
  string one("one"), two("two");
  RuntimeListAddRow(o, one.Storage());
  RuntimeListAddRow(o, two.Storage());
}
}

class ListboxContentTest : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    gPaintLog.clear();
    gRemoveFrom = gClosePane = nullptr;
  }
  // A list of three columns, 20-pixel rows, four rows tall, with logging paint handlers.
  RuntimeObject* NewList(RuntimeObject* w, void* expandRow = reinterpret_cast<void*>(&ContentOnExpand)) {
    RuntimeObject* o = ObjectDefinition::NewInstance(GetListboxDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 313, 93);
    AsListbox(o)->columnCount = 3;
    AsListbox(o)->defaultRowHeight = 20;
    views::Install(o, "CellBackgroundPaint", reinterpret_cast<void*>(&ContentOnBackground));
    views::Install(o, "CellTextPaint", reinterpret_cast<void*>(&ContentOnText));
    views::Install(o, "ExpandRow", expandRow);
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    return o;
  }
  static RuntimeListbox* PaneOf(RuntimeObject* o) { return dynamic_cast<RuntimeListbox*>(AsControl(o)->pane); }
  static void AddRows(RuntimeObject* o, int n) {
    for (int i = 0; i < n; i++) {
      string text(("r" + std::to_string(i)).c_str());
      RuntimeListAddRow(o, text.Storage());
    }
  }
  // One drawing pass of the pane, now.
  static void DrawNow(RuntimeObject* o) {
    panes::Pump();
    RuntimeListbox* pane = PaneOf(o);
    ASSERT_NE(pane, nullptr);
    gPaintLog.clear();
    // Held as an expose holds it: a handler closing the window ends the pane afterwards.
    ASSERT_TRUE(pane->LockForCallback());
    Graphics* g = pane->NewGraphics();
    ASSERT_NE(g, nullptr);
    pane->Draw(g);
    DeleteGraphics(g);
    pane->UnlockAfterCallback();
  }
};

TEST_F(ListboxContentTest, PaintEventsGoToDrawnCellsOnly) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  RuntimeListbox* pane = PaneOf(o);
  ASSERT_NE(pane, nullptr);
  AddRows(o, 2);
  string b("b");
  listSetCell(o, 1, 2, b.Storage());
  // Column 1 is hidden; the columns leave room for the column after the last.
  pane->SetWidthExpression(0, string("100"));
  pane->SetWidthExpression(1, string("0"));
  pane->SetWidthExpression(2, string("100"));
  panes::Pump();
  DrawNow(o);
  const Log expected = {"bg 0,0", "text 0,0", "bg 0,2", "bg 0,3",   // no cell at 0,2: no text event
                        "bg 1,0", "text 1,0", "bg 1,2", "text 1,2", "bg 1,3",
                        "bg 2,0", "bg 2,2", "bg 2,3",                 // rows beyond the last
                        "bg 3,0", "bg 3,2", "bg 3,3"};
  EXPECT_EQ(gPaintLog, expected);
}

TEST_F(ListboxContentTest, ScrollingHorizontallyDrawsTheColumnsInViewOnly) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, 1);
  for (int32_t col = 0; col < 3; col++) pane->SetWidthExpression(col, string("100"));
  // Column 0 (now -150 to -50) is out of view; the column after the last fills the rest.
  pane->ScrollHorizontallyTo(150);
  EXPECT_EQ(pane->Columns().HorizontalOffset(), 150);
  DrawNow(o);
  const Log expected = {"bg 0,1", "bg 0,2", "bg 0,3", "bg 1,1", "bg 1,2", "bg 1,3",
                        "bg 2,1", "bg 2,2", "bg 2,3", "bg 3,1", "bg 3,2", "bg 3,3"};
  EXPECT_EQ(gPaintLog, expected);
}

TEST_F(ListboxContentTest, ABackgroundHandlerRemovingARowMidPassLeavesTheRestDrawnSafely) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  AddRows(o, 3);
  panes::Pump();
  gRemoveFrom = o;
  DrawNow(o);
  EXPECT_EQ(PaneOf(o)->Engine().RowCount(), 2);
  // The pass went on from the row it was drawing.
  EXPECT_NE(std::find(gPaintLog.begin(), gPaintLog.end(), "bg 1,2"), gPaintLog.end());
}

TEST_F(ListboxContentTest, ABackgroundHandlerClosingThePaneStopsThePass) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  AddRows(o, 3);
  panes::Pump();
  gClosePane = o;
  DrawNow(o);
  EXPECT_EQ(gPaintLog, Log{"bg 0,0"});
  panes::Pump();
}

TEST_F(ListboxContentTest, ExpandRowHandlersAddChildrenUnderTheFolder) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  AsListbox(o)->hierarchical = 1;
  Show(w);
  string folder("folder"), last("last");
  RuntimeListAddParent(o, folder.Storage());
  RuntimeListAddRow(o, last.Storage());
  listSetExpanded(o, 0, 1);
  RuntimeListbox* pane = PaneOf(o);
  ASSERT_EQ(pane->Engine().RowCount(), 3);
  EXPECT_EQ(pane->Rows().RowDepth(1), 1);
  EXPECT_STREQ(pane->GetCellText(false, 1, 0).CString(), "child");
  EXPECT_STREQ(pane->GetCellText(false, -1, 0).CString(), "folder\nchild\nlast");
  listSetExpanded(o, 0, 0);
  EXPECT_EQ(pane->Engine().RowCount(), 2);
}

// ScrollPosition stops where the last row shows at the bottom, bar or no bar,
// and a drawing pass from the largest top row ends at the last row number
// instead of counting on past it.
TEST_F(ListboxContentTest, TheTopRowStaysWithinTheRowsAndThePassEndsAtTheLastRowNumber) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  AddRows(o, 10);
  struct Case {
    int32_t asked, top;
  } cases[] = {{INT32_MAX, 6}, {7, 6}, {3, 3}, {-5, 0}};
  for (const Case& c : cases) {
    listScrollPositionSetter(o, 0, c.asked);
    EXPECT_EQ(c.top, listScrollPositionGetter(o, 0)) << c.asked;
  }
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().SetTopRow(0, INT32_MAX);
  DrawNow(o);
  ASSERT_FALSE(gPaintLog.empty());
  for (const std::string& entry : gPaintLog) EXPECT_EQ(0u, entry.find("bg 2147483647,")) << entry;
  pane->Engine().SetTopRow(INT32_MAX, 0);
}

// A ScrollPosition kept before the pane existed is held within the rows the
// pane starts with, as one set afterwards is: the rows show and are hit.
TEST_F(ListboxContentTest, AScrollPositionKeptBeforeThePaneStaysWithinItsRows) {
  struct Case {
    int32_t asked, top;
  } cases[] = {{INT32_MAX, 0}, {2, 0}, {-3, 0}};
  for (const Case& c : cases) {
    RuntimeObject* w = NewWindow(100, 100, 400, 200);
    RuntimeObject* o = NewList(w);
    string rows("a\nb\nc");
    RuntimeListInitialValueSetter(o, 0, rows.Storage());
    listScrollPositionSetter(o, 0, c.asked);
    Show(w);
    ASSERT_EQ(3, listCountGetter(o, 0));
    EXPECT_EQ(c.top, listScrollPositionGetter(o, 0)) << c.asked;
    EXPECT_EQ(0, listRowFromXY(o, 20, 3)) << c.asked;
  }
}

// A row as high as an int goes is still a row a point hits, and the one
// row drawn, filling the list.
TEST_F(ListboxContentTest, ARowAsHighAsAnIntGoesIsHitAndDrawn) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  AddRows(o, 3);
  for (int32_t col = 0; col < 3; col++) PaneOf(o)->SetWidthExpression(col, string("100"));
  listDefaultRowHeightSetter(o, 0, INT32_MAX);
  EXPECT_EQ(0, listRowFromXY(o, 20, 3));
  EXPECT_EQ(0, listRowFromXY(o, 20, 60));
  DrawNow(o);
  EXPECT_EQ(gPaintLog, (Log{"bg 0,0", "text 0,0", "bg 0,1", "bg 0,2"}));
  listScrollPositionSetter(o, 0, INT32_MAX);
  EXPECT_EQ(2, listScrollPositionGetter(o, 0));
  EXPECT_EQ(2, listRowFromXY(o, 20, 3));
  DrawNow(o);
  EXPECT_EQ(gPaintLog, (Log{"bg 2,0", "text 2,0", "bg 2,1", "bg 2,2"}));
}

// A Listbox as made has DefaultRowHeight 0: its rows are as high as the
// text, as with -1, and a point on row 0 hits it.
TEST_F(ListboxContentTest, ADefaultRowHeightOfZeroIsTheTextsHeight) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  AddRows(o, 2);
  RuntimeListbox* pane = PaneOf(o);
  listDefaultRowHeightSetter(o, 0, -1);
  const int32_t automatic = pane->RowHeight(-1);
  EXPECT_GT(automatic, 4);
  for (int32_t height : {0, -7}) {
    listDefaultRowHeightSetter(o, 0, height);
    EXPECT_EQ(automatic, pane->RowHeight(-1)) << height;
    EXPECT_EQ(0, listRowFromXY(o, 20, 3)) << height;
    EXPECT_EQ(1, listRowFromXY(o, 20, automatic + 3)) << height;
  }
  listDefaultRowHeightSetter(o, 0, 30);
  EXPECT_EQ(30, pane->RowHeight(-1));
}

// A whole row's text given to the row after the last appends that one row;
// a row further on is refused and nothing is appended.
TEST_F(ListboxContentTest, ARowTextPastTheRowAfterTheLastIsRefused) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w);
  Show(w);
  AddRows(o, 2);
  RaiseCapture capture;
  string text("x\ty");
  for (int32_t row : {3, INT32_MAX}) {
    listSetCell(o, row, -1, text.Storage());
    EXPECT_EQ(2, listCountGetter(o, 0)) << row;
  }
  EXPECT_EQ((std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException"}), capture.classNames());
  capture.clear();
  listSetCell(o, 2, -1, text.Storage());
  EXPECT_EQ(3, listCountGetter(o, 0));
  EXPECT_EQ(0u, capture.count());
  EXPECT_STREQ("x\ty", string::Adopt(listGetCell(o, 2, -1)).CString());
}

// An ExpandRow handler that removes a row above its folder still adds the
// children under that folder, and under nothing else.
TEST_F(ListboxContentTest, ChildrenFollowTheirFolderWhenRowsAboveItGo) {
  RuntimeObject* w = NewWindow(100, 100, 400, 200);
  RuntimeObject* o = NewList(w, reinterpret_cast<void*>(&ContentOnExpandRemovingAbove));
  AsListbox(o)->hierarchical = 1;
  Show(w);
  string above("above"), folder("folder"), last("last");
  RuntimeListAddRow(o, above.Storage());
  RuntimeListAddParent(o, folder.Storage());
  RuntimeListAddRow(o, last.Storage());
  listSetExpanded(o, 1, 1);
  RuntimeListbox* pane = PaneOf(o);
  EXPECT_STREQ("folder\none\ntwo\nlast", pane->GetCellText(false, -1, 0).CString());
  EXPECT_EQ(1, pane->Rows().RowDepth(1));
  EXPECT_EQ(1, pane->Rows().RowDepth(2));
  EXPECT_EQ(0, pane->Rows().RowDepth(3));
}

}  // namespace listbox_content_test
