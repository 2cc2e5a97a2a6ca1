// The frame binding through the stand-in theme library, which this test binary
// alone finds on its library path: the borders of both frame kinds and the
// System object's window metrics by frame type.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>

#include "windows/screens/FrameTheme.h"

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

}  // namespace
