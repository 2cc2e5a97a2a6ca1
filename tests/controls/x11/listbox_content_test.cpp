// Listbox objects on real windows, their panes made from the class: the paint
// events of one drawing pass (a pair per cell with content, a background for
// each empty cell of the column after the last and of rows beyond the last,
// nothing for a zero-width column), a background handler that removes rows or
// closes the pane while the pass runs, and an ExpandRow handler building
// children that a collapse takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/listbox/RuntimeListbox.h"
#include "graphics/context/Graphics.h"
#include "windows/GtkDefaults.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

extern "C" {
void RuntimeRemoveRow(RuntimeObject* list, int32_t row);
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
void RuntimeListAddParent(RuntimeObject* list, stringStorage* text);
void listSetExpanded(RuntimeObject* list, int32_t row, int32_t value);
void listSetCell(RuntimeObject* list, int32_t row, int32_t column, stringStorage* text);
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
  RuntimeObject* NewList(RuntimeObject* w) {
    RuntimeObject* o = ObjectDefinition::NewInstance(GetListboxDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 313, 93);
    AsListbox(o)->columnCount = 3;
    AsListbox(o)->defaultRowHeight = 20;
    views::Install(o, "CellBackgroundPaint", reinterpret_cast<void*>(&ContentOnBackground));
    views::Install(o, "CellTextPaint", reinterpret_cast<void*>(&ContentOnText));
    views::Install(o, "ExpandRow", reinterpret_cast<void*>(&ContentOnExpand));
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

}  // namespace listbox_content_test
