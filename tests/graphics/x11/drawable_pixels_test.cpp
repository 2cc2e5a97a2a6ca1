// Reading pixels back: the same pixels GDK's own read gives, and no X event left
// behind for the loop (GDK's tiled copy left one per 256 x 64 tile).
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstring>
#include <ostream>

#include "graphics/gtk/DrawablePixels.h"

namespace drawable_pixels_test {

// Handles every event GDK has or the server has sent, without blocking.
void DrainEvents() {
  gdk_flush();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool SamePixels(GdkPixbuf* a, GdkPixbuf* b) {
  int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  if (width != gdk_pixbuf_get_width(b) || height != gdk_pixbuf_get_height(b)) return false;
  int bytes = width * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < height; ++y)
    if (std::memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                    gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b), bytes) != 0)
      return false;
  return true;
}

// Paints stripes so every tile of the read differs from its neighbours.
void Paint(GdkDrawable* drawable, int width, int height) {
  GdkGC* gc = gdk_gc_new(drawable);
  for (int x = 0; x < width; x += 10) {
    GdkColor colour = {0, guint16(x * 97 % 0xFFFF), guint16(x * 31 % 0xFFFF), guint16(0xFFFF - x * 53 % 0xFFFF)};
    gdk_gc_set_rgb_fg_color(gc, &colour);
    gdk_draw_rectangle(drawable, gc, TRUE, x, 0, 10, height);
  }
  g_object_unref(gc);
}

struct Source {
  const char* name;
  bool window;
};
void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

class DrawablePixels : public testing::TestWithParam<Source> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_P(DrawablePixels, ReadsWhatGdkReadsAndLeavesNoEvent) {
  // Three tiles across and three down, the last ones partial.
  constexpr int kWidth = 700, kHeight = 150;
  GtkWidget* toplevel = nullptr;
  GdkDrawable* drawable = nullptr;
  if (GetParam().window) {
    toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_app_paintable(toplevel, TRUE);
    gtk_window_set_default_size(GTK_WINDOW(toplevel), kWidth, kHeight);
    gtk_widget_show_now(toplevel);
    drawable = toplevel->window;
    // Nothing repaints the window after the stripes.
    gdk_window_set_back_pixmap(drawable, nullptr, FALSE);
    DrainEvents();
  } else {
    drawable = gdk_pixmap_new(gdk_get_default_root_window(), kWidth, kHeight, -1);
  }
  Paint(drawable, kWidth, kHeight);
  GdkPixbuf* expected = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
  ASSERT_NE(gdk_pixbuf_get_from_drawable(expected, drawable, nullptr, 0, 0, 0, 0, kWidth, kHeight), nullptr);
  DrainEvents();

  GdkPixbuf* read = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
  EXPECT_EQ(CopyDrawablePixels(read, drawable, nullptr, 0, 0, 0, 0, kWidth, kHeight), read);
  EXPECT_FALSE(gdk_events_pending());
  EXPECT_TRUE(SamePixels(read, expected));
  // A part of the drawable lands at an offset of the pixbuf.
  GdkPixbuf* part = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 300, 100);
  gdk_pixbuf_fill(part, 0);
  ASSERT_EQ(CopyDrawablePixels(part, drawable, nullptr, 250, 20, 10, 5, 290, 95), part);
  EXPECT_FALSE(gdk_events_pending());
  GdkPixbuf* expectedPart = gdk_pixbuf_new_subpixbuf(expected, 250, 20, 290, 95);
  GdkPixbuf* readPart = gdk_pixbuf_new_subpixbuf(part, 10, 5, 290, 95);
  EXPECT_TRUE(SamePixels(readPart, expectedPart));

  for (GdkPixbuf* p : {expected, read, part, expectedPart, readPart}) g_object_unref(p);
  if (toplevel)
    gtk_widget_destroy(toplevel);
  else
    g_object_unref(drawable);
  DrainEvents();
}

INSTANTIATE_TEST_SUITE_P(Sources, DrawablePixels,
                         testing::Values(Source{"Pixmap", false}, Source{"ShownWindow", true}),
                         [](const testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace drawable_pixels_test
