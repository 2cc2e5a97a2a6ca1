// Listbox objects on real windows, pressed and typed at through the pane's
// own mouse and key operations: sorting with the SortColumn and CompareRows
// events and the selection kept (one row or several, none for a row a handler
// removes), rows dragged with the pointer to where it lets go, the press road
// (MouseDown taking the press, CellClick, the 16-pixel check box, the
// disclosure triangle, a CollapseRow handler removing its folder), the
// selection keys, Copy, and the cell editor (a slow second click opens it and a
// double click does not, Return, Escape, a CellKeyDown handler keeping Return,
// rows removed and added while editing, an edit a handler began following its
// row, the edited cell's text read from the editor, right alignment).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/RuntimeListbox.h"
#include "graphics/context/Graphics.h"
#include "windows/GtkDefaults.h"
#include "windows/edit/EditControlGTK.h"
#include "windows/menus/Menu.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/views/RuntimeViewWindow.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

extern "C" {
void RuntimeRemoveRow(RuntimeObject* list, int32_t row);
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
void RuntimeListAddParent(RuntimeObject* list, stringStorage* text);
void listSetCell(RuntimeObject* list, int32_t row, int32_t column, stringStorage* text);
stringStorage* listGetCell(RuntimeObject* list, int32_t row, int32_t column);
}

namespace listbox_interaction_test {

using Log = std::vector<std::string>;

Log gLog;
// What the handlers answer.
bool gMouseDownTakes = false;
bool gCellClickTakes = false;
bool gSortVetoed = false;
bool gKeepReturn = false;
bool gCollapseRemoves = false;

// The log without the entries that begin with the text.
Log Without(const Log& log, const std::string& entry) {
  Log out;
  for (const std::string& s : log)
    if (s.compare(0, entry.size(), entry) != 0) out.push_back(s);
  return out;
}

std::string At(int32_t row, int32_t column) { return std::to_string(row) + "," + std::to_string(column); }
std::string CellOf(RuntimeObject* o, int32_t row, int32_t column) {
  return string::Adopt(listGetCell(o, row, column)).CString();
}

extern "C" {
int32_t InteractOnMouseDown(RuntimeObject*, int32_t x, int32_t y) {
  gLog.push_back("MouseDown " + At(x, y));
  return gMouseDownTakes;
}
void InteractOnMouseDrag(RuntimeObject*, int32_t x, int32_t y) { gLog.push_back("MouseDrag " + At(x, y)); }
void InteractOnMouseUp(RuntimeObject*, int32_t x, int32_t y) { gLog.push_back("MouseUp " + At(x, y)); }
int32_t InteractOnCellClick(RuntimeObject*, int32_t row, int32_t column, int32_t, int32_t) {
  gLog.push_back("CellClick " + At(row, column));
  return gCellClickTakes;
}
// What a CellAction handler does besides logging (nothing when empty).
std::function<void(RuntimeObject*, int32_t)> gOnCellAction;
void InteractOnCellAction(RuntimeObject* o, int32_t row, int32_t column) {
  gLog.push_back("CellAction " + At(row, column) + " " + CellOf(o, row, column));
  if (gOnCellAction) gOnCellAction(o, row);
}
// What a CellLostFocus handler does besides logging (nothing when empty).
std::function<void(RuntimeObject*, int32_t)> gOnCellLostFocus;
void InteractOnCellLostFocus(RuntimeObject* o, int32_t row, int32_t column) {
  gLog.push_back("CellLostFocus " + At(row, column) + " " + CellOf(o, row, column));
  if (gOnCellLostFocus) gOnCellLostFocus(o, row);
}
void InteractOnCellGotFocus(RuntimeObject*, int32_t row, int32_t column) { gLog.push_back("CellGotFocus " + At(row, column)); }
int32_t InteractOnCellKeyDown(RuntimeObject*, int32_t, int32_t, stringStorage* key) {
  return gKeepReturn && stringStorage::Length(key) == 1 && stringStorage::CString(key)[0] == 13;
}
void InteractOnChange(RuntimeObject*) { gLog.push_back("Change"); }
bool gDragRowAnswer = false;
int32_t InteractOnDragRow(RuntimeObject*, RuntimeObject* item, int32_t row) {
  gLog.push_back("DragRow " + std::to_string(row) + (item ? "" : " nil"));
  return gDragRowAnswer;
}
int32_t InteractOnOldDragReorderRows(RuntimeObject*, int32_t position) {
  gLog.push_back("old DragReorderRows " + std::to_string(position));
  return 1;  // moved by the application: the list moves nothing
}
int32_t InteractOnDragReorderRows(RuntimeObject*, int32_t position, int32_t parent) {
  gLog.push_back("DragReorderRows " + At(position, parent));
  return 0;
}
// In the handler named, once: the row "b" goes and a row "new" is added,
// whose record may take the address the removed one's had.
std::string gReplaceBIn;
void ReplaceRowB(RuntimeObject* o, const char* handler) {
  if (gReplaceBIn != handler) return;
  gReplaceBIn.clear();
  RuntimeListbox* pane = dynamic_cast<RuntimeListbox*>(AsControl(o)->pane);
  for (int32_t r = 0; r < pane->Rows().Count(); r++)
    if (CellOf(o, r, 0) == "b") {
      RuntimeRemoveRow(o, r);
      break;
    }
  string text("new");
  RuntimeListAddRow(o, text.Storage());
}
int32_t InteractOnSortColumn(RuntimeObject* o, int32_t column) {
  gLog.push_back("SortColumn " + std::to_string(column));
  ReplaceRowB(o, "SortColumn");
  return gSortVetoed;
}
// Leaves every comparison to the list.
int32_t InteractOnCompareRowsReplacing(RuntimeObject* o, int32_t, int32_t, int32_t, int32_t*) {
  ReplaceRowB(o, "CompareRows");
  return 0;
}
// Compares column 1 as numbers.
int32_t InteractOnCompareRows(RuntimeObject* o, int32_t row1, int32_t row2, int32_t, int32_t* result) {
  const int a = std::stoi(CellOf(o, row1, 1)), b = std::stoi(CellOf(o, row2, 1));
  *result = a < b ? -1 : (a > b ? 1 : 0);
  return 1;
}
void InteractOnExpandRow(RuntimeObject* o, int32_t row) {
  gLog.push_back("ExpandRow " + std::to_string(row));
  string child("child"), grandchild("folder child");
  RuntimeListAddRow(o, child.Storage());
  RuntimeListAddParent(o, grandchild.Storage());
}
void InteractOnCollapseRow(RuntimeObject* o, int32_t row) {
  gLog.push_back("CollapseRow " + std::to_string(row));
  if (gCollapseRemoves) RuntimeRemoveRow(o, row);
}
}

class ListboxInteractionTest : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    gLog.clear();
    gMouseDownTakes = gCellClickTakes = gSortVetoed = gKeepReturn = gCollapseRemoves = gDragRowAnswer = false;
    gReplaceBIn.clear();
    gOnCellAction = gOnCellLostFocus = nullptr;
  }
  void TearDown() override {
    gOnCellAction = gOnCellLostFocus = nullptr;
    ControlViewFixture::TearDown();
  }
  // A list of two columns of 100 pixels and 20-pixel rows, four rows tall, in a
  // shown window, its top-left corner at (left, top) of the window.
  RuntimeObject* NewList(bool hierarchical = false, uint8_t type0 = kTypeDefault, uint8_t type1 = kTypeDefault,
                         int16_t height = 83, int16_t left = 10, int16_t top = 10) {
    RuntimeObject* w = NewWindow(100, 100, left + 390, std::max(200, top + height + 20));
    RuntimeObject* o = ObjectDefinition::NewInstance(mClass ? mClass : GetListboxDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, left, top, int16_t(left + 303), int16_t(top + height));
    AsListbox(o)->columnCount = 2;
    AsListbox(o)->defaultRowHeight = 20;
    AsListbox(o)->hierarchical = hierarchical;
    AsListbox(o)->columnTypes[0] = type0;
    AsListbox(o)->columnTypes[1] = type1;
    const std::pair<const char*, void*> handlers[] = {
        {"MouseDown", reinterpret_cast<void*>(&InteractOnMouseDown)},
        {"MouseDrag", reinterpret_cast<void*>(&InteractOnMouseDrag)},
        {"MouseUp", reinterpret_cast<void*>(&InteractOnMouseUp)},
        {"CellClick", reinterpret_cast<void*>(&InteractOnCellClick)},
        {"CellAction", reinterpret_cast<void*>(&InteractOnCellAction)},
        {"CellLostFocus", reinterpret_cast<void*>(&InteractOnCellLostFocus)},
        {"CellGotFocus", reinterpret_cast<void*>(&InteractOnCellGotFocus)},
        {"CellKeyDown", reinterpret_cast<void*>(&InteractOnCellKeyDown)},
        {"Change", reinterpret_cast<void*>(&InteractOnChange)},
        {"SortColumn", reinterpret_cast<void*>(&InteractOnSortColumn)},
        {"ExpandRow", reinterpret_cast<void*>(&InteractOnExpandRow)},
        {"CollapseRow", reinterpret_cast<void*>(&InteractOnCollapseRow)},
        {"DragRow", reinterpret_cast<void*>(&InteractOnDragRow)},
        {"DragReorderRows", mClass == GetOldListboxDefinition() ? reinterpret_cast<void*>(&InteractOnOldDragReorderRows)
                                                                 : reinterpret_cast<void*>(&InteractOnDragReorderRows)},
    };
    for (const auto& h : handlers) views::Install(o, h.first, h.second);
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    Show(w);
    PaneOf(o)->SetWidthExpression(0, string("100"));
    PaneOf(o)->SetWidthExpression(1, string("100"));
    panes::Pump();
    return o;
  }
  ObjectDefinition* mClass = nullptr;  // Listbox unless a test says otherwise
  static RuntimeListbox* PaneOf(RuntimeObject* o) { return dynamic_cast<RuntimeListbox*>(AsControl(o)->pane); }
  static void AddRows(RuntimeObject* o, std::initializer_list<const char*> texts) {
    for (const char* t : texts) {
      string text(t);
      RuntimeListAddRow(o, text.Storage());
    }
  }
  static std::string Column(RuntimeObject* o, int32_t column) {
    std::string s;
    for (int32_t r = 0; r < PaneOf(o)->Engine().RowCount(); r++) s += (r ? " " : "") + CellOf(o, r, column);
    return s;
  }
  // A press and release at (x, y) inside the cell, through the pane's mouse operations.
  static void Click(RuntimeObject* o, int32_t row, int32_t column, int32_t x, int32_t y, int32_t modifiers = 0) {
    VQ::Rect r;
    ASSERT_TRUE(PaneOf(o)->CellRect(row, column, &r));
    PaneOf(o)->MouseDown(r.left + x, r.top + y, modifiers);
    PaneOf(o)->MouseUp(r.left + x, r.top + y);
  }
  static void WaitPastDoubleClick() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * VQ::GetDblTime() + 100));
  }
};

