// Screens on a real desktop: the size and depth from GDK, the work area the
// window manager publishes when a dock reserves a strip of the screen, and that
// work area read from the server once per change.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "runtime/objects/RuntimeObject.h"
#include "support/Desktop.h"
#include "support/WorkAreaDock.h"
#include "support/XUser.h"
#include "windows/screens/ScreenPlacement.h"
#include "windows/screens/Screens.h"

// From GDK's and Xlib's headers, kept out for their X "Window" type.
extern "C" struct _XDisplay* gdk_x11_get_default_xdisplay();
extern "C" unsigned long XNextRequest(struct _XDisplay* display);

namespace {

TEST(Screens, OneScreenWholeWhenNoManagerPublishesAWorkArea) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  EXPECT_EQ(1, getScreenCount());
  EXPECT_EQ(nullptr, getScreen(1));
  EXPECT_EQ(nullptr, getScreen(-1));
  RuntimeObject* screen = getScreen(0);
  ASSERT_NE(nullptr, screen);
  const ScreenObject* s = reinterpret_cast<const ScreenObject*>(screen);
  EXPECT_EQ(gdk_screen_width(), s->availableWidth);
  EXPECT_EQ(gdk_screen_height(), s->availableHeight);
  EXPECT_EQ(0, s->availableTop);
  EXPECT_EQ(24, GetScreenDepth());
  RuntimeUnlockObject(screen);
}

// The work area is read from the server once per change: placing windows reads
// the screen's areas many times. Another client's change is seen at once, even
// before the loop has turned to take the server's notice of it.
TEST(Screens, WorkAreaIsAskedOfTheServerOnlyAfterItChanged) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  ScreenAreas areas;
  ASSERT_TRUE(GetScreenAreas(0, &areas));
  EXPECT_EQ(areas.full.bottom, areas.available.bottom);
  const unsigned long next = XNextRequest(gdk_x11_get_default_xdisplay());
  ASSERT_TRUE(GetScreenAreas(0, &areas));
  RuntimeUnlockObject(getScreen(0));
  EXPECT_EQ(next, XNextRequest(gdk_x11_get_default_xdisplay())) << "nothing changed: nothing asked";
  const struct {
    const char* command;
    int16_t top, bottom;
  } changes[] = {
      {"xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,30,640,400", 30, 430},
      {"xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,10,640,300", 10, 310},
      {"xprop -root -remove _NET_WORKAREA", 0, areas.full.bottom},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(0, xuser::Run(c.command).status);
    ASSERT_TRUE(GetScreenAreas(0, &areas));
    EXPECT_EQ(c.top, areas.available.top);
    EXPECT_EQ(c.bottom, areas.available.bottom);
    RuntimeObject* screen = getScreen(0);
    EXPECT_EQ(c.top, reinterpret_cast<const ScreenObject*>(screen)->availableTop);
    RuntimeUnlockObject(screen);
  }
}

TEST(Screens, DockStrutNarrowsTheAvailableAreaOnly) {
  Desktop desktop;
  ASSERT_TRUE(desktop.Start("1280x800x24"));
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  WorkAreaDock dock;
  ASSERT_TRUE(dock.Show(24));
  RuntimeObject* screen = getScreen(0);
  ASSERT_NE(nullptr, screen);
  const struct {
    const char* name;
    int32_t (*getter)(RuntimeObject*, int32_t);
    int32_t value;
  } accessors[] = {
      {"Left", screenLeftGetter, 0},  {"Top", screenTopGetter, 0},       {"Width", screenWidthGetter, 1280},
      {"Height", screenHeightGetter, 800}, {"Depth", screenDepthGetter, 24},
  };
  for (const auto& a : accessors) EXPECT_EQ(a.value, a.getter(screen, 0)) << a.name;
  EXPECT_EQ(0, screenWidthGetter(nullptr, 0));
  const ScreenObject* s = reinterpret_cast<const ScreenObject*>(screen);
  EXPECT_EQ(0, s->availableLeft);
  EXPECT_EQ(24, s->availableTop);
  EXPECT_EQ(1280, s->availableWidth);
  EXPECT_EQ(776, s->availableHeight);
  RuntimeUnlockObject(screen);

  ScreenAreas areas;
  ASSERT_TRUE(GetScreenAreas(0, &areas));
  EXPECT_EQ(800, areas.full.bottom);
  EXPECT_EQ(24, areas.available.top);
  EXPECT_EQ(800, areas.available.bottom);
  EXPECT_FALSE(GetScreenAreas(1, &areas));

  // The available area is (left 0, top 24, right 1280, bottom 800).
  const struct {
    int32_t mode;
    int16_t left, top, right, bottom;
    int16_t newLeft, newTop, newRight, newBottom;
  } cases[] = {
      {0, -10, 0, 90, 100, 2, 49, 102, 149},            // off the left, above the strip
      {0, 100, 30, 200, 130, 100, 49, 200, 149},        // never closer than 25 to the top
      {0, 1250, 780, 1350, 880, 1178, 698, 1278, 798},  // off the right and the bottom
      {0, 0, 0, 2000, 1000, 2, 49, 2002, 1049},         // too big: kept whole
      {1, 1250, 780, 1350, 880, 1178, 698, 1278, 798},
      {1, 0, 0, 2000, 1000, 2, 49, 1278, 798},          // too big: clipped
      {1, 300, 300, 400, 400, 300, 300, 400, 400},
      {2, 100, 100, 200, 900, 100, 100, 200, 798},
      {2, 100, 100, 200, 700, 100, 100, 200, 700},
      {3, 100, 10, 200, 300, 100, 26, 200, 300},
      {3, 100, 30, 200, 300, 100, 30, 200, 300},
      {4, 100, 10, 200, 300, 100, 10, 200, 300},        // no such mode: unchanged
  };
  for (const auto& c : cases) {
    VQ::Rect r;
    VQ::SetRect(&r, c.left, c.top, c.right, c.bottom);
    ConstrainRectToScreen(&r, c.mode);
    EXPECT_EQ(c.newLeft, r.left) << c.mode << " " << c.left << "," << c.top;
    EXPECT_EQ(c.newTop, r.top) << c.mode << " " << c.left << "," << c.top;
    EXPECT_EQ(c.newRight, r.right) << c.mode << " " << c.left << "," << c.top;
    EXPECT_EQ(c.newBottom, r.bottom) << c.mode << " " << c.left << "," << c.top;
  }
  VQ::Rect far;
  VQ::SetRect(&far, 5000, 5000, 5100, 5100);
  EXPECT_EQ(0, ScreenOfRect(far));
}

}  // namespace
