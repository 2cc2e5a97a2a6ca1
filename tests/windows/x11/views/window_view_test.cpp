// The native windows of window objects, driven through their pane operations
// as the window's GTK handlers call them: handlers found through the event
// hooks and called with the object first, the mouse-inside flags of
// overlapping controls, tracking after a MouseDown, keys as UTF-8, a handler
// that closes its window, drags, resizing with locked controls, placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/loop/MainLoop.h"
#include "windows/views/WindowClass.h"
#include "windows/x11/views/view_fixture.h"

namespace {

// Handlers installed on windows and controls record their calls in gLog, and the tests call the
// native view's operations directly and compare the log with the expected calls and order. The
// handlers are passed as plain function pointers, so their lambdas capture nothing and share state
// through gLog or static variables. SetUp empties the log, and tests with several steps clear it
// between them. Windows and controls belong to the base fixture, which closes and releases them
// after the test.
std::vector<std::string> gLog;

// Reads the object as a control, so it must not be given a window; the window handlers log fixed
// text instead.
std::string NameOf(RuntimeObject* o) { return stringStorage::CString(AsControl(o)->name); }

class WindowViewTest : public views::ViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    gLog.clear();
  }
};

TEST_F(WindowViewTest, MovingIntoAnOverlappingControlEntersItWhileTheOuterStaysInside) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* a = AddControl(w, "A", 10, 10, 200, 150);
  // B spans 50 to 110 across and 50 to 90 down, wholly inside A, which spans 10 to 210 and 10 to
  // 160.
  RuntimeObject* b = AddControl(w, "B", 50, 50, 60, 40);
  auto enter = [](RuntimeObject* c) { gLog.push_back("enter " + NameOf(c)); };
  auto exit = [](RuntimeObject* c) { gLog.push_back("exit " + NameOf(c)); };
  auto move = [](RuntimeObject* c, int32_t x, int32_t y) {
    gLog.push_back("move " + NameOf(c) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  for (RuntimeObject* c : {a, b}) {
    // The plus turns the lambda into a function pointer, which the cast needs. Its type is lost in
    // the cast, so the parameters must match the event's: the object first, then the event's own.
    views::Install(c, "MouseEnter", reinterpret_cast<void*>(+enter));
    views::Install(c, "MouseExit", reinterpret_cast<void*>(+exit));
    views::Install(c, "MouseMove", reinterpret_cast<void*>(+move));
  }
  RuntimeViewWindow* view = Show(w);
  // Handlers get positions relative to their control: 20,20 less A's corner 10,10 is 10,10. B
  // begins at 50 and is not reached.
  view->MouseMove(20, 20);
  EXPECT_EQ(gLog, (std::vector<std::string>{"enter A", "move A 10,10"}));
  gLog.clear();
  // The point is 50,50 in A and 10,10 in B. A gets another move and no exit, as the pointer is
  // still within its bounds.
  view->MouseMove(60, 60);
  EXPECT_EQ(gLog, (std::vector<std::string>{"move A 50,50", "enter B", "move B 10,10"}));
  EXPECT_TRUE(AsControl(a)->mouseInside);
  EXPECT_TRUE(AsControl(b)->mouseInside);
  gLog.clear();
  // Beyond A's right edge at 210 and its bottom at 160, hence outside B too, so both flags must
  // fall.
  view->MouseMove(250, 180);
  EXPECT_EQ(gLog, (std::vector<std::string>{"exit A", "exit B"}));
  EXPECT_FALSE(AsControl(a)->mouseInside);
}

TEST_F(WindowViewTest, AMouseDownAnsweringTrueTracksTheMouseForDragAndUp) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  auto down = [](RuntimeObject*, int32_t x, int32_t y) -> int32_t {
    gLog.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    // The nonzero answer claims the press: MouseDown then returns true and the view becomes the
    // tracking pane.
    return 1;
  };
  auto drag = [](RuntimeObject*, int32_t x, int32_t y) { gLog.push_back("drag " + std::to_string(x)); };
  auto up = [](RuntimeObject*, int32_t x, int32_t y) { gLog.push_back("up " + std::to_string(x)); };
  views::Install(w, "MouseDown", reinterpret_cast<void*>(+down));
  views::Install(w, "MouseDrag", reinterpret_cast<void*>(+drag));
  views::Install(w, "MouseUp", reinterpret_cast<void*>(+up));
  RuntimeViewWindow* view = Show(w);
  EXPECT_TRUE(view->MouseDown(30, 40, 0));
  EXPECT_EQ(GetMouseTrackingPane(), view);
  GetMouseTrackingPane()->MouseDrag(35, 40);
  GetMouseTrackingPane()->MouseUp(36, 40);
  // The tracking pane is kept outside the view, so the test clears it itself before the fixture
  // closes the window.
  ClearMouseTrackingPane();
  EXPECT_EQ(gLog, (std::vector<std::string>{"down 30,40", "drag 35", "up 36"}));
}

