// Panes for drawing tests and benchmarks: one over a GDK pixmap (an offscreen pane: not a
// sub-pane, no widget) and one over the GdkWindow of a GtkFixed in a shown
// window; both read their pixels back with gdk_pixbuf_get_from_drawable.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "graphics/panes/Pane.h"

namespace canvas {

constexpr int kSize = 120;

// A pixel as 0xRRGGBB.
struct Pixels {
  int width = 0, height = 0;
  GdkPixbuf* pixbuf = nullptr;
  ~Pixels() {
    if (pixbuf) g_object_unref(pixbuf);
  }
  uint32_t At(int x, int y) const {
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                      x * gdk_pixbuf_get_n_channels(pixbuf);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  // Not white: drawn on (text is anti-aliased, so any darkening counts).
  bool Ink(int x, int y) const { return (At(x, y) & 0xF0F0F0) != 0xF0F0F0; }
  // The bounding box of the ink inside the area, or false when there is none.
  bool InkBox(int x0, int y0, int x1, int y1, int* left, int* top, int* right, int* bottom) const {
    *left = *top = 1 << 20, *right = *bottom = -1;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
        if (Ink(x, y)) {
          *left = std::min(*left, x), *top = std::min(*top, y);
          *right = std::max(*right, x), *bottom = std::max(*bottom, y);
        }
    return *right >= 0;
  }
};

inline void Read(GdkDrawable* drawable, Pixels* out) {
  gdk_drawable_get_size(drawable, &out->width, &out->height);
  out->pixbuf = gdk_pixbuf_get_from_drawable(nullptr, drawable, gdk_colormap_get_system(), 0, 0, 0, 0, out->width,
                                             out->height);
}

inline void ClearWhite(GdkDrawable* drawable, GdkGC* gc) {
  GdkColor white = {0, 0xFFFF, 0xFFFF, 0xFFFF};
  gdk_gc_set_rgb_fg_color(gc, &white);
  gdk_gc_set_clip_rectangle(gc, nullptr);
  int w, h;
  gdk_drawable_get_size(drawable, &w, &h);
  gdk_draw_rectangle(drawable, gc, TRUE, 0, 0, w, h);
}

// An offscreen pane over a pixmap, cleared to white.
class PixmapPane : public Pane {
 public:
  explicit PixmapPane(int width = kSize, int height = kSize) : Pane(VQ::Point{0, 0}, VQ::Point{height, width}) {
    mPixmap = gdk_pixmap_new(gdk_get_default_root_window(), width, height, -1);
    mGC = gdk_gc_new(mPixmap);
    ClearWhite(mPixmap, mGC);
  }
  ~PixmapPane() override {
    g_object_unref(mGC);
    g_object_unref(mPixmap);
  }
  GdkGC* GetGC() override { return mGC; }
  GdkDrawable* GetGdkWindow() override { return mPixmap; }

 private:
  GdkPixmap* mPixmap;
  GdkGC* mGC;
};

inline void Pump() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// A pane over a GtkFixed with a window of its own, in a shown top-level window.
class FixedPane : public Pane {
 public:
  FixedPane() : Pane(VQ::Point{0, 0}, VQ::Point{kSize, kSize}) {
    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    mFixed = gtk_fixed_new();
    gtk_fixed_set_has_window(GTK_FIXED(mFixed), TRUE);
    gtk_widget_set_size_request(mFixed, kSize, kSize);
    gtk_container_add(GTK_CONTAINER(mWindow), mFixed);
    gtk_widget_show_all(mWindow);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gdk_window_is_viewable(mFixed->window) && std::chrono::steady_clock::now() < deadline) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Pump();
    mGC = gdk_gc_new(mFixed->window);
    ClearWhite(mFixed->window, mGC);
  }
  ~FixedPane() override {
    g_object_unref(mGC);
    gtk_widget_destroy(mWindow);
  }
  GdkGC* GetGC() override { return mGC; }
  GdkDrawable* GetGdkWindow() override { return mFixed->window; }
  GtkWidget* Widget() const { return mFixed; }

 private:
  GtkWidget* mWindow;
  GtkWidget* mFixed;
  GdkGC* mGC;
};

}  // namespace canvas
