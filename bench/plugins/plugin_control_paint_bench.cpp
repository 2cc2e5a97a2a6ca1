// A plug-in control's pane painting a 500 x 500 pattern through the behaviour's
// drawing slot on every expose, against the same pattern painted by the expose
// handler of a bare GtkDrawingArea (scripts/bench.sh gives the run an X
// server). Each iteration invalidates the widget, has GDK deliver the expose at
// once, and waits for the X server to have drawn it.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "plugins/PluginControls.h"
#include "plugins/PluginLoader.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/StripePaint.h"
#include "windows/GtkDefaults.h"
#include "windows/panes/WindowPane.h"

namespace plugin_control_paint_bench {

constexpr int kSide = 500;

void PaintStripes(RuntimeObject*, RuntimeObject* g) { vqbench::PaintStripes(g, kSide); }

void BM_PluginControlPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  static bool defaults = (InitGtkDefaults(), true);
  (void)defaults;
  static VORNcontrolBehaviour behaviour = {};
  static VORNcontrol record = {};
  static LoadedPlugin plugin = {};
  if (!FindPluginControl(string("BenchStripes"))) {
    behaviour.draw = PaintStripes;
    record.version = 4;
    record.name = "BenchStripes";
    record.behaviour = &behaviour;
    SetLoadingPlugin(&plugin);
    PluginRegisterControl(&record);
    SetLoadingPlugin(nullptr);
  }
  auto* window = new vqbench::StripeBenchWindow(kSide);
  RuntimeObject* o = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(FindPluginControl(string("BenchStripes"))));
  ControlObject* c = AsControl(o);
  c->nativeWindow = window;
  c->bounds = VQ::Rect{0, 0, kSide, kSide};
  c->visible = 1;
  CustomControlCreatePane(o);
  GtkWidget* widget = c->pane->GetWidget();
  vqbench::WaitForExpose(widget);
  for (auto _ : state) vqbench::RepaintAndWait(widget);
  window->Close();
  vqbench::Pump();
  RuntimeUnlockObject(o);
}
BENCHMARK(BM_PluginControlPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_DrawingAreaPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kSide, kSide);
  gtk_container_add(GTK_CONTAINER(window), area);
  g_signal_connect(area, "expose-event", G_CALLBACK(vqbench::BareStripesExpose), GINT_TO_POINTER(kSide));
  gtk_widget_show_all(window);
  vqbench::WaitForExpose(area);
  for (auto _ : state) vqbench::RepaintAndWait(area);
  gtk_widget_destroy(window);
  vqbench::Pump();
}
BENCHMARK(BM_DrawingAreaPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// Repetitions and UseRealTime give the runs these names; the ratio is of their medians.
VQ_BENCH_RATIO("BM_PluginControlPaint/repeats:5/real_time", "BM_DrawingAreaPaint/repeats:5/real_time", 1.2);

}  // namespace plugin_control_paint_bench
