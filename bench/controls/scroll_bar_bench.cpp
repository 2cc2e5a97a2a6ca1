// Scroll bars (scripts/bench.sh gives the run an X server): 10,000
// programmatic Value changes on a shown ScrollBar (entry point, range model,
// the adjustment, the value-changed report through the router, which looks
// the ValueChanged handler up each time) against the same gtk_range_set_value
// calls on a bare GtkHScrollbar in a shown GtkFixed.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include "controls/scrollers/RangeControlObject.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/Window.h"

namespace {

// Times passes of value changes on a bar already on screen, once through the runtime's control and
// once straight through GTK. The first side makes a window class with two handlers from this file;
// the one for controls leaves the new bar in gBenchScrollBar, which the timed loop reads, so the
// window must be constructed first. Both sides use the same upper limit, steps and bar size, and
// open and close their window outside the time.
constexpr int kChanges = 10000;
constexpr int kRangeTop = 1000;

using vqbench::HaveDisplay;
using vqbench::Pump;
using vqbench::WaitForExpose;

RuntimeObject* gBenchScrollBar = nullptr;

void ScrollBarDesignLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 40, 40, 440, 140);
  w->visible = 1;
}

void ScrollBarDesignControls(RuntimeObject* window) {
  RuntimeObject* o = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(GetScrollBarDefinition()));
  ControlObject* c = AsControl(o);
  c->visible = c->enabled = 1;
  VQ::SetRect(&c->bounds, 10, 10, 310, 26);
  RangeControlObject* r = AsRangeControl(o);
  r->maximum = kRangeTop, r->lineStep = 1, r->pageStep = 10, r->liveScroll = 1;
  string name("Bar");
  WindowAddControl(window, name.Storage(), o);
  // The pointer takes no reference of its own, so it is for use only until the window closes; each
  // new window sets it again.
  gBenchScrollBar = o;
  RuntimeUnlockObject(o);
}

void BM_ScrollBarValueChanges(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  RuntimeClass* super = ObjectDefinition::GetRuntimeClass(GetWindowDefinition());
  // The benchmark library may call this function several times to settle the iteration count; the
  // static makes the class once, while every call opens a fresh window.
  static RuntimeClass* design = [super] {
    RuntimeClass* c = RuntimeNewClass(super, super->methodCount, super->interfaceCount, super->eventCount,
                                      super->namedMethodCount, super->propertyCount);
    c->name = string("BenchScrollBars").ExtractStringStorage();
    c->instanceSize = super->instanceSize;
    c->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&ScrollBarDesignLayout);
    c->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&ScrollBarDesignControls);
    return c;
  }();
  RuntimeObject* window = RuntimeNewObject(design);
  WindowDefaultConstructor(window);
  SyncAllWindows();
  WaitForExpose(AsWindowObject(window)->imp->GetWidget());
  // The value runs from 1 to 999, then 0, and i = 10,000 gives 0, so the next pass starts with 1.
  // Each call thus differs from the one before; GTK reports no change for an equal value.
  for (auto _ : state)
    for (int i = 1; i <= kChanges; ++i) scrollerPropSetter(gBenchScrollBar, kRangeValue, i % kRangeTop);
  TryCloseWindow(window, false);
  RuntimeUnlockObject(window);
  Pump();
}
BENCHMARK(BM_ScrollBarValueChanges)->Unit(benchmark::kMillisecond);

void BM_BareScrollbarSetValue(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* content = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), content);
  GtkWidget* bar = gtk_hscrollbar_new(nullptr);
  // A bar made without an adjustment starts with an empty range, so the range comes before any
  // value, which GTK would otherwise clamp to 0.
  gtk_range_set_range(GTK_RANGE(bar), 0, kRangeTop);
  gtk_range_set_increments(GTK_RANGE(bar), 1, 10);
  gtk_widget_set_size_request(bar, 300, 16);
  gtk_fixed_put(GTK_FIXED(content), bar, 10, 10);
  gtk_widget_show_all(window);
  WaitForExpose(content);
  for (auto _ : state)
    for (int i = 1; i <= kChanges; ++i) gtk_range_set_value(GTK_RANGE(bar), i % kRangeTop);
  gtk_widget_destroy(window);
  Pump();
}
BENCHMARK(BM_BareScrollbarSetValue)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_ScrollBarValueChanges", "BM_BareScrollbarSetValue", 1.5);

}  // namespace
