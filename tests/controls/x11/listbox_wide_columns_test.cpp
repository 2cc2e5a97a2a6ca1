// Column widths past what 16-bit window coordinates hold, on real windows:
// a huge column alone or before a percentage or a star column, many columns
// summing past 32,767 pixels, each pixel setter and expression, and a divider
// dragged on and on past the list's edge. Each list is drawn, scrolled to the
// far right and drawn again with X errors trapped; the settings read back
// held to the widest column, the cells painted are those the columns' own
// edges put in view, and the header's buttons lie where their columns are.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/RuntimeListbox.h"
#include "graphics/context/Graphics.h"
#include "graphics/gtk/GraphicsGTK.h"
#include "graphics/language/GraphicsObject.h"
#include "support/AlertCapture.h"
#include "windows/GtkDefaults.h"
#include "controls/x11/control_view_fixture.h"
#include "windows/x11/views/view_fixture.h"

extern "C" {
void RuntimeListAddRow(RuntimeObject* list, stringStorage* text);
}

namespace listbox_wide_columns_test {

// The columns a CellBackgroundPaint handler was asked for on row 0.
std::set<int32_t> gPainted;

// As a program paints its cells: the whole cell filled and outlined, an
// oval and a centred text in it, and a clip of all of it drawn into.
extern "C" int32_t WidthsOnBackground(RuntimeObject*, RuntimeObject* g, int32_t row, int32_t column) {
  if (row == 0) gPainted.insert(column);
  const int32_t width = graphicsWidthGetter(g, 0), height = graphicsHeightGetter(g, 0);
  graphicsForeColorSetter(g, 0, 0xC0E0FF);
  RuntimeGraphicsFillRect(g, 0, 0, width, height);
  graphicsForeColorSetter(g, 0, 0x000000);
  RuntimeGraphicsDrawRect(g, 0, 0, width, height);
  RuntimeGraphicsFillOval(g, 0, 0, width, height);
  RuntimeGraphicsDrawLine(g, 0, 0, width, height);
  string text("cell");
  RuntimeGraphicsDrawString(g, text.Storage(), (width - RuntimeGraphicsStringWidth(g, text.Storage())) / 2,
                            height - 4, 0);
  if (RuntimeObject* clip = RuntimeGraphicsClip(g, 0, 0, width, height)) {
    RuntimeGraphicsFillRoundRect(clip, 0, 0, width, height, 8, 8);
    RuntimeUnlockObject(clip);
  }
  return 1;
}

// One setting of a column: a pixel value (which: 0 width, 1 minimum, 2
// maximum) or, with text, an expression.
struct Setting {
  int32_t column, which, pixels;
  const char* text;
};

struct Shape {
  const char* what;
  int32_t columns;
  const char* columnWidths;
  std::vector<Setting> settings;
  // What column 0's width, minimum and maximum read back, and the sum of
  // every width.
  int32_t width0, minimum0, maximum0;
  int64_t total;
};

constexpr int32_t kHuge = 100000000;

std::string Repeated(const char* width, int n) {
  std::string text;
  for (int i = 0; i < n; i++) text += (i ? "," : "") + std::string(width);
  return text;
}

class ListboxWideColumns : public ControlViewFixture {
 protected:
  void SetUp() override {
    views::ViewFixture::SetUp();
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    gPainted.clear();
  }
  static RuntimeListbox* PaneOf(RuntimeObject* o) { return dynamic_cast<RuntimeListbox*>(AsControl(o)->pane); }

  // A list of two rows with a heading and a horizontal bar, its list area
  // 300 pixels wide, on a window of its own; its cells painted by
  // WidthsOnBackground unless told otherwise.
  RuntimeObject* NewList(int32_t columns, bool painted = true) {
    RuntimeObject* w = NewWindow(100, 100, 400, 200);
    RuntimeObject* o = ObjectDefinition::NewInstance(GetListboxDefinition());
    AsControl(o)->visible = AsControl(o)->enabled = 1;
    VQ::SetRect(&AsControl(o)->bounds, 10, 10, 313, 153);
    AsListbox(o)->columnCount = columns;
    AsListbox(o)->hasHeading = 1;
    AsListbox(o)->defaultRowHeight = 20;
    if (painted) views::Install(o, "CellBackgroundPaint", reinterpret_cast<void*>(&WidthsOnBackground));
    TestWindowAddControl(w, o);
    mControls.push_back(o);
    Show(w);
    listHScrollBarSetter(o, 0, 1);
    for (const char* row : {"a\tb\tc", "d\te\tf"}) {
      string text(row);
      RuntimeListAddRow(o, text.Storage());
    }
    return o;
  }

