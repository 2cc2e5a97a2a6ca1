// A canvas whose Paint handler fills 1000 x 1000 pixels in stripes through its
// Graphics on every expose, against the same stripes filled by the expose
// handler of a bare GtkDrawingArea (scripts/bench.sh gives the run an X
// server). Each iteration invalidates the widget's GdkWindow, has GDK deliver
// the expose at once, and waits for the X server to have drawn it.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/StripePaint.h"
#include "windows/GtkDefaults.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/WindowPane.h"

namespace canvas_paint_bench {

constexpr int kSide = 1000;

extern "C" void CanvasBenchPaint(RuntimeObject*, RuntimeObject* g) { vqbench::PaintStripes(g, kSide); }

void BM_CanvasPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  static bool defaults = (InitIntrinsicClasses(), RegisterIntrinsicClass(GetCanvasDefinition()), InitGtkDefaults(), true);
  (void)defaults;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetCanvasDefinition());
  RuntimeInstallInstanceEventHandler(o, string("Paint").Storage(), reinterpret_cast<void*>(&CanvasBenchPaint));
  vqbench::MeasureControlRepaints(state, o, CanvasCreatePane, kSide);
}
BENCHMARK(BM_CanvasPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

void BM_CanvasBareDrawingAreaPaint(benchmark::State& state) {
  if (!vqbench::HaveDisplay()) return state.SkipWithError("no X display");
  vqbench::MeasureBareStripeRepaints(state, kSide);
}
BENCHMARK(BM_CanvasBareDrawingAreaPaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);

// Repetitions and UseRealTime give the runs these names; the ratio is of their medians.
VQ_BENCH_RATIO("BM_CanvasPaint/repeats:5/real_time", "BM_CanvasBareDrawingAreaPaint/repeats:5/real_time", 1.2);

}  // namespace canvas_paint_bench
