// The X display and the GTK loop of the benchmarks that draw or open windows
// (scripts/bench.sh gives the run an X server). A benchmark without a display
// skips itself:
//
//   if (!HaveDisplay()) return state.SkipWithError("no X display");
#pragma once

#include <gtk/gtk.h>

namespace vqbench {

// GTK started once on the default display; false where there is none.
inline bool HaveDisplay() {
  static bool display = gtk_init_check(nullptr, nullptr);
  return display;
}

// Turns the GTK loop until nothing is pending.
inline void Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Waits until the X server has handled every request sent so far and the
// GTK loop has nothing pending: what an earlier pass left the server to do is
// done before the next one starts.
inline void WaitForIdleServer() {
  Pump();
  gdk_display_sync(gdk_display_get_default());
  Pump();
}

inline gboolean MarkExposed(GtkWidget*, GdkEventExpose*, gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return FALSE;
}

// Turns the GTK loop until the widget has been exposed once.
inline void WaitForExpose(GtkWidget* widget) {
  bool exposed = false;
  gulong id = g_signal_connect(widget, "expose-event", G_CALLBACK(MarkExposed), &exposed);
  while (!exposed) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(widget, id);
}

}  // namespace vqbench