  static void Apply(RuntimeObject* o, const Setting& s) {
    RuntimeObject* column = listColumnGetter(o, s.column);
    ASSERT_NE(column, nullptr);
    if (s.text) {
      string text(s.text);
      listColWidthExpressionSetter(column, s.which, text.Storage());
    } else {
      listColWidthActualSetter(column, s.which, s.pixels);
    }
    RuntimeUnlockObject(column);
  }

  // One drawing pass now, and the X server's answer to it: the request that
  // fails comes back as an error code instead of ending the program.
  static int DrawAndSync(RuntimeObject* o) {
    RuntimeListbox* pane = PaneOf(o);
    gPainted.clear();
    gdk_error_trap_push();
    pane->UpdateScrollBars();
    Graphics* g = pane->NewGraphics();
    if (g) {
      pane->Draw(g);
      DeleteGraphics(g);
    }
    pane->Invalidate(true);
    panes::Pump();
    gdk_flush();
    return gdk_error_trap_pop();
  }

  // The window's pixel at a point of the pane, as 0xRRGGBB.
  static uint32_t PixelAt(RuntimeListbox* pane, int32_t h, int32_t v) {
    GtkWidget* widget = pane->GetWidget();
    GdkImage* image = gdk_drawable_get_image(widget->window, widget->allocation.x + h - pane->Bounds().left,
                                             widget->allocation.y + v - pane->Bounds().top, 1, 1);
    if (!image) return 0xFFFFFFFF;
    const guint32 pixel = gdk_image_get_pixel(image, 0, 0);
    g_object_unref(image);
    return pixel & 0xFFFFFF;
  }

