// Windows and dialogs against their bare GTK counterparts in turns (see
// PassesInTurns.h): every pass starts from an idle X server, and a pair
// without a display skips itself.
//
//   vqbench::PairedPasses gDialogs(ShowSubjectOnce, ShowBaselineOnce, 100, "the dialog was not exposed");
//   VQ_PAIRED_BENCHMARKS(gDialogs, BM_Subject, BM_Baseline, 100, benchmark::kMillisecond)
//
// The names of the runs are then "BM_Subject/iterations:100/repeats:5/manual_time"
// and the same for the baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace vqbench {

inline const char* NoDisplay() { return HaveDisplay() ? nullptr : "no X display"; }

// One pass from an idle X server: a pass does not pay for the requests the
// one before it left the server to handle.
class PairedPasses : public PassesInTurns {
 public:
  PairedPasses(TimedPass subject, TimedPass baseline, int passesPerRound, const char* failure = "a pass failed")
      : PassesInTurns(subject, baseline, passesPerRound, failure, WaitForIdleServer, NoDisplay) {}
};

// The seconds a pass takes up to the moment the X server has handled all it
// asked, so that its requests do not spill into the next pass's time.
template <typename Pass>
double TimeThroughServer(Pass pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  gdk_display_sync(gdk_display_get_default());
  return SecondsSince(start);
}

}  // namespace vqbench

// The two benchmarks of a pair timed in turns: a run of each side reports one
// round of `passes` passes.
#define VQ_PAIRED_BENCHMARK_SIDE(pair, name, side, passes, unit)                                            \
  void name(benchmark::State& state) { pair.Report(state, side); }                                          \
  BENCHMARK(name)->Apply(vqbench::InTurns<passes, vqbench::kNoisyRuns, unit>);
#define VQ_PAIRED_BENCHMARKS(pair, subject, baseline, passes, unit)               \
  VQ_PAIRED_BENCHMARK_SIDE(pair, subject, vqbench::kSubjectSide, passes, unit)   \
  VQ_PAIRED_BENCHMARK_SIDE(pair, baseline, vqbench::kBaselineSide, passes, unit)