TEST_F(ListboxInteractionTest, SortingKeepsTheSelectedRowAndAVetoStillShowsIt) {
  RuntimeObject* o = NewList();
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"j", "i", "h", "g", "f", "e", "d", "c", "b", "a"});
  pane->Engine().SelectOnlyRow(1, false);  // "i"
  gLog.clear();
  pane->SortByColumn(0);
  EXPECT_EQ("a b c d e f g h i j", Column(o, 0));
  EXPECT_EQ(8, pane->Engine().FirstSelectedRow());
  EXPECT_EQ(1, pane->Engine().SelectedCount());
  EXPECT_LE(pane->Engine().TopRow(), 8);
  EXPECT_GT(pane->Engine().TopRow() + 4, 8);

  // Vetoed: nothing moves, the column is still the sorted one and the row is
  // shown again.
  gSortVetoed = true;
  pane->SetSortedColumn(-1);
  pane->ScrollTo(0);
  pane->SetColumnSortDirection(0, kSortDescending, true);
  pane->SortByColumn(0);
  EXPECT_EQ("a b c d e f g h i j", Column(o, 0));
  EXPECT_EQ(0, pane->SortedColumn());
  EXPECT_EQ(8, pane->Engine().FirstSelectedRow());
  EXPECT_GT(pane->Engine().TopRow(), 0);
  EXPECT_EQ((Log{"SortColumn 0", "SortColumn 0"}), Without(gLog, "Change"));

  // Several rows selected: each stays selected where the sort puts it, told with one Change.
  gSortVetoed = false;
  pane->Engine().selectionType = 1;
  pane->SetColumnSortDirection(0, kSortDescending, true);
  pane->Engine().SelectOnlyRow(0, false);  // "a"
  pane->Engine().SetRowSelected(2, true);  // "c"
  pane->Engine().SetRowSelected(3, true);  // "d"
  gLog.clear();
  pane->SortByColumn(0);
  EXPECT_EQ("j i h g f e d c b a", Column(o, 0));
  EXPECT_EQ(3, pane->Engine().SelectedCount());
  for (int32_t r : {6, 7, 9}) EXPECT_TRUE(pane->Engine().IsRowSelected(r)) << r;
  EXPECT_EQ((Log{"SortColumn 0", "Change"}), gLog);
  pane->Engine().selectionType = 0;

  // CompareRows compares the numbers of column 1, descending.
  gSortVetoed = false;
  const char* numbers[] = {"5", "40", "300", "2", "1", "6", "7", "8", "9", "10"};
  for (int32_t r = 0; r < 10; r++) {
    string n(numbers[r]);
    listSetCell(o, r, 1, n.Storage());
  }
  views::Install(o, "CompareRows", reinterpret_cast<void*>(&InteractOnCompareRows));
  pane->SetColumnSortDirection(1, kSortDescending, true);
  pane->SortByColumn(1);
  EXPECT_EQ("300 40 10 9 8 7 6 5 2 1", Column(o, 1));
}

