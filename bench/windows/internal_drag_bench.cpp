// The processor time of an internal drag held still for two seconds (started
// in a window's button press, the first button held down through XTest,
// nothing moving) against a loop of
// non-blocking GTK iterations for the same two seconds: the drag waits for
// events and looks at the pointer a few times a second, so it uses at most
// 1/100 of the spinning loop's time. The figures are processor seconds.
// scripts/bench.sh gives the run an X server; xdotool holds the button.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/drag/DragAndDrop.h"
#include "windows/drag/DragItem.h"

namespace {

constexpr guint kHeldMs = 2000;

using vqbench::HaveDisplay;

double ProcessorSeconds() {
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr guint kSettleMs = 100;

// Processor seconds at the start of the still period, and spent in it.
double gStillStart = 0;
double gDragSeconds = 0;

gboolean StartStill(gpointer) {
  gStillStart = ProcessorSeconds();
  return FALSE;
}

gboolean EndDrag(gpointer) {
  gDragSeconds = ProcessorSeconds() - gStillStart;
  StopInternalDrag();
  return FALSE;
}

// As a pane's mouse-down does: the drag starts inside the button press; the
// figure is the time after the drag has settled.
gboolean Pressed(GtkWidget*, GdkEventButton*, gpointer item) {
  g_timeout_add(kSettleMs, StartStill, nullptr);
  g_timeout_add(kSettleMs + kHeldMs, EndDrag, nullptr);
  RunInternalDrag(static_cast<RuntimeObject*>(item));
  return TRUE;
}

void BM_InternalDragHeldStill(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  RuntimeObject* item = CreateDragItemForRect(0, 0, 10, 10);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(window, "button-press-event", G_CALLBACK(Pressed), item);
  gtk_widget_show(window);
  while (!window->window || !gdk_window_is_viewable(window->window) || gtk_events_pending()) gtk_main_iteration();
  gdk_display_sync(gdk_display_get_default());
  for (auto _ : state) {
    gDragSeconds = -1;
    if (system("xdotool mousemove --sync 50 50 mousedown 1") != 0) return state.SkipWithError("no xdotool");
    while (gDragSeconds < 0) gtk_main_iteration();
    if (system("xdotool mouseup 1") != 0) state.SkipWithError("button stays down");
    state.SetIterationTime(gDragSeconds);
  }
  gtk_widget_destroy(window);
  RuntimeUnlockObject(item);
}
BENCHMARK(BM_InternalDragHeldStill)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SpinningIterations(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  for (auto _ : state) {
    double start = ProcessorSeconds();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHeldMs);
    while (std::chrono::steady_clock::now() < end) gtk_main_iteration_do(FALSE);
    state.SetIterationTime(ProcessorSeconds() - start);
  }
}
BENCHMARK(BM_SpinningIterations)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_InternalDragHeldStill/iterations:1/manual_time", "BM_SpinningIterations/iterations:1/manual_time",
               0.01);

}  // namespace
