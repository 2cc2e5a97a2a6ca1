// A plug-in control's pane painting a 500 x 500 pattern through the behaviour's
// drawing slot on every expose, against the same pattern painted by the expose
// handler of a bare GtkDrawingArea (scripts/bench.sh gives the run an X
// server). Each repaint invalidates the widget, has GDK deliver the expose at
// once, and waits for the X server to have drawn it.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "graphics/language/GraphicsObject.h"
#include "plugins/controls/PluginControls.h"
#include "plugins/loading/PluginLoader.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PairedPasses.h"
#include "support/StripePaint.h"
#include "windows/GtkDefaults.h"
#include "windows/panes/WindowPane.h"

namespace plugin_control_paint_bench {

constexpr int kSide = 500;

void PaintStripes(RuntimeObject*, RuntimeObject* g) { vqbench::PaintStripes(g, kSide); }

// Each pass opens the window, repaints it this many times and closes it; the
// plug-in control and the bare area take passes in turn, so that both see the
// same load.
constexpr int kRepaintsPerPass = 100;
constexpr int kPaintPasses = 20;

// The plug-in's control class, registered once as a loading plug-in does.
RuntimeClass* StripesClass() {
  static RuntimeClass* made = [] {
    InitGtkDefaults();
    static VORNcontrolBehaviour behaviour = {};
    static VORNcontrol record = {};
    static LoadedPlugin plugin = {};
    behaviour.draw = PaintStripes;
    record.version = 4;
    record.name = "BenchStripes";
    record.behaviour = &behaviour;
    SetLoadingPlugin(&plugin);
    PluginRegisterControl(&record);
    SetLoadingPlugin(nullptr);
    return ObjectDefinition::GetRuntimeClass(FindPluginControl(string("BenchStripes")));
  }();
  return made;
}

double PluginControlRepaints() {
  RuntimeObject* o = RuntimeNewObject(StripesClass());
  return vqbench::ControlRepaintSeconds(o, CustomControlCreatePane, kSide, kRepaintsPerPass);
}

double BareDrawingAreaRepaints() { return vqbench::BareStripeRepaintSeconds(kSide, kRepaintsPerPass); }

vqbench::PairedPasses gPaints(PluginControlRepaints, BareDrawingAreaRepaints, kPaintPasses);

VQ_PAIRED_BENCHMARKS(gPaints, BM_PluginControlPaint, BM_DrawingAreaPaint, kPaintPasses, benchmark::kMicrosecond)

// An iteration is one pass, timed as the mean of its repaints.
VQ_BENCH_RATIO("BM_PluginControlPaint/iterations:20/repeats:5/manual_time",
               "BM_DrawingAreaPaint/iterations:20/repeats:5/manual_time", 1.2);

}  // namespace plugin_control_paint_bench
