// A plug-in control's pane painting a 500 x 500 pattern through the behaviour's
// drawing slot on every expose, against the same pattern painted by the expose
// handler of a bare GtkDrawingArea (scripts/bench.sh gives the run an X
// server). Each iteration invalidates the widget, has GDK deliver the expose at
// once, and waits for the X server to have drawn it.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "plugins/controls/PluginControls.h"
#include "plugins/loading/PluginLoader.h"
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
  RuntimeObject* o = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(FindPluginControl(string("BenchStripes"))));
  vqbench::MeasureControlRepaints(state, o, CustomControlCreatePane, kSide);
}
BENCHMARK(BM_PluginControlPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_DrawingAreaPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  vqbench::MeasureBareStripeRepaints(state, kSide);
}
BENCHMARK(BM_DrawingAreaPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// Repetitions and UseRealTime give the runs these names; the ratio is of their medians.
VQ_BENCH_RATIO("BM_PluginControlPaint/repeats:5/real_time", "BM_DrawingAreaPaint/repeats:5/real_time", 1.2);

}  // namespace plugin_control_paint_bench