// A handler of the sort removes the selected row "b" and adds "new": the
// selection follows the rows it held, and the removed one's leaves nothing
// selected behind, in either selection mode.
TEST_F(ListboxInteractionTest, ARowASortHandlerRemovesLeavesNoSelectionBehind) {
  struct Case {
    const char* handler;
    int32_t selectionType;
    const char* rows;  // after the sort
    int32_t listIndex;
  };
  const Case cases[] = {
      {"SortColumn", 0, "a c d new", -1},
      {"SortColumn", 1, "a c d new", 0},
      // A change made while rows are compared stops the sort.
      {"CompareRows", 0, "a d c new", -1},
      {"CompareRows", 1, "a d c new", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.handler) + " " + std::to_string(c.selectionType));
    RuntimeObject* o = NewList();
    RuntimeListbox* pane = PaneOf(o);
    AddRows(o, {"b", "a", "d", "c"});
    if (std::string(c.handler) == "CompareRows")
      views::Install(o, "CompareRows", reinterpret_cast<void*>(&InteractOnCompareRowsReplacing));
    pane->Engine().selectionType = c.selectionType;
    pane->Engine().SelectOnlyRow(0, false);                           // "b"
    if (c.selectionType != 0) pane->Engine().SetRowSelected(1, true);  // "a"
    gReplaceBIn = c.handler;
    pane->SortByColumn(0);
    EXPECT_EQ("", gReplaceBIn);
    EXPECT_EQ(c.rows, Column(o, 0));
    EXPECT_EQ(c.listIndex, pane->Engine().FirstSelectedRow());
    EXPECT_EQ(c.listIndex < 0 ? 0 : 1, pane->Engine().SelectedCount());
  }
}

TEST_F(ListboxInteractionTest, AMouseDownHandlerTakingThePressGetsTheDragAndRelease) {
  RuntimeObject* o = NewList(false, kTypeEditable, kTypeCheckbox);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"a", "b"});
  gMouseDownTakes = true;
  VQ::Rect r;
  ASSERT_TRUE(pane->CellRect(1, 1, &r));
  const int32_t left = pane->Bounds().left, top = pane->Bounds().top;
  pane->MouseDown(r.left + 6, r.top + 10, 0);
  pane->MouseDrag(r.left + 30, r.top + 12);
  pane->MouseUp(r.left + 31, r.top + 13);
  // Pane-relative points; no CellClick, no toggle, no selection.
  EXPECT_EQ((Log{"MouseDown " + At(r.left + 6 - left, r.top + 10 - top),
                 "MouseDrag " + At(r.left + 30 - left, r.top + 12 - top),
                 "MouseUp " + At(r.left + 31 - left, r.top + 13 - top)}),
            gLog);
  EXPECT_EQ(0, pane->Rows().FindCell(1, 1, true)->mChecked);
  EXPECT_EQ(-1, pane->Engine().FirstSelectedRow());
}

TEST_F(ListboxInteractionTest, CheckBoxesToggleInsideTheirHotAreaUnlessCellClickTakesThePress) {
  RuntimeObject* o = NewList(false, kTypeDefault, kTypeCheckbox);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"a", "b"});
  // The box begins 4 pixels into the cell; the hot area is 16 pixels wide.
  struct Case {
    int32_t x;
    bool cellClickTakes;
    uint8_t checked;
    Log log;
  };
  const Case cases[] = {
      {5, false, 1, {"CellClick 1,1", "CellAction 1,1 ", "Change"}},
      {19, false, 0, {"CellClick 1,1", "CellAction 1,1 ", "Change"}},
      {21, false, 0, {"CellClick 1,1"}},
      {3, false, 0, {"CellClick 1,1"}},
      {6, true, 0, {"CellClick 1,1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    pane->Engine().SelectOnlyRow(0, false);
    gLog.clear();
    gCellClickTakes = c.cellClickTakes;
    Click(o, 1, 1, c.x, 10);
    EXPECT_EQ(c.checked, pane->Rows().FindCell(1, 1, true)->mChecked);
    // A toggle takes the press: the engine does not select.
    EXPECT_EQ(Without(c.log, "Change"), Without(Without(gLog, "Change"), "MouseDown"));
    EXPECT_EQ(c.cellClickTakes || c.log.size() > 1 ? 0 : 1, pane->Engine().FirstSelectedRow());
  }
}

TEST_F(ListboxInteractionTest, TheTriangleExpandsAndCollapsesAndAHandlerMayRemoveTheFolder) {
  RuntimeObject* o = NewList(true);
  RuntimeListbox* pane = PaneOf(o);
  string folder("folder"), last("last");
  RuntimeListAddParent(o, folder.Storage());
  RuntimeListAddRow(o, last.Storage());
  // The triangle of depth 0 lies 4 to 16 pixels in; a press beside it selects.
  Click(o, 0, 0, 30, 10);
  EXPECT_EQ(2, pane->Engine().RowCount());
  EXPECT_EQ(0, pane->Engine().FirstSelectedRow());
  Click(o, 0, 0, 8, 10);
  EXPECT_EQ("folder child folder child last", Column(o, 0));
  EXPECT_EQ(1, pane->Rows().RowDepth(1));
  // The child folder's triangle is 12 pixels further in.
  Click(o, 2, 0, 20, 10);
  EXPECT_EQ("folder child folder child child folder child last", Column(o, 0));
  EXPECT_EQ(2, pane->Rows().RowDepth(3));
  Click(o, 0, 0, 8, 10);
  EXPECT_EQ("folder last", Column(o, 0));
  // A CollapseRow handler removing its folder: the rows after it stay.
  Click(o, 0, 0, 8, 10);
  gCollapseRemoves = true;
  gLog.clear();
  Click(o, 0, 0, 8, 10);
  EXPECT_EQ((Log{"CollapseRow 0"}), Without(Without(Without(gLog, "Change"), "CellClick"), "MouseDown"));
  EXPECT_EQ("child folder child last", Column(o, 0));
}

TEST_F(ListboxInteractionTest, KeysMoveTheSelectionAndOpenAndCloseFolders) {
  RuntimeObject* o = NewList(true);
  RuntimeListbox* pane = PaneOf(o);
  string folder("folder");
  RuntimeListAddParent(o, folder.Storage());
  AddRows(o, {"b", "c", "d", "e", "f", "g", "h"});
  pane->Engine().SelectOnlyRow(0, false);
  EXPECT_TRUE(pane->KeyDownInParent(kListKeyRight, kListKeyRight, 0));
  EXPECT_EQ("folder child folder child b c d e f g h", Column(o, 0));
  EXPECT_TRUE(pane->KeyDownInParent(kListKeyLeft, kListKeyLeft, 0));
  EXPECT_EQ(8, pane->Engine().RowCount());
  struct Step {
    int32_t key;
    int32_t row;
  };
  const Step steps[] = {{kListKeyDown, 1}, {kListKeyDown, 2}, {kListKeyUp, 1}, {kListKeyEnd, 7},
                        {kListKeyHome, 0}, {kListKeyPageDown, -2}, {kListKeyPageUp, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    pane->KeyDown(step.key, step.key, 0);
    if (step.row == -2) EXPECT_GT(pane->Engine().FirstSelectedRow(), 1);
    else EXPECT_EQ(step.row, pane->Engine().FirstSelectedRow());
  }
}

TEST_F(ListboxInteractionTest, CopyPutsTheSelectedRowsOnTheClipboard) {
  RuntimeObject* o = NewList();
  AsListbox(o)->selectionType = 1;
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().selectionType = 1;
  AddRows(o, {"a", "b", "c", "d"});
  for (int32_t r = 0; r < 4; r++) {
    string n(("n" + std::to_string(r)).c_str());
    listSetCell(o, r, 1, n.Storage());
  }
  for (int32_t r : {0, 2, 3}) pane->Engine().SetRowSelected(r, true);
  RuntimeObject* item = ObjectDefinition::NewInstance(GetMenuItemDefinition());
  MenuOf(item)->SetName(string("EditCopy"));
  EXPECT_TRUE(pane->MenuItemAction(item));
  RuntimeUnlockObject(item);
  // Another X client reads it while this one answers.
  const char* argv[] = {"xclip", "-o", "-selection", "clipboard", nullptr};
  GPid child = 0;
  gint out = -1;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                                       &child, nullptr, &out, nullptr, nullptr));
  bool done = false;
  g_child_watch_add(child, [](GPid, gint, gpointer flag) { *static_cast<bool*>(flag) = true; }, &done);
  ASSERT_TRUE(panes::PumpUntil([&] { return done; }));
  std::string pasted;
  char buffer[256];
  for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) pasted.append(buffer, size_t(n));
  close(out);
  g_spawn_close_pid(child);
  EXPECT_EQ("a\tn0\nc\tn2\nd\tn3", pasted);
}

