// A window's content area: the height of the menu bar and tool bars above it,
// the pointer in content coordinates, widget sizes, and drawing contexts of the
// window, of a sub-pane drawing into the window's GdkWindow and of one with a
// GdkWindow of its own, probed in pixels.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/gtk/GraphicsGTK.h"
#include "runtime/arrays/RuntimeArray.h"
#include "windows/x11/pane_fixture.h"

namespace {

using namespace panes;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;

uint32_t PixelAt(GdkDrawable* drawable, int x, int y) {
  GdkPixbuf* p = gdk_pixbuf_get_from_drawable(nullptr, drawable, gdk_colormap_get_system(), x, y, 0, 0, 1, 1);
  if (!p) return 0xDEADBEEF;
  const guchar* px = gdk_pixbuf_get_pixels(p);
  uint32_t colour = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
  g_object_unref(p);
  return colour;
}

// Draws the polygon through the points array, then drops the array.
void Polygon(GraphicsGTK& g, const std::vector<int32_t>& values) {
  RuntimeArray* a = CreateArray(1, kArrayInt32, int32_t(values.size()) - 1);
  auto set = reinterpret_cast<void (*)(RuntimeArray*, int32_t, int32_t)>(a->ops->set);
  for (size_t i = 0; i < values.size(); ++i) set(a, values[i], int32_t(i));
  g.DrawPolygon(a, true);
  RuntimeUnlockArray(a);
}

class WindowContentTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    InstallSubPaneDrawing();
    mWindow = new TestWindow(200, 150);
    mMenuBar = mWindow->AddMenuBar();
  }
  void TearDown() override {
    mWindow->Dispose();
    Pump();
  }
  TestWindow* mWindow = nullptr;
  GtkWidget* mMenuBar = nullptr;
};

TEST_F(WindowContentTest, ContentTopIsTheMenuBarAndTheShownToolBars) {
  GtkWidget* toolbar = mWindow->AddToolbar(30);
  mWindow->ShowAndWait();
  int menuHeight = mMenuBar->allocation.height;
  ASSERT_GT(menuHeight, 0);
  EXPECT_EQ(menuHeight, GetMenuBarHeight(mWindow));
  EXPECT_EQ(menuHeight + 30, GetWindowContentTop(mWindow));
  gtk_widget_hide(toolbar);
  EXPECT_EQ(menuHeight, GetWindowContentTop(mWindow));
  gtk_widget_hide(mMenuBar);
  EXPECT_EQ(0, GetMenuBarHeight(mWindow));
  EXPECT_EQ(0, GetWindowContentTop(nullptr));
  // The content area lies below the bars.
  gtk_widget_show(toolbar);
  gtk_widget_show(mMenuBar);
  PumpUntil([&] { return mWindow->GetWidget()->allocation.y == menuHeight + 30; });
  EXPECT_EQ(GetWindowContentTop(mWindow), mWindow->GetWidget()->allocation.y);
}

TEST_F(WindowContentTest, ThePointerIsReadInContentCoordinates) {
  mWindow->ShowAndWait();
  GdkWindow* gdkWindow = GTK_WIDGET(mWindow->GetGtkWindow())->window;
  int x = 0, y = 0;
  gdk_window_get_origin(gdkWindow, &x, &y);
  int top = GetWindowContentTop(mWindow);
  gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), x + 50, y + top + 20);
  gdk_display_sync(gdk_display_get_default());
  int v = 0, h = 0;
  GetMouseInWindowContent(mWindow, &v, &h);
  EXPECT_EQ(20, v);
  EXPECT_EQ(50, h);
}

TEST_F(WindowContentTest, WidgetSizesFollowTheBoundsAndNegativeSizesGiveZero) {
  TestPane* inverted = new TestPane("inverted", mWindow, R(10, 50, 20, 45), nullptr);
  // The request is 0, which GTK 2 keeps as 1 (a negative one would be refused,
  // or with -1 mean the widget's natural size).
  gint w = -1, h = -1;
  gtk_widget_get_size_request(inverted->GetWidget(), &w, &h);
  EXPECT_EQ(1, w);
  EXPECT_EQ(10, h);
  inverted->SetBounds(R(10, 50, 5, 80), false);
  gtk_widget_get_size_request(inverted->GetWidget(), &w, &h);
  EXPECT_EQ(30, w);
  EXPECT_EQ(1, h);
}