  // The columns whose edges lie across the list area, and the header's
  // buttons each where its column is, cut to the list area.
  static void ExpectDrawnWhereTheColumnsAre(RuntimeObject* o, const std::string& what) {
    RuntimeListbox* pane = PaneOf(o);
    const VQ::Rect list = pane->GetListRect();
    const ColumnLayout& columns = pane->Columns();
    std::set<int32_t> inView;
    for (int32_t c = 0; c < columns.ColumnCount(); c++) {
      const ColumnRecord& column = columns.Column(c);
      if (column.width > 0 && column.right > list.left && column.left < list.right) inView.insert(c);
      BevelButton* button = pane->HeaderButton(c);
      ASSERT_NE(button, nullptr) << what << " column " << c;
      EXPECT_EQ(std::clamp<int32_t>(column.left - 1, list.left, list.right), button->Bounds().left) << what << " " << c;
      EXPECT_EQ(std::clamp<int32_t>(column.right - 1, list.left, list.right), button->Bounds().right) << what << " " << c;
    }
    std::set<int32_t> painted;
    for (int32_t c : gPainted)
      if (c < columns.ColumnCount()) painted.insert(c);
    EXPECT_EQ(inView, painted) << what << " at " << columns.HorizontalOffset();
  }
};

TEST_F(ListboxWideColumns, HugeWidthsAreHeldWhereTheyAreSetAndDrawnSafelyScrolledAcross) {
  const std::string wide64 = Repeated("2000", 64);
  const Shape shapes[] = {
      {"one huge column", 1, "100", {{0, 0, kHuge, nullptr}}, 32767, 0, -1, 32767},
      {"huge then percentage", 2, "100,100", {{0, 0, kHuge, nullptr}, {1, 0, 0, "50%"}}, 32767, 0, -1, 32767 + 150},
      // The star beside it gives what it can and keeps nothing.
      {"huge then star", 2, "100,*", {{0, 0, kHuge, nullptr}}, 32767, 0, -1, 32767},
      {"typed past the widest", 2, "40000,100000", {}, 32767, 0, -1, 2 * 32767},
      {"many columns past 32767", 64, wide64.c_str(), {}, 2000, 0, -1, 64 * 2000},
      {"the largest int", 2, "100,100", {{0, 0, INT32_MAX, nullptr}}, 32767, 0, -1, 32767 + 100},
      {"a negative width", 2, "100,100", {{0, 0, INT32_MIN, nullptr}}, 0, 0, -1, 100},
      {"huge minimum and maximum", 2, "100,100", {{0, 1, kHuge, nullptr}, {0, 2, kHuge, nullptr}}, 100, 32767,
       32767, 200},
      {"a negative maximum is none", 2, "100,100", {{0, 2, -7, nullptr}}, 100, 0, -1, 200},
      {"huge percentages", 2, "100,100",
       {{0, 0, 0, "99999%"}, {0, 1, 0, "100000%"}, {0, 2, 0, "100000%"}, {1, 0, 0, "1e9%"}}, 32767, 32767, 32767,
       2 * 32767},
  };
  for (const Shape& shape : shapes) {
    AlertCapture alerts;
    RuntimeObject* o = NewList(shape.columns);
    RuntimeListbox* pane = PaneOf(o);
    string widths(shape.columnWidths);
    listColumnWidthsSetter(o, 0, widths.Storage());
    for (const Setting& s : shape.settings) Apply(o, s);
    const ColumnLayout& columns = pane->Columns();
    EXPECT_EQ(shape.width0, columns.Column(0).width) << shape.what;
    EXPECT_EQ(shape.minimum0, columns.Column(0).minimum) << shape.what;
    EXPECT_EQ(shape.maximum0, columns.Column(0).maximum) << shape.what;
    RuntimeObject* column0 = listColumnGetter(o, 0);
    EXPECT_EQ(shape.width0, listColWidthActualGetter(column0, 0)) << shape.what;
    EXPECT_EQ(shape.maximum0, listColWidthActualGetter(column0, 2)) << shape.what;
    RuntimeUnlockObject(column0);
    int64_t total = 0;
    for (int32_t c = 0; c < columns.ColumnCount(); c++) total += columns.Column(c).width;
    EXPECT_EQ(shape.total, total) << shape.what;
    // Drawn where it starts, then with the bar at its far end.
    EXPECT_EQ(0, DrawAndSync(o)) << shape.what;
    ExpectDrawnWhereTheColumnsAre(o, shape.what);
    listScrollPositionXSetter(o, 0, INT32_MAX);
    EXPECT_EQ(0, DrawAndSync(o)) << shape.what;
    ExpectDrawnWhereTheColumnsAre(o, shape.what);
    // Reading the widths back raises nothing.
    string::Adopt(listColumnWidthsGetter(o, 0));
    EXPECT_EQ(std::vector<std::string>{}, alerts.conditions()) << shape.what;
    // Scrolled without a bar as far as an int goes either way.
    listHScrollBarSetter(o, 0, 0);
    for (int32_t x : {INT32_MAX, INT32_MIN}) {
      listScrollPositionXSetter(o, 0, x);
      EXPECT_EQ(0, DrawAndSync(o)) << shape.what << " at " << x;
      ExpectDrawnWhereTheColumnsAre(o, shape.what);
    }
  }
}

// A divider held past the list's right edge widens its column at each motion
// of the pointer, up to the widest column and no further.
TEST_F(ListboxWideColumns, ADividerDraggedOnAndOnStopsAtTheWidestColumn) {
  RuntimeObject* o = NewList(2);
  RuntimeListbox* pane = PaneOf(o);
  string widths("32000,100");
  listColumnWidthsSetter(o, 0, widths.Storage());
  RuntimeObject* column0 = listColumnGetter(o, 0);
  listColUserResizableSetter(column0, 0, 1);
  const VQ::Rect list = pane->GetListRect();
  const VQ::Rect header = pane->GetHeaderRect();
  // Scrolled, once the bar has its range, so that column 0's divider shows.
  ASSERT_EQ(0, DrawAndSync(o));
  listScrollPositionXSetter(o, 0, 32000 - 200);
  ASSERT_EQ(0, DrawAndSync(o));
  const int32_t divider = pane->Columns().Column(0).right - 1;
  ASSERT_GT(divider, list.left);
  ASSERT_LT(divider, list.right);
  ASSERT_TRUE(pane->HeaderMouseDown(divider, (header.top + header.bottom) / 2, 0));
  for (int i = 0; i < 30; i++) pane->HeaderMouseDrag(list.right + 100, header.top + 2);
  pane->HeaderMouseUp();
  EXPECT_EQ(32767, pane->Columns().Column(0).width);
  EXPECT_EQ(32767, listColWidthActualGetter(column0, 0));
  EXPECT_STREQ("32767", string::Adopt(listColWidthExpressionGetter(column0, 0)).CString());
  RuntimeUnlockObject(column0);
  EXPECT_EQ(0, DrawAndSync(o));
  ExpectDrawnWhereTheColumnsAre(o, "dragged");
}

// A divider scrolled out of view past the list's left edge is caught there:
// the drag puts it under the pointer, however many times the pointer reports
// the same place, as it does a divider in view.
TEST_F(ListboxWideColumns, AHiddenDividerCaughtAtTheLeftEdgeFollowsThePointer) {
  RuntimeObject* o = NewList(3);
  RuntimeListbox* pane = PaneOf(o);
  string widths("1000,1000,1000");
  listColumnWidthsSetter(o, 0, widths.Storage());
  RuntimeObject* all = listColumnGetter(o, -1);
  listColUserResizableSetter(all, 0, 1);
  RuntimeUnlockObject(all);
  const VQ::Rect list = pane->GetListRect();
  const VQ::Rect header = pane->GetHeaderRect();
  ASSERT_EQ(0, DrawAndSync(o));
  listScrollPositionXSetter(o, 0, 1500);
  ASSERT_EQ(0, DrawAndSync(o));
  ASSERT_EQ(list.left - 500, pane->Columns().Column(0).right);
  ASSERT_TRUE(pane->HeaderMouseDown(list.left + 1, (header.top + header.bottom) / 2, 0));
  for (int32_t x : {20, 20, 20, 40, 40, 30}) {
    pane->HeaderMouseDrag(list.left + x, header.top + 2);
    EXPECT_EQ(list.left + x, pane->Columns().Column(0).right - 1) << x;
  }
  pane->HeaderMouseUp();
  EXPECT_EQ(1500 + 30 + 1, pane->Columns().Column(0).width);
  EXPECT_EQ(0, DrawAndSync(o));
  ExpectDrawnWhereTheColumnsAre(o, "caught at the left edge");
}

// A cell cut at the farthest edge still has room for its borders, thick
// ones too: under a column as wide as a column goes the grid line runs
// across the view and the row stays white above it, whether the cell is cut
// at its right (not scrolled) or at its left (scrolled to its end).
TEST_F(ListboxWideColumns, GridLinesOfACellCutAtTheFarthestEdgeStayAtItsEdges) {
  RuntimeObject* o = NewList(2, false);
  RuntimeListbox* pane = PaneOf(o);
  listHGridLinesSetter(o, 0, kBorderThinSolid);
  listVGridLinesSetter(o, 0, kBorderThickSolid);
  string widths("32767,100");
  listColumnWidthsSetter(o, 0, widths.Storage());
  const VQ::Rect list = pane->GetListRect();
  ASSERT_EQ(0, DrawAndSync(o));
  for (int32_t offset : {0, 32767 - 250}) {
    listScrollPositionXSetter(o, 0, offset);
    ASSERT_EQ(0, DrawAndSync(o)) << offset;
    ASSERT_EQ(offset, pane->Columns().HorizontalOffset());
    VQ::Rect cell;
    ASSERT_TRUE(pane->CellRect(0, 0, &cell));
    EXPECT_EQ(0x000000u, PixelAt(pane, list.left + 100, cell.bottom - 1)) << offset;
    EXPECT_EQ(0xFFFFFFu, PixelAt(pane, list.left + 100, cell.bottom - 5)) << offset;
  }
}

// The window's own context, counting the rectangles painted through it.
class CountingGraphics : public GraphicsGTK {
 public:
  using GraphicsGTK::GraphicsGTK;
  void PaintRect(const VQ::Rect& r) override {
    paints++;
    GraphicsGTK::PaintRect(r);
  }
  int64_t paints = 0;
};

// Dotted grid lines are drawn a pixel at a time: the drawing of a pass
// follows the list area, not the width of the columns across it.
TEST_F(ListboxWideColumns, DottedGridLinesCostWhatIsSeenNotTheColumnsWidth) {
  std::vector<int64_t> paints;
  for (const char* widths : {"3000,100", "30000,100"}) {
    RuntimeObject* o = NewList(2, false);
    RuntimeListbox* pane = PaneOf(o);
    listHGridLinesSetter(o, 0, kBorderThinDotted);
    listVGridLinesSetter(o, 0, kBorderThinDotted);
    string text(widths);
    listColumnWidthsSetter(o, 0, text.Storage());
    ASSERT_EQ(0, DrawAndSync(o));
    CountingGraphics g(pane);
    g.SetClipRect(pane->Bounds());
    pane->Draw(&g);
    paints.push_back(g.paints);
  }
  EXPECT_GT(paints[0], 0);
  EXPECT_EQ(paints[0], paints[1]);
}

}  // namespace listbox_wide_columns_test