TEST_F(ListboxInteractionTest, ASlowSecondClickEditsAndReturnCommitsBeforeTheCellLosesFocus) {
  RuntimeObject* o = NewList(false, kTypeEditable);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"a", "b", "c"});
  // First click selects; a quick second click is a double click, no edit.
  Click(o, 1, 0, 30, 10);
  Click(o, 1, 0, 30, 10);
  EXPECT_FALSE(pane->IsEditing());
  EXPECT_EQ(1, pane->Engine().FirstSelectedRow());
  WaitPastDoubleClick();
  gLog.clear();
  Click(o, 1, 0, 30, 10);
  ASSERT_TRUE(pane->IsEditing());
  EXPECT_EQ(1, pane->EditRow());
  EditControl* editor = pane->CellEditor();
  EXPECT_EQ(0, editor->GetSelStart());
  EXPECT_EQ(1, editor->GetSelEnd());
  // Typing replaces the selected text; Cell reads the editor meanwhile.
  editor->SetSelText(string("Nw"));
  EXPECT_EQ("Nw", CellOf(o, 1, 0));
  EXPECT_EQ("b", std::string(pane->Rows().FindCell(1, 0, false)->mText.CString()));
  gLog.clear();
  editor->KeyDown(13, 0, 0);
  EXPECT_FALSE(pane->IsEditing());
  EXPECT_EQ((Log{"CellAction 1,0 Nw", "CellLostFocus 1,0 Nw"}), Without(Without(gLog, "Change"), "CellGotFocus"));
  EXPECT_EQ("a Nw c", Column(o, 0));
  EXPECT_EQ(1, pane->Engine().FirstSelectedRow());
}

TEST_F(ListboxInteractionTest, EscapeCancelsAndACellKeyDownHandlerMayKeepReturn) {
  RuntimeObject* o = NewList(false, kTypeEditable);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"a", "b"});
  pane->BeginCellEdit(0, 0);
  ASSERT_TRUE(pane->IsEditing());
  EditControl* editor = pane->CellEditor();
  editor->SetText(string("typed"));
  gKeepReturn = true;
  editor->KeyDown(13, 0, 0);
  EXPECT_TRUE(pane->IsEditing());
  gLog.clear();
  editor->KeyDown(27, 0, 0);
  EXPECT_FALSE(pane->IsEditing());
  EXPECT_EQ((Log{"CellLostFocus 0,0 a"}), Without(gLog, "Change"));
  EXPECT_EQ("a b", Column(o, 0));
}

TEST_F(ListboxInteractionTest, RemovingTheEditedRowCancelsAndAddingARowCommits) {
  RuntimeObject* o = NewList(false, kTypeEditable);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"a", "b", "c"});
  pane->BeginCellEdit(1, 0);
  pane->CellEditor()->SetText(string("lost"));
  gLog.clear();
  RuntimeRemoveRow(o, 1);
  EXPECT_FALSE(pane->IsEditing());
  EXPECT_EQ((Log{"CellLostFocus 1,0 b"}), Without(gLog, "Change"));
  EXPECT_EQ("a c", Column(o, 0));

  pane->BeginCellEdit(0, 0);
  pane->CellEditor()->SetText(string("kept"));
  gLog.clear();
  AddRows(o, {"d"});
  EXPECT_FALSE(pane->IsEditing());
  EXPECT_EQ((Log{"CellAction 0,0 kept", "CellLostFocus 0,0 kept"}), Without(gLog, "Change"));
  EXPECT_EQ("kept c d", Column(o, 0));
}

