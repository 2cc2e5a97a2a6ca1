// A theme library that lacks one of the seven functions is not used: the frame
// services answer as without any library.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>

#include "windows/screens/FrameTheme.h"

namespace {

int32_t FrontWindowOfTextHeight() { return 14; }

TEST(FrameThemeIncomplete, LibraryMissingAFunctionIsRefused) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  SetFrontWindowMeasure(FrontWindowOfTextHeight);
  EXPECT_FALSE(FrameThemeAvailable());
  int32_t top = 0, left = 0, bottom = 0;
  SystemGetWindowMetrics(nullptr, 0, &top, &left, &bottom);
  EXPECT_EQ(0, top + left + bottom);
}

}  // namespace
