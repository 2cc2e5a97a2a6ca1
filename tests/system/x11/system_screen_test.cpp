// What the System object and the global functions read of the screen: the
// pointer after synthetic moves and presses, the colour of a root-window pixel
// (0 outside the screen), and the interface colours as bytes of 0xRRGGBB.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "support/XUser.h"
#include "system/GlobalFunctions.h"
#include "system/SystemClass.h"
#include "windows/UIColours.h"

namespace system_screen_test {

void Flush() {
  gdk_flush();
  while (gtk_events_pending()) gtk_main_iteration();
}

TEST(SystemScreen, PointerPositionAndButtonFollowSyntheticInput) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  const struct {
    int x, y;
    const char* action;  // after the move: "" nothing, "down" press button 1, "up" release it
    bool down;
  } steps[] = {{40, 50, "", false}, {200, 120, "down", true}, {210, 125, "up", false}};
  for (const auto& s : steps) {
    std::string command = "xdotool mousemove --sync " + std::to_string(s.x) + " " + std::to_string(s.y);
    if (*s.action) command += std::string(" mouse") + s.action + " 1";
    ASSERT_EQ(xuser::Run(command).status, 0) << command;
    Flush();
    EXPECT_EQ(getMouseX(nullptr, 0), s.x);
    EXPECT_EQ(getMouseY(nullptr, 0), s.y);
    EXPECT_EQ(getMouseDown(nullptr, 0), s.down ? 1 : 0) << s.action;
  }
}

TEST(SystemScreen, PixelReadsTheRootWindowAndZeroOutsideTheScreen) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // The root window painted one known colour.
  GdkWindow* root = gdk_get_default_root_window();
  GdkColor colour = {0, 0x3333, 0x6666, 0xCCCC};
  ASSERT_TRUE(gdk_colormap_alloc_color(gdk_screen_get_system_colormap(gdk_screen_get_default()), &colour, FALSE, TRUE));
  gdk_window_set_background(root, &colour);
  gdk_window_clear(root);
  Flush();
  int width = gdk_screen_width(), height = gdk_screen_height();
  const struct {
    int x, y;
    int32_t colour;
  } cases[] = {{5, 5, 0x3366CC}, {width - 1, height - 1, 0x3366CC}, {-1, 5, 0}, {width, 0, 0}, {5, height + 10, 0}};
  for (const auto& c : cases) EXPECT_EQ(systemPixel(nullptr, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(SystemScreen, InterfaceColoursAreTheirComponentsOver257) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  ForgetStyleColours();
  GtkStyle* style = gtk_style_new();
  style->bg[GTK_STATE_SELECTED].red = 65535;
  style->bg[GTK_STATE_SELECTED].green = 32896;
  style->bg[GTK_STATE_SELECTED].blue = 0;
  style->fg[GTK_STATE_INSENSITIVE].red = 257 * 0x12;
  style->fg[GTK_STATE_INSENSITIVE].green = 257 * 0x34;
  style->fg[GTK_STATE_INSENSITIVE].blue = 257 * 0x56 + 256;
  CaptureStyleColours(style);
  g_object_unref(style);
  EXPECT_EQ(getHilightColor(), 0xFF8000);
  EXPECT_EQ(GetDisabledTextColor(), 0x123456);
  ForgetStyleColours();
}

}  // namespace system_screen_test