// Return ends the edit of "bb" (the second of a b c d, selected) and the
// CellAction handler moves, removes or selects rows or begins the next edit:
// CellLostFocus hears of the edited row where it is now, which is selected
// there again (with the Change Return gives) unless the handler chose another
// selection or removed it (an equal row put in its place is another row), and
// an edit the handler began goes on, in whichever column.
TEST_F(ListboxInteractionTest, TheEndOfAnEditFollowsTheEditedRowThroughItsHandlers) {
  const struct {
    const char* what;
    std::function<void(RuntimeObject*, int32_t)> action;
    Log events;          // after CellAction 1,0 bb, without SortColumn (the sort's Change stays), CellGotFocus
    int32_t selected;    // the first selected row afterwards
    int32_t editing;     // the row of the edit afterwards, -1 for none
    const char* column;  // column 0 afterwards
  } cases[] = {
      {"sorts descending",
       [](RuntimeObject* o, int32_t) {
         PaneOf(o)->SetColumnSortDirection(0, kSortDescending, true);
         PaneOf(o)->SortByColumn(0);
       },
       {"Change", "CellLostFocus 2,0 bb", "Change"}, 2, -1, "d c bb a"},
      {"inserts a row at the top",
       [](RuntimeObject* o, int32_t) { RuntimeListInsertRow(o, 0, string("new").Storage(), 0); },
       {"CellLostFocus 2,0 bb", "Change"}, 2, -1, "new a bb c d"},
      {"removes the row above", [](RuntimeObject* o, int32_t) { RuntimeRemoveRow(o, 0); },
       {"CellLostFocus 0,0 bb", "Change"}, 0, -1, "bb c d"},
      {"removes the edited row", [](RuntimeObject* o, int32_t row) { RuntimeRemoveRow(o, row); }, {"Change"}, -1, -1,
       "a c d"},
      {"selects another row", [](RuntimeObject* o, int32_t) { listSelectionSetter(o, 0, 3); },
       {"Change", "CellLostFocus 1,0 bb"}, 3, -1, "a bb c d"},
      {"begins the next edit", [](RuntimeObject* o, int32_t row) { listEditCell(o, row + 1, 0); },
       {"Change", "CellLostFocus 1,0 bb"}, 2, 2, "a bb c d"},
      {"begins an edit in the other column", [](RuntimeObject* o, int32_t row) { listEditCell(o, row, 1); },
       {"Change", "CellLostFocus 1,0 bb"}, 1, 1, "a bb c d"},
      {"empties the list", [](RuntimeObject* o, int32_t) { RuntimeListEmpty(o); }, {"Change"}, -1, -1, ""},
      {"removes the edited row and inserts an equal one",
       [](RuntimeObject* o, int32_t row) {
         RuntimeRemoveRow(o, row);
         RuntimeListInsertRow(o, row, string("bb").Storage(), 0);
       },
       {"Change"}, -1, -1, "a bb c d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* o = NewList(false, kTypeEditable, kTypeEditable);
    RuntimeListbox* pane = PaneOf(o);
    AddRows(o, {"a", "b", "c", "d"});
    pane->BeginCellEdit(1, 0);
    ASSERT_TRUE(pane->IsEditing());
    EditControl* editor = pane->CellEditor();
    editor->SetText(string("bb"));
    gOnCellAction = c.action;
    gLog.clear();
    editor->KeyDown(13, 0, 0);
    gOnCellAction = nullptr;
    // The editor hears of the focus only in an active window, which a loaded
    // desktop may not have made this one yet: the edit going on is asserted below.
    Log events = Without(Without(Without(gLog, "SortColumn"), "CellAction"), "CellGotFocus");
    EXPECT_EQ(c.events, events);
    EXPECT_EQ(c.selected, pane->Engine().FirstSelectedRow());
    EXPECT_EQ(c.selected < 0 ? 0 : 1, pane->Engine().SelectedCount());
    EXPECT_EQ(c.editing, pane->IsEditing() ? pane->EditRow() : -1);
    EXPECT_EQ(c.editing >= 0, editor->IsVisible());
    EXPECT_EQ(c.column, Column(o, 0));
    if (pane->IsEditing()) pane->CancelCellEdit();
  }
}

// Return or Escape ends an edit whose CellAction or CellLostFocus handler
// closes the window: nothing after the handler reaches the closed list (the
// native build runs this under ASan).
TEST_F(ListboxInteractionTest, AnEditWhoseEndClosesTheWindowStops) {
  auto closes = [](RuntimeObject* o, int32_t) { TryCloseWindow(AsControl(o)->window, false); };
  for (bool inAction : {true, false})
    for (int key : {13, 27}) {
      if (inAction && key == 27) continue;  // a cancel fires no CellAction
      SCOPED_TRACE(std::string(inAction ? "CellAction" : "CellLostFocus") + (key == 13 ? ", Return" : ", Escape"));
      RuntimeObject* o = NewList(false, kTypeEditable);
      AddRows(o, {"a", "b", "c"});
      RuntimeListbox* pane = PaneOf(o);
      pane->BeginCellEdit(1, 0);
      ASSERT_TRUE(pane->IsEditing());
      (inAction ? gOnCellAction : gOnCellLostFocus) = closes;
      gLog.clear();
      pane->CellEditor()->KeyDown(key, 0, 0);
      gOnCellAction = gOnCellLostFocus = nullptr;
      EXPECT_EQ(nullptr, AsControl(o)->pane);
      EXPECT_EQ(0, std::count(gLog.begin(), gLog.end(), "Change")) << "the closed list selects nothing";
      panes::Pump();
    }
}

// Return ends the edit of "b" (of a b c d) and the CellAction handler begins
// the edit of the next row, "c", then may move the rows; the program may move
// them after the handler too. The running edit is held by its row: "cc" typed
// and Return land on the row that was "c" wherever it went, a change from
// outside the handler ends the edit as it ends any edit (rows added or others
// removed commit, the edited row removed or every row cancels), and an edit
// whose row went ends quietly, ListIndex answering no row that is not there.
TEST_F(ListboxInteractionTest, AnEditAHandlerBeganFollowsItsRowThroughEveryChangeOfTheRows) {
  using Change = std::function<void(RuntimeObject*)>;
  const Change removeFirst = [](RuntimeObject* o) { RuntimeRemoveRow(o, 0); };
  const Change insertFirst = [](RuntimeObject* o) { RuntimeListInsertRow(o, 0, string("new").Storage(), 0); };
  const Change sortDescending = [](RuntimeObject* o) {
    PaneOf(o)->SetColumnSortDirection(0, kSortDescending, true);
    PaneOf(o)->SortByColumn(0);
  };
  const Change clickHeader = [](RuntimeObject* o) {
    PaneOf(o)->SetColumnSortDirection(0, kSortDescending, true);
    PaneOf(o)->HeaderPressed(0);
  };
  const Change empty = [](RuntimeObject* o) { RuntimeListEmpty(o); };
  const Change removeC = [](RuntimeObject* o) { RuntimeRemoveRow(o, 2); };
  const struct {
    const char* what;
    Change change;
    const char* column;  // column 0 at the end
  } cases[] = {
      {"removes the first row", removeFirst, "bb cc d"},
      {"inserts a first row", insertFirst, "new a bb cc d"},
      {"sorts", sortDescending, "d cc bb a"},
      {"clicks the header", clickHeader, "d cc bb a"},
      {"removes the edited row", removeC, "a bb d"},
      {"empties the list", empty, ""},
      {"changes nothing", nullptr, "a bb cc d"},
  };
  for (const auto& c : cases)
    for (bool inHandler : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (inHandler ? " in the handler" : " after the handler"));
      RuntimeObject* o = NewList(false, kTypeEditable);
      RuntimeListbox* pane = PaneOf(o);
      AddRows(o, {"a", "b", "c", "d"});
      pane->BeginCellEdit(1, 0);
      EditControl* editor = pane->CellEditor();
      editor->SetText(string("bb"));
      // The edited row as the list's rows hold it, and ListIndex, agree.
      auto expectEditOnC = [&] {
        if (!pane->IsEditing()) return;
        ASSERT_LT(pane->EditRow(), pane->Rows().Count());
        EXPECT_EQ("c", std::string(pane->Rows().FindCell(pane->EditRow(), 0, true)->mText.CString()));
        EXPECT_EQ(pane->EditRow(), listSelectionGetter(o, 0));
      };
      bool once = true;
      gOnCellAction = [&](RuntimeObject* list, int32_t row) {
        if (!std::exchange(once, false)) return;
        listEditCell(list, row + 1, 0);
        if (c.change && inHandler) c.change(list);
        expectEditOnC();
      };
      editor->KeyDown(13, 0, 0);
      expectEditOnC();
      if (pane->IsEditing()) editor->SetText(string("cc"));
      if (c.change && !inHandler) c.change(o);
      expectEditOnC();
      EXPECT_EQ(pane->IsEditing(), editor->IsVisible());
      if (!pane->IsEditing()) EXPECT_GE(pane->Rows().Count() - 1, listSelectionGetter(o, 0));
      // Return in an editor whose edit ended does nothing.
      editor->KeyDown(13, 0, 0);
      gOnCellAction = nullptr;
      EXPECT_FALSE(pane->IsEditing());
      EXPECT_EQ(c.column, Column(o, 0));
    }
}

