// Motion over a window whose pane list holds 1,000 panes, all under the
// pointer:
// - the handler's work after it has read the pointer (the cursor choice, one
//   pass over the list, and the moves handed to every pane) against the same
//   over 500 panes: about twice as long;
// - a whole motion event through GTK to the handler against a bare GTK motion
//   handler that reads the pointer the same way: reading the pointer from the
//   X server costs most of both.
// The cursor does not change between the events, so it is never set again
// ("cursor sets" stays 0). scripts/bench.sh gives the run an X server.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/window/Window.h"
#include "windows/window/WindowCursor.h"

namespace {

using vqbench::HaveDisplay;

int gCursorSets = 0;
void CountCursorSet(GdkWindow* window, GdkCursor* cursor) {
  ++gCursorSets;
  gdk_window_set_cursor(window, cursor);
}

using vqbench::Pump;

// A motion event at (50, 50) of the widget's GdkWindow, delivered as GTK delivers one.
void SendMotion(GtkWidget* widget) {
  GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
  event->motion.window = GDK_WINDOW(g_object_ref(widget->window));
  event->motion.x = 50;
  event->motion.y = 50;
  event->motion.time = GDK_CURRENT_TIME;
  gtk_widget_event(widget, event);
  gdk_event_free(event);
}

class BenchPane : public ContainerPane {
 public:
  explicit BenchPane(SubPane* parent) : ContainerPane(parent, 0, VQ::Point{0, 0}, VQ::Point{100, 100}) {}
};

// A shown window with the given number of panes; the first motion enters
// every pane and sets the cursor.
Window* WindowOfPanes(int64_t count) {
  Window* window = new Window(string("motion"), VQ::Point{100, 100}, VQ::Point{300, 400}, kWindowDocument, 0, true, 0);
  for (int64_t i = 0; i < count; ++i) new BenchPane(window);
  SyncAllWindows();
  while (!window->HasGdkWindow() || !gdk_window_is_viewable(GTK_WIDGET(window->GetGtkWindow())->window)) Pump();
  SendMotion(GTK_WIDGET(window->GetGtkWindow()));
  return window;
}

template <typename Motion>
void Measure(benchmark::State& state, Motion motion) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  CursorSetter previous = SetCursorSetter(CountCursorSet);
  Window* window = WindowOfPanes(state.range(0));
  gCursorSets = 0;
  for (auto _ : state) motion(window);
  state.counters["panes"] = double(window->PaneList().size());
  state.counters["cursor sets"] = gCursorSets;
  SetCursorSetter(previous);
  window->Close();
  Pump();
}

// What the motion handler does with the point it read.
void PassOverPanes(Window* window) {
  UpdateWindowCursor(window, 50, 50);
  window->MouseMove(50, 50);
}

void BM_MotionOverPanes1000(benchmark::State& state) { Measure(state, PassOverPanes); }
BENCHMARK(BM_MotionOverPanes1000)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MotionOverPanes500(benchmark::State& state) { Measure(state, PassOverPanes); }
BENCHMARK(BM_MotionOverPanes500)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_MotionEvent1000(benchmark::State& state) {
  Measure(state, [](Window* window) { SendMotion(GTK_WIDGET(window->GetGtkWindow())); });
}
BENCHMARK(BM_MotionEvent1000)->Arg(1000)->Unit(benchmark::kMicrosecond);

gboolean BareMotion(GtkWidget* widget, GdkEventMotion*, gpointer) {
  gint x = 0, y = 0;
  gdk_window_get_pointer(widget->window, &x, &y, nullptr);
  benchmark::DoNotOptimize(x + y);
  return FALSE;
}

void BM_BareGtkMotionHandler(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(BareMotion), nullptr);
  gtk_widget_show(window);
  while (!window->window || !gdk_window_is_viewable(window->window)) Pump();
  for (auto _ : state) SendMotion(window);
  gtk_widget_destroy(window);
  Pump();
}
BENCHMARK(BM_BareGtkMotionHandler)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_MotionOverPanes1000/1000", "BM_MotionOverPanes500/500", 2.4);
VQ_BENCH_RATIO("BM_MotionEvent1000/1000", "BM_BareGtkMotionHandler", 3);

}  // namespace
