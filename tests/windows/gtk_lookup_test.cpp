// Finding GTK functions by name, and hiding them for callers' fallbacks.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstring>

#include "windows/GtkLookup.h"

namespace {

bool HideCheckVersion(const char* name) { return strcmp(name, "gtk_check_version") == 0; }

TEST(LookupGtkFunction, FindsHidesAndRefuses) {
  int32_t opened = GtkLibraryOpenCount();
  EXPECT_EQ(nullptr, LookupGtkFunction(2, "gtk_check_version"));
  EXPECT_EQ(nullptr, LookupGtkFunction(-1, "gtk_check_version"));
  EXPECT_EQ(opened, GtkLibraryOpenCount());

  using CheckVersion = const gchar* (*)(guint, guint, guint);
  auto check = reinterpret_cast<CheckVersion>(LookupGtkFunction(0, "gtk_check_version"));
  ASSERT_NE(nullptr, check);
  EXPECT_EQ(nullptr, check(2, 0, 0));  // this GTK is at least 2.0.0
  EXPECT_NE(nullptr, check(9, 0, 0));
  EXPECT_NE(nullptr, LookupGtkFunction(1, "gdk_beep"));
  EXPECT_EQ(nullptr, LookupGtkFunction(0, "gtk_no_such_function"));

  GtkFunctionFilter previous = SetGtkFunctionFilter(HideCheckVersion);
  EXPECT_EQ(nullptr, LookupGtkFunction(0, "gtk_check_version"));
  EXPECT_NE(nullptr, LookupGtkFunction(0, "gtk_widget_show"));
  SetGtkFunctionFilter(previous);
  // Each library was opened once, however often it was asked.
  EXPECT_LE(GtkLibraryOpenCount(), opened + 2);
  LookupGtkFunction(0, "gtk_widget_show");
  LookupGtkFunction(1, "gdk_beep");
  EXPECT_LE(GtkLibraryOpenCount(), opened + 2);
}

}  // namespace