// A random model of the same: a CellAction handler begins an edit on a random
// row and inserts, removes, sorts or empties the rows; text is typed and the
// program may change the rows once more before Return. Every row keeps its own
// text but the two edited ones, each holding what was typed into it unless its
// row went first; the editor is on the row it began on for as long as it runs.
TEST_F(ListboxInteractionTest, EditsBegunByHandlersKeepTheirRowsInARandomModel) {
  RuntimeObject* o = NewList(false, kTypeEditable);
  RuntimeListbox* pane = PaneOf(o);
  EditControl* editor = pane->CellEditor();
  auto stored = [&](int32_t row) { return std::string(pane->Rows().FindCell(row, 0, true)->mText.CString()); };
  int failures = 0;
  for (uint32_t seed = 1; seed <= 150; seed++) {
    std::mt19937 random(seed);
    auto below = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
    RuntimeListEmpty(o);
    std::multiset<std::string> model;  // the texts the rows should hold
    bool ok = true;
    auto take = [&](const std::string& text) {
      const auto at = model.find(text);
      if (at == model.end()) ok = false;
      else model.erase(at);
    };
    const int32_t count = 2 + below(5);
    for (int32_t i = 0; i < count; i++) {
      const std::string text = "r" + std::to_string(i);
      AddRows(o, {text.c_str()});
      model.insert(text);
    }
    int fresh = 0;
    std::string beganOn;  // the stored text of the row the handler's edit runs on; empty once it went
    auto change = [&](RuntimeObject* list) {
      const int32_t rows = pane->Rows().Count();
      switch (below(5)) {
        case 0: {
          const std::string text = "n" + std::to_string(fresh++);
          RuntimeListInsertRow(list, below(rows + 1), string(text.c_str()).Storage(), 0);
          model.insert(text);
          break;
        }
        case 1:
        case 2:
          if (rows > 0) {
            const int32_t row = below(rows);
            const std::string text = stored(row);
            if (text == beganOn) beganOn.clear();
            RuntimeRemoveRow(list, row);
            take(text);
          }
          break;
        case 3:
          pane->SetColumnSortDirection(0, below(2) ? kSortDescending : kSortAscending, true);
          pane->SortByColumn(0);
          break;
        default:
          if (below(4) == 0) {
            RuntimeListEmpty(list);
            model.clear();
            beganOn.clear();
          }
      }
    };
    auto editOnItsRow = [&] {
      if (!pane->IsEditing()) return beganOn.empty();
      return pane->EditRow() < pane->Rows().Count() && stored(pane->EditRow()) == beganOn &&
             listSelectionGetter(o, 0) == pane->EditRow();
    };
    const int32_t first = below(count);
    pane->BeginCellEdit(first, 0);
    editor->SetText(string("t0"));
    take("r" + std::to_string(first));
    model.insert("t0");
    bool once = true;
    gOnCellAction = [&](RuntimeObject* list, int32_t) {
      if (!std::exchange(once, false)) return;
      const int32_t row = below(pane->Rows().Count());
      beganOn = stored(row);
      listEditCell(list, row, 0);
      for (int32_t k = below(4); k > 0; k--) {
        change(list);
        ok = ok && editOnItsRow();
      }
    };
    editor->KeyDown(13, 0, 0);
    ok = ok && editOnItsRow();
    if (pane->IsEditing()) {
      editor->SetText(string("t1"));
      // Rows added or others removed commit it; its row removed cancels it.
      if (below(2)) change(o);
      ok = ok && (!pane->IsEditing() || editOnItsRow());
      editor->KeyDown(13, 0, 0);
      if (!beganOn.empty()) {
        take(beganOn);
        model.insert("t1");
      }
    }
    gOnCellAction = nullptr;
    std::multiset<std::string> rows;
    for (int32_t r = 0; r < pane->Rows().Count(); r++) rows.insert(stored(r));
    ok = ok && !pane->IsEditing() && rows == model;
    EXPECT_TRUE(ok) << "seed " << seed;
    failures += !ok;
  }
  EXPECT_EQ(0, failures);
}

