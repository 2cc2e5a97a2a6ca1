// The listbox's engine, scroll bars and header in a real window under a
// window manager, driven with xdotool as a user would: a test listbox draws
// its rows as their numbers and logs what reaches the application (the
// selection bracket, double clicks, header presses).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls/listbox/NuListbox.h"
#include "graphics/context/Graphics.h"
#include "runtime/numbers/NumberTexts.h"
#include "windows/GtkDefaults.h"
#include "windows/cursors/NativeCursor.h"
#include "windows/x11/input/input_fixture.h"

namespace listbox_pane_test {

using input::Log;
using Rows = std::set<int32_t>;

// Rows drawn as their numbers, selected ones on a dark band.
class NumberedListbox : public NuListbox, public NuListboxProvider, public NuListboxDelegate {
 public:
  NumberedListbox(Log* log, SubPane* parent, int left, int top, int right, int bottom, int32_t selectionType)
      : NuListbox(this, this, parent, 0, VQ::Point{top, left}, VQ::Point{bottom, right}, true, selectionType),
        mLog(log) {
    SetFontName(string("System"));
    SetTextSize(12);
    GtkWidget* fixed = gtk_fixed_new();
    SetWidget(fixed);
    AttachWidgetToWindow(true);
    g_signal_connect(fixed, "expose-event", G_CALLBACK(PaneExposed), this);
  }

  // NuListboxProvider.
  void PrepareRow(void*, int32_t) override {}
  void DrawRow(Graphics* g, int32_t row, const VQ::Rect& r, int32_t) override {
    RGBColor ink;
    if (Engine().IsRowSelected(row)) {
      g->SetForeColor(RGBColor{0x2000, 0x2000, 0x8000});
      g->PaintRect(r);
      ink = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    }
    g->SetForeColor(ink);
    g->DrawString(DecimalText(row), r.left + 4, r.bottom - 3, 0);
  }
  void DrawRowBuffered(Graphics*, int32_t, int32_t, int32_t) override {}
  void MouseDownAt(int32_t x, int32_t y, int32_t modifiers) override { HeaderMouseDown(x, y, modifiers); }
  bool ClickRow(int32_t, int32_t, int32_t, int32_t) override { return false; }

  // NuListboxDelegate.
  void DoubleClick(NuListbox*) override { mLog->push_back("DoubleClick"); }
  void SelectionChanging(NuListbox*) override { mLog->push_back("SelectionChanging"); }
  void SelectionChanged(NuListbox*) override { mLog->push_back("SelectionChanged"); }

  void HeaderPressed(int32_t column) override { mLog->push_back("HeaderPressed " + std::to_string(column)); }
  void RedrawRow(int32_t) override { InvalidateList(); }
  void RedrawRows(int32_t, int32_t) override { InvalidateList(); }
  void RowsChanged(int32_t) override { InvalidateList(); }
  void ColumnAlignmentChanged(int32_t) override {}
  void ColumnWidthChanged(int32_t) override {}

  void Draw(Graphics* g) override {
    VQ::Rect list = GetListRect();
    g->SetForeColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    g->PaintRect(list);
    int32_t top = list.top, height = RowHeight(-1);
    for (int32_t row = Engine().TopRow(); row < RowCount() && top < list.bottom; row++, top += height) {
      VQ::Rect r;
      VQ::SetRect(&r, list.left, int16_t(top), list.right, int16_t(std::min<int32_t>(top + height, list.bottom)));
      DrawRow(g, row, r, 0);
    }
    Engine().ClearFullRedrawPending();
  }

  Rows Selected() {
    Rows rows;
    for (int32_t r = 0; r < RowCount(); r++)
      if (Engine().IsRowSelected(r)) rows.insert(r);
    return rows;
  }
  // The middle of a row on screen, in content coordinates.
  std::string At(int32_t row) {
    VQ::Rect list = GetListRect();
    int32_t y = list.top + (row - Engine().TopRow()) * RowHeight(-1) + RowHeight(-1) / 2;
    return "@" + std::to_string(list.left + 20) + "," + std::to_string(y);
  }