// Fills the widget's allocation in the colour given as data (GINT_TO_POINTER),
// as a windowless pane or bar draws itself.
gboolean FillAllocation(GtkWidget* widget, GdkEventExpose*, gpointer colour) {
  GdkGC* gc = gdk_gc_new(widget->window);
  GdkColor c = {};
  const uint32_t rgb = GPOINTER_TO_UINT(colour);
  c.red = guint16((rgb >> 16 & 0xFF) * 257), c.green = guint16((rgb >> 8 & 0xFF) * 257), c.blue = guint16((rgb & 0xFF) * 257);
  gdk_gc_set_rgb_fg_color(gc, &c);
  const GtkAllocation& a = widget->allocation;
  gdk_draw_rectangle(widget->window, gc, TRUE, a.x, a.y, a.width, a.height);
  g_object_unref(gc);
  return FALSE;
}

// Paints the whole window magenta behind GTK's back, then has GTK repaint all
// of it as an expose does, so that only the expose can have put pixels back.
void PaintOverAndExpose(GtkWidget* toplevel) {
  GdkWindow* window = toplevel->window;
  GdkGC* gc = gdk_gc_new(window);
  GdkColor magenta = {0, 0xFFFF, 0, 0xFFFF};
  gdk_gc_set_rgb_fg_color(gc, &magenta);
  gdk_draw_rectangle(window, gc, TRUE, 0, 0, toplevel->allocation.width, toplevel->allocation.height);
  g_object_unref(gc);
  gdk_display_sync(gdk_display_get_default());
  ASSERT_EQ(0xFF00FFu, PixelAt(window, 5, toplevel->allocation.height - 5));
  gdk_window_invalidate_rect(window, nullptr, TRUE);
  gdk_window_process_updates(window, TRUE);
  gdk_display_sync(gdk_display_get_default());
}

// The window's own expose draws what it holds, and nothing over it: the bars
// and the panes that draw into its GdkWindow paint themselves, and the rest is
// the style's background; with bars (the fixture's menu bar and a windowless
// bar painting blue) and without any, where the pane reaches the top row.
TEST_F(WindowContentTest, AnExposeOfTheWindowRepaintsTheBarsAndPanesOverTheStyleBackground) {
  constexpr uint32_t kBlue = 0x0000FF;
  GtkWidget* bar = gtk_fixed_new();
  gtk_widget_set_size_request(bar, -1, 12);
  g_signal_connect(bar, "expose-event", G_CALLBACK(FillAllocation), GUINT_TO_POINTER(kBlue));
  gtk_box_pack_start(GTK_BOX(mWindow->BarBox()), bar, FALSE, TRUE, 0);
  gtk_widget_show(bar);
  mWindow->WindowPane::AddToolbar(bar);
  TestWindow* bare = new TestWindow(200, 150);
  for (TestWindow* w : {mWindow, bare}) {
    SCOPED_TRACE(w == bare ? "no bars" : "bars");
    TestPane* pane = new TestPane("pane", w, R(0, 20, 40, 60), nullptr);
    g_signal_connect(pane->GetWidget(), "expose-event", G_CALLBACK(FillAllocation), GUINT_TO_POINTER(kRed));
    w->ShowAndWait();
    PumpUntil([&] { return pane->GetWidget()->allocation.width == 40 && (w == bare || bar->allocation.height == 12); });
    Pump();
    GtkWidget* toplevel = GTK_WIDGET(w->GetGtkWindow());
    PaintOverAndExpose(toplevel);
    GdkWindow* window = toplevel->window;
    const GdkColor& bg = toplevel->style->bg[GTK_STATE_NORMAL];
    const uint32_t background = uint32_t(bg.red >> 8) << 16 | uint32_t(bg.green >> 8) << 8 | bg.blue >> 8;
    const int top = GetWindowContentTop(w);
    if (w == bare) {
      EXPECT_EQ(0, top);
    } else {
      EXPECT_EQ(bar->allocation.y + 12, top);
      EXPECT_EQ(kBlue, PixelAt(window, 5, bar->allocation.y + 6));
    }
    EXPECT_EQ(kRed, PixelAt(window, 20, top));
    EXPECT_EQ(kRed, PixelAt(window, 59, top + 39));
    for (const GdkPoint& p : {GdkPoint{19, 0}, GdkPoint{60, 39}, GdkPoint{100, 90}, GdkPoint{5, 50}})
      EXPECT_EQ(background, PixelAt(window, p.x, top + p.y)) << "at " << p.x << "," << p.y;
  }
  bare->Dispose();
}

enum class Owner { kWindow, kInWindowPane, kOwnWindowPane };

struct Probe {
  int x, y;
  bool belowBars;  // y is counted from the content top
  bool drawn;      // the drawing's colour is there (or not)
};

struct DrawCase {
  const char* name;
  Owner owner;
  uint32_t colour;  // what the drawing leaves: the fore colour or the erase colour
  std::function<void(GraphicsGTK&)> draw;
  std::vector<Probe> probes;
};

