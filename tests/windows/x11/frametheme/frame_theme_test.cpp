// The frame binding through the stand-in theme library, which this test binary
// alone finds on its library path: the borders of both frame kinds and the
// System object's window metrics by frame type; frames drawn into offscreen
// panes (size, fill, the theme's drawing, the backdrop stretched or not,
// transparent or not) and _DrawWindow's Picture of that pane.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>

#include "graphics/drawables/DrawablePane.h"
#include "graphics/language/GraphicsObject.h"
#include "graphics/pictures/Picture.h"
#include "windows/UIColours.h"
#include "windows/screens/FrameTheme.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

constexpr int32_t kTextHeight = 14;
int32_t FrontWindowOfTextHeight() { return kTextHeight; }
int32_t NoFrontWindow() { return -1; }

TEST(FrameTheme, StandInLibraryGivesTheBordersOfEachFrameKind) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  ASSERT_TRUE(FrameThemeAvailable());

  int32_t left = 0, right = 0, top = 0, bottom = 0;
  SetFrontWindowMeasure(NoFrontWindow);
  EXPECT_FALSE(GetMetacityFrameBorders(0, &left, &right, &top, &bottom));
  EXPECT_EQ(0, left + right + top + bottom);

  SetFrontWindowMeasure(FrontWindowOfTextHeight);
  const struct {
    int32_t frameType;
    int32_t top, left, bottom;
  } cases[] = {
      {0, kTextHeight + 6, 4, 5},
      {1, kTextHeight + 6, 4, 5},
      {3, kTextHeight / 2 + 2, 2, 2},
      {7, kTextHeight / 2 + 2, 2, 2},
  };
  for (const auto& c : cases) {
    int32_t t = -1, l = -1, b = -1;
    SystemGetWindowMetrics(nullptr, c.frameType, &t, &l, &b);
    EXPECT_EQ(c.top, t) << c.frameType;
    EXPECT_EQ(c.left, l) << c.frameType;
    EXPECT_EQ(c.bottom, b) << c.frameType;
  }
  ASSERT_TRUE(GetMetacityFrameBorders(0, &left, &right, &top, &bottom));
  EXPECT_EQ(4, right);
}

uint32_t PixelOf(Drawable* d, int x, int y) {
  GdkPixbuf* p = d->GetPixbuf();
  const guchar* px = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * 4;
  return uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
}

uint32_t FillColour() {
  UIColour c = GetSystemColor(2);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

// A 10 x 10 red picture whose pixel (0, 0) is white.
RuntimeObject* Backdrop(int32_t transparent) {
  RuntimeObject* picture = newPicture(10, 10, 32);
  RuntimeObject* g = pictureGraphicsGetter(picture, 0);
  graphicsForeColorSetter(g, 0, 0xFF0000);
  RuntimeGraphicsFillRect(g, 0, 0, 10, 10);
  graphicsPixelSetter(g, 0, 0, 0xFFFFFF);
  pictureTransparentSetter(picture, 0, transparent);
  RuntimeUnlockObject(g);
  return picture;
}

TEST(FrameTheme, FramesAreDrawnIntoPanesOfTheClientSizePlusTheBorders) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  SetFrontWindowMeasure(FrontWindowOfTextHeight);
  ASSERT_EQ(nullptr, GetWindowListEntry(0));
  EXPECT_EQ(nullptr, DrawMetacityWindowFrame("Title", 100, 80, 0, true, true, true, true, nullptr, false));
  Window* front = new Window(string("front"), VQ::Point{50, 50}, VQ::Point{150, 250}, 0, 0, true, 0);

  const int top = kTextHeight + 6, left = 4;  // bottom 5, right 4
  const struct {
    const char* what;
    int32_t transparent;
    bool stretch;
    uint32_t corner, inside, past;  // client (0, 0), (5, 5) and (20, 20)
  } cases[] = {
      {"no backdrop", -1, false, FillColour(), FillColour(), FillColour()},
      {"backdrop at its size", 0, false, 0xFFFFFF, 0xFF0000, FillColour()},
      {"backdrop stretched", 0, true, 0xFFFFFF, 0xFFFFFF, 0xFF0000},
      {"transparent backdrop", 1, false, FillColour(), 0xFF0000, FillColour()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RuntimeObject* backdrop = c.transparent < 0 ? nullptr : Backdrop(c.transparent);
    DrawablePane* pane = DrawMetacityWindowFrame("Title", 100, 80, 0, true, true, true, true, backdrop, c.stretch);
    ASSERT_NE(nullptr, pane);
    int width = 0, height = 0;
    pane->GetSize(width, height);
    EXPECT_EQ(100 + 2 * left, width);
    EXPECT_EQ(80 + top + 5, height);
    EXPECT_EQ(32, pane->GetDepth());
    EXPECT_EQ(0x000000u, PixelOf(pane, 50, top - 1));  // the theme's title bar
    EXPECT_EQ(FillColour(), PixelOf(pane, 1, top + 1));  // the left border
    EXPECT_EQ(c.corner, PixelOf(pane, left, top));
    EXPECT_EQ(c.inside, PixelOf(pane, left + 5, top + 5));
    EXPECT_EQ(c.past, PixelOf(pane, left + 20, top + 20));
    pane->Release();
    if (backdrop) RuntimeUnlockObject(backdrop);
  }

  // _DrawWindow: the pane as a Picture; frame types 3 and 7 have the small frame.
  string title("Title");
  RuntimeObject* picture = SystemDrawWindow(nullptr, title.Storage(), 100, 80, 7, 1, 1, 1, 1, nullptr, 0, 0);
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(100 + 4, pictureWidthGetter(picture, 0));
  EXPECT_EQ(80 + kTextHeight / 2 + 2 + 2, pictureHeightGetter(picture, 0));
  RuntimeUnlockObject(picture);
  front->Close();
}

}  // namespace