TEST_F(WindowViewTest, KeysArriveAsUTF8AndAHandlerClosingTheWindowEndsTheKey) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  auto key = [](RuntimeObject* window, stringStorage* k) -> int32_t {
    gLog.push_back(stringStorage::CString(k));
    // The window closes while its own view is still delivering the key, the case that the last
    // KeyDown below checks.
    if (gLog.back() == "q") TryCloseWindow(window, false);
    return 0;
  };
  views::Install(w, "KeyDown", reinterpret_cast<void*>(+key));
  RuntimeViewWindow* view = Show(w);
  // False because the handler answered 0, which leaves the key unhandled.
  EXPECT_FALSE(view->KeyDown('a', 'a', 0));
  EXPECT_FALSE(view->KeyDownCodePoint(0xE9, 0xE9, 0));
  EXPECT_FALSE(view->KeyDown(0xE9, 0xE9, 0));
  ASSERT_EQ(gLog.size(), 3u);
  EXPECT_EQ(gLog[0], "a");
  // E9 is above 7F and takes two bytes in UTF-8: C0 plus E9 shifted right by 6 is C3, and 80 plus
  // the low six bits, 29, is A9. KeyDown and KeyDownCodePoint must agree on this.
  EXPECT_EQ(gLog[1], "\xC3\xA9");
  EXPECT_EQ(gLog[2], "\xC3\xA9");
  // True although the handler answers 0: the key counts as handled once the window has closed, so
  // nothing goes on with it. The view must not be used after this call.
  EXPECT_TRUE(view->KeyDown('q', 'q', 0));
  EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
}

TEST_F(WindowViewTest, AWindowWithoutDragOverAcceptsWhileAControlWithoutOneRefuses) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* c = AddControl(w, "C", 10, 10, 50, 50);
  RuntimeViewWindow* view = Show(w);
  EXPECT_TRUE(view->HandleDragOver(5, 5, nullptr));
  PaneDelegate* delegate = AsControl(c)->pane->Delegate();
  ASSERT_NE(delegate, nullptr);
  EXPECT_FALSE(delegate->DragOver(5, 5, nullptr));
  // The same answer of 1 works in opposite ways below: it turns the window's result from true to
  // false and the control's from false to true.
  auto refuse = [](RuntimeObject*, int32_t, int32_t, RuntimeObject*, int32_t) -> int32_t { return 1; };
  views::Install(w, "DragOver", reinterpret_cast<void*>(+refuse));
  // Installed after the window was shown, and still found: handlers are looked up when the event
  // comes.
  views::Install(c, "DragOver", reinterpret_cast<void*>(+refuse));
  EXPECT_FALSE(view->HandleDragOver(5, 5, nullptr));
  EXPECT_TRUE(delegate->DragOver(5, 5, nullptr));
}

TEST_F(WindowViewTest, CancelCloseKeepsEverythingOpenOtherwiseControlsCloseBeforeTheWindow) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  RuntimeObject* c = AddControl(w, "C", 10, 10, 50, 50);
  // Static so that the lambda can read it without a capture, which lets the test change the answer
  // between the two requests.
  static int32_t cancel = 1;
  auto cancelClose = [](RuntimeObject*, int32_t quitting) -> int32_t {
    gLog.push_back("CancelClose " + std::to_string(quitting));
    return cancel;
  };
  auto controlClose = [](RuntimeObject* o) { gLog.push_back("Close " + NameOf(o)); };
  auto windowClose = [](RuntimeObject*) { gLog.push_back("Close window"); };
  views::Install(w, "CancelClose", reinterpret_cast<void*>(+cancelClose));
  views::Install(w, "Close", reinterpret_cast<void*>(+windowClose));
  views::Install(c, "Close", reinterpret_cast<void*>(+controlClose));
  RuntimeViewWindow* view = Show(w);
  // True means that the close was cancelled. The 0 in the log says that the program is not
  // quitting.
  EXPECT_TRUE(view->CloseRequested());
  EXPECT_EQ(gLog, (std::vector<std::string>{"CancelClose 0"}));
  EXPECT_NE(AsControl(c)->pane, nullptr);
  gLog.clear();
  cancel = 0;
  // This call closes the window, so the view must not be used after it.
  EXPECT_FALSE(view->CloseRequested());
  EXPECT_EQ(gLog, (std::vector<std::string>{"CancelClose 0", "Close C", "Close window"}));
  EXPECT_EQ(AsWindowObject(w)->imp, nullptr);
  // The control outlives its pane and no longer points at it.
  EXPECT_EQ(AsControl(c)->pane, nullptr);
}