 private:
  Log* mLog;
};

class ListboxPane : public input::InputTest {
 protected:
  // Whether the pixel at the content point is near black (the arrow's ink).
  static bool Dark(input::LogWindow* w, int h, int v) {
    GtkWidget* content = w->GetWidget();
    GdkImage* image = gdk_drawable_get_image(content->window, content->allocation.x + h, content->allocation.y + v, 1, 1);
    if (!image) return false;
    guint32 pixel = gdk_image_get_pixel(image, 0, 0);
    g_object_unref(image);
    return ((pixel >> 16) & 0xFF) < 0x50 && ((pixel >> 8) & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50;
  }
  void SetUp() override {
    input::InputTest::SetUp();
    // Panes draw and measure through GTK graphics.
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
  }
  // Runs the xdotool steps, then turns the loop until the log stops growing.
  void Steps(input::LogWindow* w, std::initializer_list<std::string> steps) {
    for (const std::string& step : steps) Xdo(w, step);
    Turns(5);
  }
};

TEST_F(ListboxPane, ClicksWithModifiersDoubleClicksAndTheWheel) {
  Log& log = mLog;
  auto* w = new input::LogWindow(&log, "rows", 100, 100, 320, 300);
  auto* list = new NumberedListbox(&log, w, 10, 10, 210, 190, 1);
  list->InsertRows(0, 30);
  list->ShowVScrollBar();
  ASSERT_TRUE(ShowAndFocus(w));
  ASSERT_GT(list->VisibleRowCount(), 8);
  ASSERT_LT(list->VisibleRowCount(), 20);

  Steps(w, {"mousemove --sync " + list->At(3), "click 1"});
  Steps(w, {"keydown shift", "mousemove --sync " + list->At(8), "click 1", "keyup shift"});
  EXPECT_EQ((Rows{3, 4, 5, 6, 7, 8}), list->Selected());
  Steps(w, {"keydown shift", "mousemove --sync " + list->At(1), "click 1", "keyup shift"});
  EXPECT_EQ((Rows{1, 2, 3}), list->Selected());
  // Control toggles a row; a control-drag that starts on a selected row
  // deselects the rows it crosses.
  Steps(w, {"keydown ctrl", "mousemove --sync " + list->At(7), "click 1"});
  Steps(w, {"keyup ctrl"});
  EXPECT_EQ((Rows{1, 2, 3, 7}), list->Selected());
  Steps(w, {"keydown ctrl", "mousemove --sync " + list->At(3), "mousedown 1"});
  Steps(w, {"mousemove --sync " + list->At(4)});
  Steps(w, {"mousemove --sync " + list->At(5)});
  Steps(w, {"mouseup 1", "keyup ctrl"});
  EXPECT_EQ((Rows{1, 2, 7}), list->Selected());
  // Every press brackets its changes: one Changing, one Changed.
  int changing = int(std::count(log.begin(), log.end(), "SelectionChanging"));
  EXPECT_EQ(changing, int(std::count(log.begin(), log.end(), "SelectionChanged")));

  // A double click changes the selection with its first press only.
  log.clear();
  Steps(w, {"mousemove --sync " + list->At(6), "click --repeat 2 --delay 60 1"});
  EXPECT_EQ((Log{"SelectionChanging", "SelectionChanged", "DoubleClick"}), log);
  EXPECT_EQ((Rows{6}), list->Selected());

  // The wheel scrolls and stops with the last row at the bottom, and at row 0.
  for (int i = 0; i < 15; i++) Xdo(w, "click 5");
  Turns(5);
  EXPECT_EQ(30 - list->VisibleRowCount(), list->Engine().TopRow());
  EXPECT_EQ(list->Engine().TopRow(), list->VerticalBar()->GetValue());
  for (int i = 0; i < 15; i++) Xdo(w, "click 4");
  Turns(5);
  EXPECT_EQ(0, list->Engine().TopRow());

  // Dragging below the list scrolls it down a row a turn; above it, up.
  Steps(w, {"mousemove --sync " + list->At(2), "mousedown 1"});
  Steps(w, {"mousemove --sync @100,260"});
  EXPECT_TRUE(TurnUntil([&] { return list->Engine().TopRow() >= 3; }));
  Steps(w, {"mousemove --sync @100,2"});
  int32_t low = list->Engine().TopRow();
  EXPECT_TRUE(TurnUntil([&] { return list->Engine().TopRow() < low; }));
  Steps(w, {"mouseup 1"});
  EXPECT_EQ(0, list->Engine().NotificationDepth());
}

TEST_F(ListboxPane, APressBelowTheRowsKeepsARequiredSelectionAndClosesItsBracket) {
  Log& log = mLog;
  auto* w = new input::LogWindow(&log, "few rows", 100, 100, 320, 240);
  auto* list = new NumberedListbox(&log, w, 10, 10, 210, 200, 0);
  list->InsertRows(0, 3);
  list->Engine().requiresSelection = true;
  ASSERT_TRUE(ShowAndFocus(w));
  Steps(w, {"mousemove --sync " + list->At(1), "click 1"});
  log.clear();
  Steps(w, {"mousemove --sync @100,180", "click 1"});
  EXPECT_EQ((Rows{1}), list->Selected());
  EXPECT_EQ((Log{"SelectionChanging", "SelectionChanged"}), log);
  EXPECT_EQ(0, list->Engine().NotificationDepth());
}

TEST_F(ListboxPane, HeaderPressesSortArrowsAndDividerDrags) {
  Log& log = mLog;
  auto* w = new input::LogWindow(&log, "header", 100, 100, 360, 240);
  auto* list = new NumberedListbox(&log, w, 10, 10, 310, 200, 0);
  list->InsertRows(0, 5);
  list->SetColumnCount(2);
  list->SetWidthExpression(0, string("*"));
  list->SetWidthExpression(1, string("*"));
  list->Columns().SetColumnsUserResizable(true);
  list->SetHeading(-1, string("Name\tSize"));
  list->SetHasHeading(true);
  ASSERT_TRUE(ShowAndFocus(w));
  BevelButton* name = list->HeaderButton(0);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ("Name", std::string(name->Caption().CString()));
  int cx = name->Left() + 20, cy = name->Top() + name->Height() / 2;
  std::string center = "@" + std::to_string(cx) + "," + std::to_string(cy);

  // Press, drag out (the face pops up) and back in, release: one click.
  Steps(w, {"mousemove --sync " + center, "mousedown 1"});
  EXPECT_TRUE(name->IsPressed());
  Steps(w, {"mousemove --sync @" + std::to_string(cx) + ",150"});
  EXPECT_FALSE(name->IsPressed());
  Steps(w, {"mousemove --sync " + center});
  Steps(w, {"mouseup 1"});
  EXPECT_EQ((Log{"HeaderPressed 0"}), log);
  EXPECT_EQ(1, name->GetValue());
  EXPECT_EQ(1, name->SortDirection());
  // The arrow is drawn at the right of the face: its wide side at the bottom
  // while ascending, at the top once a second click reversed it.
  int xR = name->Left() + name->Width() - 5, xL = xR - 10;
  int yT = name->Top() + (name->Height() - 5) / 2, yB = yT + 5;
  Turns(5);
  EXPECT_TRUE(Dark(w, xL + 2, yB - 1));
  EXPECT_FALSE(Dark(w, xL + 2, yT + 1));
  Steps(w, {"click 1"});
  EXPECT_EQ(-1, name->SortDirection());
  EXPECT_EQ(-1, list->Columns().SortDirection(0));
  EXPECT_TRUE(Dark(w, xL + 2, yT + 1));
  EXPECT_FALSE(Dark(w, xL + 2, yB - 1));

  // Over the divider the horizontal double arrow shows; dragged past the
  // list's right edge the divider stops there and the side arrow shows.
  int divider = list->Columns().Column(0).right - 1;
  std::string onDivider = "@" + std::to_string(divider) + "," + std::to_string(cy);
  Steps(w, {"mousemove --sync " + onDivider});
  NativeCursor* cursor = GetCurrentCursor();
  ASSERT_NE(nullptr, cursor);
  EXPECT_EQ(GDK_SB_H_DOUBLE_ARROW, gdk_cursor_get_cursor_type(cursor->cursor));
  Steps(w, {"mousedown 1"});
  Steps(w, {"mousemove --sync @340," + std::to_string(cy)});
  Steps(w, {"mouseup 1"});
  VQ::Rect area = list->GetListRect();
  // The divider (the button's right edge, one left of the column's) stays
  // within a pixel of the list's right edge.
  EXPECT_LE(list->Columns().Column(0).right - 1, area.right + 1);
  EXPECT_GE(list->Columns().Column(0).right - 1, area.right - 1);
  cursor = GetCurrentCursor();
  ASSERT_NE(nullptr, cursor);
  EXPECT_EQ(GDK_LEFT_SIDE, gdk_cursor_get_cursor_type(cursor->cursor));

  // No columns, no header.
  list->SetColumnCount(0);
  EXPECT_FALSE(list->HasHeading());
  EXPECT_TRUE(list->HeaderNodes().empty());
}

}  // namespace listbox_pane_test
