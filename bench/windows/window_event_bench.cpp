// Firing a window event through the window view (the panes locked, the handler
// found through the event's hook, called with the object first, the panes
// unlocked), against calling the same handler directly: the cost of the road
// every event takes (scripts/bench.sh gives the run an X server).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "runtime/objects/ClassDescription.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObjectEvents.h"

namespace {

int64_t gDrags = 0;

extern "C" void BenchMouseDrag(RuntimeObject*, int32_t h, int32_t v) { gDrags += h + v; }

using vqbench::HaveDisplay;

RuntimeClass* BenchWindowClass() {
  static RuntimeClass* cls = [] {
    static ObjectDefinition definition;
    ClassDescription description = {};
    description.className = "BenchWindow";
    description.objectSize = std::max(kWindowInstanceSize, int32_t(sizeof(WindowObject)));
    description.events = WindowEventDescriptors();
    description.eventCount = kWindowEventCount;
    RuntimeClass* c = ObjectDefinition::GetRuntimeClass(DefineBuiltinClass(definition, description));
    c->eventTable[kWindowMouseDrag].vector = reinterpret_cast<void*>(&BenchMouseDrag);
    return c;
  }();
  return cls;
}

void BM_MouseDragThroughWindowView(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  RuntimeObject* window = RuntimeNewObject(BenchWindowClass());
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 100, 100, 400, 300);
  w->visible = 1;
  CreateWindowImp(window);
  RuntimeViewWindow* view = w->imp;
  int h = 0;
  for (auto _ : state) view->MouseDrag(++h & 255, 7);
  TryCloseWindow(window, false);
  RuntimeUnlockObject(window);
}
BENCHMARK(BM_MouseDragThroughWindowView);

void BM_MouseDragHandlerDirectly(benchmark::State& state) {
  RuntimeObject* window = RuntimeNewObject(BenchWindowClass());
  // Read through a volatile pointer, so the call stays an indirect call as on the road.
  void (*volatile handler)(RuntimeObject*, int32_t, int32_t) =
      reinterpret_cast<void (*)(RuntimeObject*, int32_t, int32_t)>(
          BenchWindowClass()->eventTable[kWindowMouseDrag].vector);
  int h = 0;
  for (auto _ : state) handler(window, ++h & 255, 7);
  RuntimeUnlockObject(window);
}
BENCHMARK(BM_MouseDragHandlerDirectly);

// A report of the overhead rather than a bound: the road locks and unlocks the
// window's pane chain and looks the handler up by index.
VQ_BENCH_RATIO("BM_MouseDragThroughWindowView", "BM_MouseDragHandlerDirectly", 20.0);

}  // namespace
