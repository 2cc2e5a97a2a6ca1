// The keyboard focus: who may ask for it, windows that remember it while
// inactive, floating windows that take no initial focus, and a click into an
// entry that gives it the focus through GTK.
#include "input_fixture.h"

namespace input {
namespace {

using FocusTest = InputTest;

TEST_F(FocusTest, PanesThatCannotTakeTheFocusAreNotEvenRemembered) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "focus", 100, 100, 300, 200);
  LogPane* disabled = new LogPane(&log, "disabled", w, 10, 10, 60, 30, Widget::kFocusable);
  LogPane* hidden = new LogPane(&log, "hidden", w, 10, 40, 60, 60, Widget::kFocusable);
  LogPane* widgetless = new LogPane(&log, "widgetless", w, 10, 70, 60, 90, Widget::kNone);
  LogPane* fine = new LogPane(&log, "fine", w, 10, 100, 60, 120, Widget::kFocusable);
  disabled->SetEnabled(false, false);
  hidden->SetVisible(false);
  ASSERT_TRUE(ShowAndFocus(w));
  RequestPaneFocus(fine);
  ASSERT_EQ(fine, GetFocusPane());
  for (LogPane* pane : {disabled, hidden, widgetless}) {
    SCOPED_TRACE(pane->Name());
    EXPECT_FALSE(pane->AcceptsFocus());
    RequestPaneFocus(pane);
    EXPECT_EQ(fine, GetFocusPane());
    EXPECT_EQ(fine, w->RememberedFocusPane());
  }
}

TEST_F(FocusTest, AnInactiveWindowGivesTheRememberedPaneTheFocusWhenActivated) {
  Log& log = mLog;
  LogWindow* first = new LogWindow(&log, "first", 50, 50, 250, 150);
  LogPane* a = new LogPane(&log, "a", first, 10, 10, 60, 30, Widget::kFocusable);
  LogWindow* second = new LogWindow(&log, "second", 400, 50, 250, 150);
  new LogPane(&log, "b1", second, 10, 10, 60, 30, Widget::kFocusable);
  LogPane* b2 = new LogPane(&log, "b2", second, 10, 40, 60, 60, Widget::kFocusable);
  ASSERT_TRUE(ShowAndFocus(second));
  ASSERT_TRUE(ShowAndFocus(first));
  ASSERT_TRUE(TurnUntil([&] { return !second->IsActive() && GetFocusPane() == a; }));
  log.clear();
  RequestPaneFocus(b2);
  EXPECT_EQ(a, GetFocusPane());
  EXPECT_EQ(b2, second->RememberedFocusPane());
  Xdo(second, "windowactivate --sync " + Xid(second));
  ASSERT_TRUE(TurnUntil([&] { return GetFocusPane() == b2; }));
  EXPECT_EQ((Log{"a LostFocus", "b2 GotFocus"}), log);
  EXPECT_TRUE(GTK_WIDGET_HAS_FOCUS(b2->GetWidget()));
}

TEST_F(FocusTest, FloatingKindsTakeNoInitialFocus) {
  const struct {
    int32_t kind;
    bool takesFocus;
  } cases[] = {{kWindowFloating, false}, {kWindowFixed, false}, {kWindowDocument, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Log& log = mLog;
    ClearKeyboardFocus();
    LogWindow* w = new LogWindow(&log, "kind", 100, 100, 200, 100, c.kind);
    LogPane* pane = new LogPane(&log, "pane", w, 10, 10, 60, 30, Widget::kFocusable);
    ASSERT_TRUE(Show(w));
    // The show handler gives the first focusable pane the focus only when
    // nobody has it; drop it and activate again to see the window's own choice.
    ClearKeyboardFocus();
    w->Deactivate();
    w->Activate();
    EXPECT_EQ(c.takesFocus, GetFocusPane() == pane);
    w->Close();
    Turns();
  }
}

TEST_F(FocusTest, AClickIntoAnEntryMakesItTheFocusPane) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "entry", 100, 100, 300, 200);
  LogPane* plain = new LogPane(&log, "plain", w, 10, 10, 60, 30, Widget::kFocusable);
  LogPane* entry = new LogPane(&log, "entry", w, 10, 60, 200, 85, Widget::kEntry);
  entry->answer = false;  // the click goes on to GTK
  ASSERT_TRUE(ShowAndFocus(w));
  ASSERT_EQ(plain, GetFocusPane());
  Xdo(w, "mousemove --sync @50,70 click 1");
  ASSERT_TRUE(TurnUntil([&] { return GetFocusPane() == entry; }));
  EXPECT_TRUE(GTK_WIDGET_HAS_FOCUS(entry->GetWidget()));
  EXPECT_EQ(entry, w->ClickedPane());
  // The window remembers it for its next activation.
  EXPECT_EQ(entry, w->RememberedFocusPane());
}

}  // namespace
}  // namespace input