// The in-window pane: top 30, left 40, bottom 70, right 100. The pane with its
// own GdkWindow: top 80, left 20, bottom 120, right 80. Polygons take points in
// the owner's own coordinates; rectangles in content coordinates.
const DrawCase kDrawCases[] = {
    {"window paints below the bars", Owner::kWindow, kRed,
     [](GraphicsGTK& g) { g.PaintRect(R(0, 0, 10, 10)); },
     {{0, 0, true, true}, {9, 9, true, true}, {10, 5, true, false}, {5, -1, true, false}}},
    {"window erases with its back colour", Owner::kWindow, kGreen,
     [](GraphicsGTK& g) { g.EraseRect(R(5, 5, 15, 25)); }, {{10, 10, true, true}, {10, 4, true, false}}},
    {"window polygon", Owner::kWindow, kRed,
     [](GraphicsGTK& g) { Polygon(g, {0, 150, 50, 160, 50, 160, 60, 150, 60}); },
     {{155, 55, true, true}, {155, 45, true, false}}},
    {"in-window pane clips at its right and bottom", Owner::kInWindowPane, kRed,
     [](GraphicsGTK& g) { g.PaintRect(R(25, 30, 80, 120)); },
     {{99, 69, true, true}, {30, 25, true, true}, {100, 50, true, false}, {50, 70, true, false}}},
    {"in-window pane erases with the window's back colour", Owner::kInWindowPane, kGreen,
     [](GraphicsGTK& g) { g.EraseRect(R(35, 45, 45, 55)); }, {{50, 40, true, true}, {50, 46, true, false}}},
    {"in-window pane polygon from its own corner", Owner::kInWindowPane, kRed,
     [](GraphicsGTK& g) { Polygon(g, {0, 0, 0, 10, 0, 10, 10, 0, 10}); },
     {{45, 35, true, true}, {55, 35, true, false}, {45, 45, true, false}}},
    {"own-window pane paints relative to itself", Owner::kOwnWindowPane, kRed,
     [](GraphicsGTK& g) { g.PaintRect(R(85, 25, 95, 35)); },
     {{10, 10, false, true}, {16, 16, false, false}, {4, 4, false, false}}},
    {"own-window pane polygon", Owner::kOwnWindowPane, kRed,
     [](GraphicsGTK& g) { Polygon(g, {0, 2, 2, 8, 2, 8, 8, 2, 8}); },
     {{5, 5, false, true}, {12, 12, false, false}}},
    {"own-window pane erases with the window's back colour", Owner::kOwnWindowPane, kGreen,
     [](GraphicsGTK& g) { g.EraseRect(R(80, 20, 90, 30)); }, {{5, 5, false, true}, {12, 12, false, false}}},
};

class DrawingPlacementTest : public WindowContentTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(DrawingPlacementTest, DrawingLandsWhereThePaneIs) {
  mWindow->SetBackColor(kGreen);
  TestPane* inWindow = new TestPane("in window", mWindow, R(30, 40, 70, 100), nullptr);
  TestPane* own = new TestPane("own", mWindow, R(80, 20, 120, 80), nullptr, 0, Drawing::kOwnWindow);
  mWindow->ShowAndWait();
  PumpUntil([&] { return own->GetGdkWindow() && gdk_window_is_viewable(GDK_WINDOW(own->GetGdkWindow())); });
  Pump();
  const DrawCase& c = GetParam();
  Pane* owner = c.owner == Owner::kWindow ? static_cast<Pane*>(mWindow)
                : c.owner == Owner::kInWindowPane ? static_cast<Pane*>(inWindow)
                                                  : static_cast<Pane*>(own);
  GraphicsGTK* g = NewGraphicsGTK(owner);
  g->SetForeColor(RGBFromColor(kRed));
  c.draw(*g);
  DeleteGraphics(g);
  gdk_display_sync(gdk_display_get_default());
  GdkDrawable* drawable = owner->GetGdkWindow();
  int top = GetWindowContentTop(mWindow);
  ASSERT_GT(top, 0);
  for (const Probe& p : c.probes) {
    uint32_t pixel = PixelAt(drawable, p.x, p.y + (p.belowBars ? top : 0));
    if (p.drawn) EXPECT_EQ(c.colour, pixel) << "at " << p.x << "," << p.y;
    else EXPECT_NE(c.colour, pixel) << "at " << p.x << "," << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Owners, DrawingPlacementTest, testing::ValuesIn(kDrawCases),
                         [](const testing::TestParamInfo<DrawCase>& info) { return CaseName(info.param.name); });

}  // namespace
