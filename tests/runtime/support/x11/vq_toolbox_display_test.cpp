// The double-click interval and the beep with a display: the interval comes from
// GTK's "gtk-double-click-time" setting and is read once.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "runtime/support/VQToolbox.h"

namespace {

TEST(VQToolboxDisplay, DoubleClickTimeIsReadFromGtkOnce) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkSettings* settings = gtk_settings_get_default();
  ASSERT_NE(settings, nullptr);
  gtk_settings_set_long_property(settings, "gtk-double-click-time", 400, "test");
  EXPECT_EQ(VQ::GetDblTime(), 24u);
  gtk_settings_set_long_property(settings, "gtk-double-click-time", 1000, "test");
  EXPECT_EQ(VQ::GetDblTime(), 24u) << "the first reading is kept";
  VQ::SysBeep(10);
}

}  // namespace
