// A canvas whose Paint handler fills 1000 x 1000 pixels in stripes through its
// Graphics on every expose, against the same stripes filled by the expose
// handler of a bare GtkDrawingArea (scripts/bench.sh gives the run an X
// server). Each repaint invalidates the widget's GdkWindow, has GDK deliver
// the expose at once, and waits for the X server to have drawn it.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "support/StripePaint.h"
#include "windows/GtkDefaults.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/WindowPane.h"

namespace canvas_paint_bench {

constexpr int kSide = 1000;

extern "C" void CanvasBenchPaint(RuntimeObject*, RuntimeObject* g) { vqbench::PaintStripes(g, kSide); }

// Each pass opens the window, repaints it this many times and closes it; the
// canvas and the bare area take passes in turn, so that both see the same load.
constexpr int kRepaintsPerPass = 100;
constexpr int kPaintPasses = 20;

double CanvasRepaints() {
  static bool defaults = (InitIntrinsicClasses(), RegisterIntrinsicClass(GetCanvasDefinition()), InitGtkDefaults(), true);
  (void)defaults;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetCanvasDefinition());
  RuntimeInstallInstanceEventHandler(o, string("Paint").Storage(), reinterpret_cast<void*>(&CanvasBenchPaint));
  return vqbench::ControlRepaintSeconds(o, CanvasCreatePane, kSide, kRepaintsPerPass);
}

double BareDrawingAreaRepaints() { return vqbench::BareStripeRepaintSeconds(kSide, kRepaintsPerPass); }

vqbench::PairedPasses gPaints(CanvasRepaints, BareDrawingAreaRepaints, kPaintPasses);

VQ_PAIRED_BENCHMARKS(gPaints, BM_CanvasPaint, BM_CanvasBareDrawingAreaPaint, kPaintPasses, benchmark::kMicrosecond)

// An iteration is one pass, timed as the mean of its repaints.
VQ_BENCH_RATIO("BM_CanvasPaint/iterations:20/repeats:5/manual_time",
               "BM_CanvasBareDrawingAreaPaint/iterations:20/repeats:5/manual_time", 1.2);

}  // namespace canvas_paint_bench
