// Hiding and showing the root of a pane tree passes through every pane once:
// a tree of 1,000 panes against one of 500 takes about twice as long. The
// panes have real GtkFixed widgets in the content area of a window that is not
// shown (scripts/bench.sh gives the run an X server).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <vector>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "windows/panes/WindowPane.h"
// The window of the sub-pane tests: a GtkWindow laid out as the native window's.
#include "../../tests/windows/x11/pane_fixture.h"

namespace {

using vqbench::HaveDisplay;

class BenchPane : public ContainerPane {
 public:
  explicit BenchPane(SubPane* parent) : ContainerPane(parent, 0, VQ::Point{0, 0}, VQ::Point{10, 10}) {
    SetWidget(gtk_fixed_new());
    AttachWidgetToWindow(true);
  }
};

// A tree of the given number of panes under one root, ten children a pane.
void HideAndShowTree(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  auto* window = new panes::TestWindow(400, 400);
  std::vector<BenchPane*> panes;
  panes.push_back(new BenchPane(window));
  for (int64_t i = 1; i < state.range(0); ++i) panes.push_back(new BenchPane(panes[size_t((i - 1) / 10)]));
  for (auto _ : state) {
    panes[0]->SetVisible(false);
    panes[0]->SetVisible(true);
  }
  state.counters["panes"] = double(panes.size());
  window->Dispose();
}

void BM_ShowHideTree1000(benchmark::State& state) { HideAndShowTree(state); }
BENCHMARK(BM_ShowHideTree1000)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ShowHideTree500(benchmark::State& state) { HideAndShowTree(state); }
BENCHMARK(BM_ShowHideTree500)->Arg(500)->Unit(benchmark::kMicrosecond);

VQ_BENCH_RATIO("BM_ShowHideTree1000/1000", "BM_ShowHideTree500/500", 2.4);

}  // namespace
