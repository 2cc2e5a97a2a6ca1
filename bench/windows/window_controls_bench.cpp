// Windows of the language and their controls (scripts/bench.sh gives the run an
// X server):
// - opening a window whose design holds 200 canvases, from the creation of the
//   object to the first expose of its content, against the same 200 widgets
//   made in a bare GtkFixed (windowless, as canvases are), one window of each
//   in turn so that both see the same load, each timed until the X server has
//   handled all it asked and closed; one window of each opens before the
//   timing, so that what the first window loads (classes, theme, fonts, code
//   met for the first time) counts for neither side;
// - 1,000 controls added while the program runs under one name, against 500:
//   the window remembers how far each name's indexes are taken, so each
//   addition costs a constant and the whole grows with the count (2.2 leaves
//   room for the map's rehashing and the allocator).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "runtime/objects/RuntimeObject.h"
#include "support/BenchClasses.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/WindowClass.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/window/Window.h"

namespace {

constexpr int kDesignControls = 200;

using vqbench::HaveDisplay;
using vqbench::Subclass;
using vqbench::Pump;
using vqbench::WaitForExpose;

void DesignLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 40, 40, 640, 480);
  w->visible = 1;
}

// Twenty rows of ten canvases, 50 x 20 each.
void DesignCreateControls(RuntimeObject* window) {
  static RuntimeClass* canvas = ObjectDefinition::GetRuntimeClass(GetCanvasDefinition());
  string name("Cell");
  for (int i = 0; i < kDesignControls; ++i) {
    RuntimeObject* o = RuntimeNewObject(canvas);
    ControlObject* c = AsControl(o);
    c->index = i;
    c->visible = c->enabled = 1;
    VQ::SetRect(&c->bounds, int16_t(5 + 60 * (i % 10)), int16_t(5 + 22 * (i / 10)), int16_t(55 + 60 * (i % 10)),
                int16_t(25 + 22 * (i / 10)));
    WindowAddControl(window, name.Storage(), o);
    RuntimeUnlockObject(o);
  }
}

RuntimeClass* DesignClass() {
  static RuntimeClass* design = [] {
    RuntimeClass* c = Subclass(GetWindowDefinition(), "BenchDesign");
    c->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&DesignLayout);
    c->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&DesignCreateControls);
    return c;
  }();
  return design;
}

void OpenDesignedWindowOnce() {
  RuntimeObject* window = RuntimeNewObject(DesignClass());
  WindowDefaultConstructor(window);
  RuntimeViewWindow* view = AsWindowObject(window)->imp;
  SyncAllWindows();
  WaitForExpose(view->GetWidget());
  TryCloseWindow(window, false);
  RuntimeUnlockObject(window);
  Pump();
}

gboolean BareCellExposed(GtkWidget*, GdkEventExpose*, gpointer) { return FALSE; }

void OpenBareFixedOnce() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* outer = gtk_vbox_new(FALSE, 0);
  GtkWidget* content = gtk_fixed_new();
  gtk_box_pack_end(GTK_BOX(outer), content, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), outer);
  for (int i = 0; i < kDesignControls; ++i) {
    // A canvas is a windowless GtkFixed with a handler of its exposes.
    GtkWidget* cell = gtk_fixed_new();
    g_signal_connect(cell, "expose-event", G_CALLBACK(BareCellExposed), nullptr);
    gtk_widget_set_size_request(cell, 50, 20);
    gtk_fixed_put(GTK_FIXED(content), cell, 5 + 60 * (i % 10), 5 + 22 * (i / 10));
    gtk_widget_show(cell);
  }
  gtk_widget_show(content);
  gtk_widget_show(outer);
  gtk_window_move(GTK_WINDOW(window), 40, 40);
  gtk_window_resize(GTK_WINDOW(window), 600, 440);
  gtk_widget_show(window);
  WaitForExpose(content);
  gtk_widget_destroy(window);
  Pump();
}

double TimeDesignedWindow() { return vqbench::TimeThroughServer(OpenDesignedWindowOnce); }
double TimeBareFixed() { return vqbench::TimeThroughServer(OpenBareFixedOnce); }

constexpr int kDesignPasses = 30;
vqbench::PairedPasses gDesignedWindows(TimeDesignedWindow, TimeBareFixed, kDesignPasses);

VQ_PAIRED_BENCHMARKS(gDesignedWindows, BM_OpenDesignedWindow, BM_BareFixedWithWidgets, kDesignPasses,
                     benchmark::kMillisecond)

VQ_BENCH_RATIO("BM_OpenDesignedWindow/iterations:30/repeats:5/manual_time",
               "BM_BareFixedWithWidgets/iterations:30/repeats:5/manual_time", 1.5);

// A window whose native window closed: it keeps its control map and the flag
// that its design's controls exist, so controls added now get the lowest free
// index but no pane, and only the registration is measured.
RuntimeObject* ClosedWindow() {
  static RuntimeClass* plain = Subclass(GetWindowDefinition(), "BenchPlain");
  RuntimeObject* window = RuntimeNewObject(plain);
  TryCloseWindow(window, false);
  Pump();
  return window;
}

void AddUnderOneName(benchmark::State& state, int count) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  static RuntimeClass* control = ObjectDefinition::GetRuntimeClass(GetRectControlDefinition());
  string name("Row");
  for (auto _ : state) {
    state.PauseTiming();
    RuntimeObject* window = ClosedWindow();
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      RuntimeObject* o = RuntimeNewObject(control);
      WindowAddControl(window, name.Storage(), o);
      RuntimeUnlockObject(o);
    }
    RuntimeUnlockObject(window);
  }
}

void BM_AddThousandControls(benchmark::State& state) { AddUnderOneName(state, 1000); }
BENCHMARK(BM_AddThousandControls)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

void BM_AddFiveHundredControls(benchmark::State& state) { AddUnderOneName(state, 500); }
BENCHMARK(BM_AddFiveHundredControls)->Unit(benchmark::kMillisecond)->Repetitions(vqbench::kNoisyRuns);

VQ_BENCH_RATIO("BM_AddThousandControls/repeats:5", "BM_AddFiveHundredControls/repeats:5", 2.2);

}  // namespace