// Opening a window: every control's Open runs before the window's own, so the
// window's Open finds its controls ready.
TEST_F(WindowViewTest, EveryControlOpensBeforeTheWindow) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  std::vector<std::string> expected;
  auto controlOpen = [](RuntimeObject* o) { gLog.push_back("Open " + NameOf(o)); };
  auto windowOpen = [](RuntimeObject*) { gLog.push_back("Open window"); };
  for (const char* name : {"A", "B", "C"}) {
    RuntimeObject* c = AddControl(w, name, 10, 10, 50, 50);
    views::Install(c, "Open", reinterpret_cast<void*>(+controlOpen));
    expected.push_back(std::string("Open ") + name);
  }
  views::Install(w, "Open", reinterpret_cast<void*>(+windowOpen));
  Show(w);
  // The log's four entries come from this call: one for each of the three controls and one for the
  // window.
  FireWindowOpenEvents(w);
  ASSERT_EQ(gLog.size(), 4u);
  EXPECT_EQ(gLog.back(), "Open window");
  // Leaves out the window's entry, checked just above. The expected list is already sorted, since
  // the names were added as A, B, C.
  std::vector<std::string> controls(gLog.begin(), gLog.end() - 1);
  std::sort(controls.begin(), controls.end());  // the controls come in the order of their map
  EXPECT_EQ(controls, expected);
}

TEST_F(WindowViewTest, ResizedUpdatesTheBoundsAndMovesControlsLockedRight) {
  RuntimeObject* w = NewWindow(100, 100, 300, 200);
  // Spans 250 to 290, which leaves 10 to the window's right edge at 300; the lock must keep that
  // gap.
  RuntimeObject* c = AddControl(w, "C", 250, 10, 40, 20);
  AsControl(c)->lockRight = 1;
  static int resized = 0, resizing = 0;
  auto onResized = [](RuntimeObject*) { ++resized; };
  auto onResizing = [](RuntimeObject*) { ++resizing; };
  views::Install(w, "Resized", reinterpret_cast<void*>(+onResized));
  views::Install(w, "Resizing", reinterpret_cast<void*>(+onResizing));
  RuntimeViewWindow* view = Show(w);
  // Waits for the first layout to settle at 300, so that the later change is measured from a known
  // width.
  panes::PumpUntil([&] {
    SyncAllWindows();
    return view->IsGtkShown() && GTK_WIDGET(view->GetGtkWindow())->allocation.width == 300;
  });
  SyncAllWindows();
  // Showing the window may have fired these events already; only those of the resize below are to
  // count.
  resized = resizing = 0;
  // As the user resizes it: GTK's window changes, the view learns it on a turn.
  gtk_window_resize(view->GetGtkWindow(), 400, 200);
  ASSERT_TRUE(panes::PumpUntil([&] {
    SyncAllWindows();
    return resized > 0;
  }));
  // A size learnt from GTK in this way fires Resized alone.
  EXPECT_EQ(resizing, 0);
  const VQ::Rect& b = AsWindowObject(w)->bounds;
  EXPECT_EQ(b.right - b.left, 400);
  // The window grew by 100, so the left edge moves from 250 to 350 and the gap of 10 remains.
  EXPECT_EQ(AsControl(c)->pane->Left(), 350);
}

TEST_F(WindowViewTest, ASheetWithoutPlacementIsPlacedOverItsParent) {
  // The parent of a sheet is the front window of the modal kinds.
  RuntimeObject* parent = NewWindow(200, 150, 400, 300, 1);
  RuntimeViewWindow* view = Show(parent);
  VQ::Rect p;
  // Measured and not taken from the bounds given above, since a window manager's frame can make
  // the two differ.
  view->GetFrameBounds(&p);
  RuntimeObject* sheet = NewWindow(0, 0, 200, 100, 8);
  // The sheet is not shown: its place is already settled when the native window is made.
  CreateWindowImp(sheet);
  const VQ::Rect& s = AsWindowObject(sheet)->placedBounds;
  // Centred across the parent's frame: for a frame from 200 to 600 this gives 200 + (400 - 200) /
  // 2 = 300. The top is a fixed 30 below the frame's top.
  EXPECT_EQ(s.left, p.left + (p.right - p.left - 200) / 2);
  EXPECT_EQ(s.top, p.top + 30);
  EXPECT_EQ(s.right - s.left, 200);
}

}  // namespace