TEST_F(ListboxInteractionTest, TheEditorLiesOnTheTextAndFollowsTheCellsAlignment) {
  RuntimeObject* o = NewList(false, kTypeEditable, kTypeEditable);
  RuntimeListbox* pane = PaneOf(o);
  AddRows(o, {"a"});
  pane->SetColumnAlignment(1, kAlignRight, 0);
  pane->BeginCellEdit(0, 1);
  VQ::Rect cell;
  ASSERT_TRUE(pane->CellRect(0, 1, &cell));
  const VQ::Rect editor = pane->CellEditor()->Bounds();
  EXPECT_EQ(cell.left + 4, editor.left);
  EXPECT_EQ(cell.right - 5, editor.right);
  GtkWidget* entry = pane->CellEditor()->GetWidget();
  ASSERT_TRUE(GTK_IS_ENTRY(entry));
  EXPECT_FLOAT_EQ(1.0f, gtk_entry_get_alignment(GTK_ENTRY(entry)));
  pane->BeginCellEdit(0, 0);
  EXPECT_FLOAT_EQ(0.0f, gtk_entry_get_alignment(GTK_ENTRY(pane->CellEditor()->GetWidget())));

  // A column out of view scrolls in just far enough, its right edge at the view's.
  pane->SetWidthExpression(0, string("250"));
  pane->SetWidthExpression(1, string("200"));
  const VQ::Rect list = pane->GetListRect();
  pane->BeginCellEdit(0, 1);
  EXPECT_EQ(450 - (list.right - list.left), pane->Columns().HorizontalOffset());
  ASSERT_TRUE(pane->CellRect(0, 1, &cell));
  EXPECT_EQ(list.right, cell.right);
  pane->BeginCellEdit(0, 0);
  EXPECT_EQ(0, pane->Columns().HorizontalOffset());
}

// The pixel of the window at a point of the window's content, as 0xRRGGBB.
uint32_t PixelAt(RuntimeListbox* pane, int32_t h, int32_t v) {
  GtkWidget* widget = pane->GetWidget();
  GdkImage* image = gdk_drawable_get_image(widget->window, widget->allocation.x + h - pane->Bounds().left,
                                           widget->allocation.y + v - pane->Bounds().top, 1, 1);
  if (!image) return 0xFFFFFFFF;
  const guint32 pixel = gdk_image_get_pixel(image, 0, 0);
  g_object_unref(image);
  return pixel & 0xFFFFFF;
}

void DrawIndicator(RuntimeListbox* pane) {
  Graphics* g = pane->NewGraphics();
  ASSERT_NE(g, nullptr);
  pane->DrawDropIndicator(g);
  DeleteGraphics(g);
  gdk_flush();
}

TEST_F(ListboxInteractionTest, ThreeSeparateRowsDroppedBelowTheLastEndThereSelected) {
  RuntimeObject* o = NewList(false, kTypeDefault, kTypeDefault, 160);
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().selectionType = 1;
  pane->Engine().enableDragReorder = true;
  AddRows(o, {"a", "b", "c", "d", "e"});
  // A press released before the pointer moved is an ordinary click: it selects.
  gLog.clear();
  Click(o, 3, 0, 30, 10);
  EXPECT_EQ((Log{"Change"}), Without(Without(gLog, "MouseDown"), "CellClick"));
  EXPECT_EQ(3, pane->Engine().FirstSelectedRow());
  EXPECT_FALSE(pane->IsReorderDragging());
  pane->Engine().SetRowSelected(3, false);
  for (int32_t r : {0, 2, 4}) pane->Engine().SetRowSelected(r, true);
  pane->BeginReorderDrag();
  VQ::Rect last;
  ASSERT_TRUE(pane->CellRect(4, 0, &last));
  // Below the last row (the drag reports points relative to the pane).
  pane->HandleDragOver(last.left + 30 - pane->Left(), last.bottom + 10 - pane->Top(), nullptr);
  EXPECT_EQ(5, pane->DropRow());
  EXPECT_TRUE(pane->AllowDrop());
  gLog.clear();
  pane->HandleDrop(last.left + 30, last.bottom + 10);
  EXPECT_EQ((Log{"DragReorderRows 2,-1"}), Without(gLog, "Change"));
  EXPECT_EQ("b d a c e", Column(o, 0));
  EXPECT_EQ(3, pane->Engine().SelectedCount());
  for (int32_t r : {2, 3, 4}) EXPECT_TRUE(pane->Engine().IsRowSelected(r)) << r;
  pane->EndReorderDrag();
}

TEST_F(ListboxInteractionTest, AFolderDroppedIntoItsOwnSubtreeIsRefusedAndShownGrey) {
  RuntimeObject* o = NewList(true, kTypeDefault, kTypeDefault, 160);
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().enableDragReorder = true;
  string folder("folder"), last("last");
  RuntimeListAddParent(o, folder.Storage());
  RuntimeListAddRow(o, last.Storage());
  Click(o, 0, 0, 8, 10);  // expands: folder, child, folder child, last
  ASSERT_EQ("folder child folder child last", Column(o, 0));
  pane->Engine().SelectOnlyRow(0, false);
  pane->BeginReorderDrag();
  VQ::Rect child;
  ASSERT_TRUE(pane->CellRect(2, 0, &child));
  // Below "folder child" (a folder at depth 1), as deep as it allows: under it.
  pane->HandleDragOver(child.left + 60 - pane->Left(), child.bottom - 3 - pane->Top(), nullptr);
  EXPECT_EQ(3, pane->DropRow());
  EXPECT_EQ(2, pane->DropDepth());
  EXPECT_FALSE(pane->AllowDrop());
  panes::Pump();
  DrawIndicator(pane);
  // The line from the indent of depth 2 (44 pixels in) to the right edge.
  EXPECT_EQ(0x888888u, PixelAt(pane, child.left + 60, child.bottom));
  gLog.clear();
  pane->HandleDrop(child.left + 60, child.bottom - 3);
  EXPECT_EQ(Log{}, Without(gLog, "Change"));
  // At depth 0 the drop is allowed and drawn black; the hierarchical list
  // leaves the move to the handler.
  pane->HandleDragOver(child.left + 5 - pane->Left(), child.bottom - 3 - pane->Top(), nullptr);
  EXPECT_EQ(0, pane->DropDepth());
  EXPECT_TRUE(pane->AllowDrop());
  DrawIndicator(pane);
  EXPECT_EQ(0x000000u, PixelAt(pane, child.left + 60, child.bottom));
  pane->HandleDrop(child.left + 5, child.bottom - 3);
  EXPECT_EQ((Log{"DragReorderRows 2,-1"}), Without(gLog, "Change"));
  EXPECT_EQ("folder child folder child last", Column(o, 0));
  pane->EndReorderDrag();
}

