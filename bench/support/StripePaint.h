// The paint benchmarks' shared work: a square filled in ten vertical stripes of
// alternating colours, drawn either through a language Graphics (the side under
// test) or by a bare GTK expose handler (the baseline), in a window laid out as
// the host lays out its windows.
#pragma once

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdint>

#include "graphics/language/GraphicsObject.h"
#include "support/BenchDisplay.h"
#include "support/PassesInTurns.h"
#include "windows/panes/ControlObject.h"
#include "windows/panes/WindowPane.h"

namespace vqbench {

constexpr int kStripeCount = 10;
constexpr uint32_t kStripeColours[2] = {0xFF0000, 0x0000FF};

// Fills side x side through the Graphics, as a Paint handler would.
inline void PaintStripes(RuntimeObject* g, int side) {
  const int stripe = side / kStripeCount;
  for (int i = 0; i < kStripeCount; ++i) {
    graphicsForeColorSetter(g, 0, kStripeColours[i % 2]);
    RuntimeGraphicsFillRect(g, i * stripe, 0, stripe, side);
  }
}

// The baseline's expose handler; the side comes as the signal's data
// (GINT_TO_POINTER).
inline gboolean BareStripesExpose(GtkWidget* widget, GdkEventExpose*, gpointer sideData) {
  static GdkGC* gc = gdk_gc_new(widget->window);
  const int side = GPOINTER_TO_INT(sideData);
  const int stripe = side / kStripeCount;
  for (int i = 0; i < kStripeCount; ++i) {
    const uint32_t c = kStripeColours[i % 2];
    GdkColor colour = {0, guint16((c >> 16 & 0xFF) * 257), guint16((c >> 8 & 0xFF) * 257), guint16((c & 0xFF) * 257)};
    gdk_gc_set_rgb_fg_color(gc, &colour);
    gdk_draw_rectangle(widget->window, gc, TRUE, i * stripe, 0, stripe, side);
  }
  return FALSE;
}

// A window pane over a GtkWindow built as every host window is.
class StripeBenchWindow : public WindowPane {
 public:
  explicit StripeBenchWindow(int side) : WindowPane(VQ::Point{0, 0}, VQ::Point{side, side}) {
    BuildWindowWidgets();
    gtk_window_set_default_size(GetGtkWindow(), side, side);
    gtk_widget_show(GTK_WIDGET(GetGtkWindow()));
  }
};

// Paints the widget as an expose does, until the X server has drawn it.
inline void RepaintAndWait(GtkWidget* widget) {
  gdk_window_invalidate_rect(widget->window, nullptr, FALSE);
  gdk_window_process_updates(widget->window, FALSE);
  gdk_flush();
}

// The seconds one repaint takes, over this many of the widget.
inline double TimeRepaints(GtkWidget* widget, int repaints) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repaints; ++i) RepaintAndWait(widget);
  return SecondsSince(start) / repaints;
}

// The side under test: the control (a new object, released here) placed at the
// top left of a host-laid-out window, its pane made by createPane; use(widget)
// runs once the pane has been exposed, then the window closes.
template <typename Use>
void WithControlStripes(RuntimeObject* o, void (*createPane)(RuntimeObject*), int side, Use use) {
  auto* window = new StripeBenchWindow(side);
  ControlObject* c = AsControl(o);
  c->nativeWindow = window;
  c->bounds = VQ::Rect{0, 0, side, side};
  c->visible = 1;
  createPane(o);
  GtkWidget* widget = c->pane->GetWidget();
  WaitForExpose(widget);
  use(widget);
  window->Close();
  Pump();
  RuntimeUnlockObject(o);
}

// The baseline: a bare GtkDrawingArea painted by BareStripesExpose; use(area)
// runs once it has been exposed, then the window is destroyed.
template <typename Use>
void WithBareStripes(int side, Use use) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, side, side);
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(area, "expose-event", G_CALLBACK(BareStripesExpose), GINT_TO_POINTER(side));
  gtk_widget_show_all(window);
  WaitForExpose(area);
  use(area);
  gtk_widget_destroy(window);
  Pump();
}

// One pass of a paint pair's subject: the control's stripes repainted this many
// times; the seconds one repaint took.
inline double ControlRepaintSeconds(RuntimeObject* o, void (*createPane)(RuntimeObject*), int side, int repaints) {
  double seconds = 0;
  WithControlStripes(o, createPane, side, [&](GtkWidget* widget) { seconds = TimeRepaints(widget, repaints); });
  return seconds;
}

// One pass of its baseline: the bare area repainted this many times.
inline double BareStripeRepaintSeconds(int side, int repaints) {
  double seconds = 0;
  WithBareStripes(side, [&](GtkWidget* area) { seconds = TimeRepaints(area, repaints); });
  return seconds;
}

}  // namespace vqbench
