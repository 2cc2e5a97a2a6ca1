// Graphics objects over panes of a real window: drawing from the application's
// coordinates lands at the pane's place in the window (below the menu bar, or
// in the pane's own GdkWindow), through clip objects too, and pictures drawn
// into a pane show there; the pixels are read from the window.
#include <gtest/gtest.h>

#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "windows/GtkDefaults.h"
#include "windows/x11/pane_fixture.h"

namespace {

using namespace panes;

// The window's pixel at content coordinates (h, v).
uint32_t WindowPixel(TestWindow* window, int h, int v) {
  GdkDrawable* drawable = window->GetGdkWindow();
  int y = v + GetWindowContentTop(window);
  GdkPixbuf* p = gdk_pixbuf_get_from_drawable(nullptr, drawable, gdk_colormap_get_system(), h, y, 0, 0, 1, 1);
  if (!p) return 0xDEADBEEF;
  const guchar* px = gdk_pixbuf_get_pixels(p);
  uint32_t rgb = uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
  g_object_unref(p);
  return rgb;
}

class GraphicsInWindow : public testing::TestWithParam<Drawing> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    static bool defaults = (InitGtkDefaults(), true);
    (void)defaults;
    mWindow = new TestWindow(240, 180);
    mWindow->AddMenuBar();
  }
  void TearDown() override {
    mWindow->Dispose();
    Pump();
  }
  TestWindow* mWindow = nullptr;
};

TEST_P(GraphicsInWindow, DrawingLandsAtThePanesPlace) {
  TestPane* pane = new TestPane("canvas", mWindow, R(20, 10, 120, 170), nullptr, 0, GetParam());
  mWindow->ShowAndWait();
  ASSERT_TRUE(PumpUntil([&] { return pane->GetGdkWindow() && gdk_window_is_viewable(GDK_WINDOW(pane->GetGdkWindow())); }));
  Pump();
  gdk_window_process_all_updates();

  RuntimeObject* g = NewGraphicsObject(pane->NewGraphics());
  int32_t ox = -1, oy = -1;
  GraphicsGetOrigin(g, &ox, &oy);
  EXPECT_EQ(10, ox);
  EXPECT_EQ(20, oy);
  EXPECT_EQ(160, graphicsWidthGetter(g, 0));
  EXPECT_EQ(100, graphicsHeightGetter(g, 0));
  graphicsForeColorSetter(g, 0, 0xFF0000);
  RuntimeGraphicsFillRect(g, 0, 0, 4, 4);
  RuntimeObject* clip = RuntimeGraphicsClip(g, 5, 7, 20, 20);
  graphicsForeColorSetter(clip, 0, 0x0000FF);
  RuntimeGraphicsFillRect(clip, 0, 0, 100, 100);  // cut to the clip's 20 x 20
  RuntimeObject* picture = newPicture(6, 6, 32);
  RuntimeObject* pg = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(pg, 0, 0x00FF00);
  RuntimeGraphicsFillRect(pg, 0, 0, 6, 6);
  RuntimeGraphicsDrawPicture(g, picture, 100, 50, -10000, -10000, 0, 0, -10000, -10000);
  gdk_flush();

  const struct {
    int h, v;
    uint32_t colour;
  } probes[] = {
      {10, 20, 0xFF0000}, {13, 23, 0xFF0000},             // the red square at the pane's top-left
      {15, 27, 0x0000FF}, {34, 46, 0x0000FF},             // the clip's blue area
      {110, 70, 0x00FF00}, {115, 75, 0x00FF00},           // the picture at (100, 50)
  };
  for (const auto& p : probes) EXPECT_EQ(p.colour, WindowPixel(mWindow, p.h, p.v)) << p.h << "," << p.v;
  EXPECT_NE(0x0000FFu, WindowPixel(mWindow, 35, 47));  // past the clip
  EXPECT_EQ(0xFF0000u, graphicsPixelGetter(g, 0, 0));
  EXPECT_EQ(0x0000FFu, graphicsPixelGetter(clip, 0, 0));
  for (RuntimeObject* o : {pg, picture, clip, g}) RuntimeUnlockObject(o);
}

INSTANTIATE_TEST_SUITE_P(Panes, GraphicsInWindow, testing::Values(Drawing::kIntoWindow, Drawing::kOwnWindow),
                         [](const testing::TestParamInfo<Drawing>& info) {
                           return std::string(info.param == Drawing::kIntoWindow ? "IntoWindow" : "OwnWindow");
                         });

}  // namespace