TEST_F(ListboxInteractionTest, AnOldListboxHearsOfTheDropWithThePositionAlone) {
  mClass = GetOldListboxDefinition();
  RuntimeObject* o = NewList(false, kTypeDefault, kTypeDefault, 160);
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().enableDragReorder = true;
  AddRows(o, {"a", "b", "c"});
  pane->Engine().SelectOnlyRow(0, false);
  pane->BeginReorderDrag();
  VQ::Rect last;
  ASSERT_TRUE(pane->CellRect(2, 0, &last));
  pane->HandleDragOver(last.left + 30 - pane->Left(), last.bottom + 10 - pane->Top(), nullptr);
  gLog.clear();
  pane->HandleDrop(last.left + 30, last.bottom + 10);
  EXPECT_EQ((Log{"old DragReorderRows 2"}), Without(gLog, "Change"));
  EXPECT_EQ("a b c", Column(o, 0));
  pane->EndReorderDrag();
}

// The screen point of a point of the window's content.
std::string ScreenPoint(RuntimeListbox* pane, int32_t h, int32_t v) {
  GtkWidget* widget = pane->GetWidget();
  gint x = 0, y = 0;
  gdk_window_get_origin(widget->window, &x, &y);
  x += widget->allocation.x + h - pane->Bounds().left;
  y += widget->allocation.y + v - pane->Bounds().top;
  return std::to_string(x) + " " + std::to_string(y);
}

// Runs the xdotool steps in the background while this process turns its loop:
// the press reaches the pane as a real event and holds the loop in the drag.
void DragWithXdotool(RuntimeListbox* pane, const std::string& steps) {
  char done[] = "/tmp/listbox_interaction_test_XXXXXX";
  const int fd = mkstemp(done);
  ASSERT_GE(fd, 0);
  close(fd);
  unlink(done);
  ASSERT_EQ(0, system(("(" + steps + "; touch " + done + ") >/dev/null 2>&1 &").c_str()));
  EXPECT_TRUE(panes::PumpUntil([&] { return access(done, F_OK) == 0 && !IsMouseButtonDown(pane); }));
  panes::Pump();
  unlink(done);
}

std::string MoveTo(RuntimeListbox* pane, int32_t h, int32_t v) {
  return "xdotool mousemove " + ScreenPoint(pane, h, v) + "; sleep 0.3; ";
}

TEST_F(ListboxInteractionTest, APressOnAnUnselectedRowDragsItAndTellsTheChangeAfterwards) {
  RuntimeObject* o = NewList(false, kTypeDefault, kTypeDefault, 160);
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().enableDragReorder = true;
  AddRows(o, {"a", "b", "c", "d"});
  VQ::Rect from, last;
  ASSERT_TRUE(pane->CellRect(1, 0, &from));
  ASSERT_TRUE(pane->CellRect(3, 0, &last));
  const int32_t h = from.left + 30, v = from.top + 10;
  gLog.clear();
  DragWithXdotool(pane, MoveTo(pane, h, v) + "xdotool mousedown 1; sleep 0.3; " + MoveTo(pane, h, v + 6) +
                            MoveTo(pane, h, last.bottom + 15) + MoveTo(pane, h, last.bottom + 16) + "xdotool mouseup 1");
  // No Change before the drag: the row was selected quietly.
  ASSERT_FALSE(gLog.empty());
  EXPECT_EQ("DragRow 1", Without(Without(gLog, "MouseDown"), "CellClick").front());
  EXPECT_NE(std::find(gLog.begin(), gLog.end(), "DragReorderRows 3,-1"), gLog.end());
  EXPECT_EQ("Change", gLog.back());
  EXPECT_EQ("a c d b", Column(o, 0));
  EXPECT_EQ(3, pane->Engine().FirstSelectedRow());
  EXPECT_FALSE(pane->IsReorderDragging());
}

// Rows dragged with the pointer onto a list well away from the window's
// top-left corner land where the pointer lets go, above or below a row by the
// half of it the pointer is in.
TEST_F(ListboxInteractionTest, ARowDraggedOntoAnotherLandsWhereThePointerIs) {
  struct Case {
    int32_t from, onto;
    bool lowerHalf;
    const char* logged;
    const char* after;
  } cases[] = {
      {1, 3, true, "DragReorderRows 3,-1", "a c d b e f"},
      {4, 1, false, "DragReorderRows 1,-1", "a e b c d f"},
      {0, 2, false, "DragReorderRows 1,-1", "b a c d e f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    RuntimeObject* o = NewList(false, kTypeDefault, kTypeDefault, 160, 60, 110);
    RuntimeListbox* pane = PaneOf(o);
    pane->Engine().enableDragReorder = true;
    AddRows(o, {"a", "b", "c", "d", "e", "f"});
    VQ::Rect from, onto;
    ASSERT_TRUE(pane->CellRect(c.from, 0, &from));
    ASSERT_TRUE(pane->CellRect(c.onto, 0, &onto));
    const int32_t h = from.left + 30, v = from.top + 10;
    const int32_t ontoV = c.lowerHalf ? onto.bottom - 4 : onto.top + 4;
    gLog.clear();
    DragWithXdotool(pane, MoveTo(pane, h, v) + "xdotool mousedown 1; sleep 0.3; " + MoveTo(pane, h, v + 6) +
                              MoveTo(pane, h + 10, ontoV) + MoveTo(pane, h + 10, ontoV + (c.lowerHalf ? 1 : -1)) +
                              "xdotool mouseup 1");
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), c.logged), gLog.end());
    EXPECT_EQ(c.after, Column(o, 0));
    EXPECT_FALSE(pane->IsReorderDragging());
  }
}

TEST_F(ListboxInteractionTest, ADragRowHandlerAnsweringFalseCancelsTheDrag) {
  RuntimeObject* o = NewList(false, kTypeDefault, kTypeDefault, 160);
  RuntimeListbox* pane = PaneOf(o);
  pane->Engine().enableDrag = true;
  AddRows(o, {"a", "b", "c", "d"});
  VQ::Rect from;
  ASSERT_TRUE(pane->CellRect(1, 0, &from));
  const int32_t h = from.left + 30, v = from.top + 10;
  gLog.clear();
  DragWithXdotool(pane, MoveTo(pane, h, v) + "xdotool mousedown 1; sleep 0.3; " + MoveTo(pane, h, v + 30) +
                            "xdotool mouseup 1");
  EXPECT_EQ((Log{"DragRow 1"}), Without(Without(Without(gLog, "MouseDown"), "CellClick"), "Change"));
  EXPECT_EQ("a b c d", Column(o, 0));
  // The engine took the press as a click: the row is selected.
  EXPECT_EQ(1, pane->Engine().FirstSelectedRow());
}

}  // namespace listbox_interaction_test
