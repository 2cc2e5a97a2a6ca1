// Native windows against bare GTK (scripts/bench.sh gives the run an X server):
// - a turn of the window step with 50 shown windows and nothing changed, against
//   50 bare gdk_window_get_origin calls with reads of the same allocations;
// - creating and showing a window up to its first expose, then closing it,
//   against a bare GtkWindow with the same widget tree, presented as it is
//   shown (raised and given the focus, as a window shown at a place of its
//   own is): one window of each in turn, so that both see the same load, each
//   timed until the X server has handled all it asked (one window of each
//   before the timing, so that first-time work counts for neither side).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <vector>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

namespace {

constexpr int kWindows = 50;

using vqbench::HaveDisplay;
using vqbench::Pump;

Window* NewWindow(int i) {
  return new Window(string("bench"), VQ::Point{50 + i, 10 + i}, VQ::Point{250 + i, 310 + i}, kWindowDocument, 0,
                    true, 0);
}

void BM_SyncAllWindows(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  std::vector<Window*> windows;
  for (int i = 0; i < kWindows; ++i) windows.push_back(NewWindow(i));
  SyncAllWindows();
  Pump();
  SyncAllWindows();
  for (auto _ : state) SyncAllWindows();
  for (Window* w : windows) w->Close();
}
BENCHMARK(BM_SyncAllWindows)->Unit(benchmark::kMicrosecond);

void BM_BareOrigins(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  std::vector<GtkWidget*> windows;
  for (int i = 0; i < kWindows; ++i) {
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_resize(GTK_WINDOW(w), 300, 200);
    gtk_widget_show(w);
    windows.push_back(w);
  }
  Pump();
  int64_t sum = 0;
  for (auto _ : state) {
    for (GtkWidget* w : windows) {
      gint x = 0, y = 0;
      gdk_window_get_origin(w->window, &x, &y);
      sum += x + y + w->allocation.width + w->allocation.height + GTK_WIDGET_VISIBLE(w);
    }
  }
  benchmark::DoNotOptimize(sum);
  for (GtkWidget* w : windows) gtk_widget_destroy(w);
}
BENCHMARK(BM_BareOrigins)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_SyncAllWindows", "BM_BareOrigins", 2.0);

using vqbench::WaitForExpose;

void CreateAndShowOnce() {
  Window* w = NewWindow(0);
  GtkWidget* content = w->GetWidget();
  SyncAllWindows();
  WaitForExpose(content);
  w->Close();
  Pump();
}

void BareGtkWindowOnce() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* outer = gtk_vbox_new(FALSE, 0);
  GtkWidget* bars = gtk_vbox_new(FALSE, 0);
  GtkWidget* content = gtk_fixed_new();
  gtk_box_pack_start(GTK_BOX(outer), bars, FALSE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(outer), content, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), outer);
  gtk_widget_show(bars);
  gtk_widget_show(content);
  gtk_widget_show(outer);
  gtk_window_move(GTK_WINDOW(window), 10, 50);
  gtk_window_resize(GTK_WINDOW(window), 300, 200);
  gtk_widget_show(window);
  // The window's show moves it to its place and presents it.
  gtk_window_present(GTK_WINDOW(window));
  WaitForExpose(content);
  gtk_widget_destroy(window);
  Pump();
}

double TimeCreateAndShow() { return vqbench::TimeThroughServer(CreateAndShowOnce); }
double TimeBareGtkWindow() { return vqbench::TimeThroughServer(BareGtkWindowOnce); }

constexpr int kShowPasses = 200;
vqbench::PairedPasses gShownWindows(TimeCreateAndShow, TimeBareGtkWindow, kShowPasses);

VQ_PAIRED_BENCHMARKS(gShownWindows, BM_CreateAndShowWindow, BM_BareGtkWindow, kShowPasses, benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_CreateAndShowWindow/iterations:200/repeats:5/manual_time",
               "BM_BareGtkWindow/iterations:200/repeats:5/manual_time", 1.2);

}  // namespace
