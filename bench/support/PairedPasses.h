// A benchmark and its baseline timed in turns, one pass of each for many
// rounds, so that both sides meet the same load on a shared machine (and the
// same X server) instead of one side being timed while another program runs
// and the other after it has ended. Each side is still reported as a benchmark
// of its own: run k of a side gives the times of its passes in round k as its
// iterations' manual times, and the ratio compares runs that covered the same
// stretch of time.
//
//   vqbench::PairedPasses gDialogs(ShowSubjectOnce, ShowBaselineOnce, 100, "the dialog was not exposed");
//   VQ_PAIRED_BENCHMARKS(gDialogs, BM_Subject, BM_Baseline, 100, benchmark::kMillisecond)
//
// The names of the runs are then "BM_Subject/iterations:100/repeats:5/manual_time"
// and the same for the baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/BenchDisplay.h"

namespace vqbench {

enum PairSide { kSubjectSide = 0, kBaselineSide = 1 };

// One pass of a side: the seconds it took, or a negative time when it failed.
using TimedPass = double (*)();

class PairedPasses {
 public:
  PairedPasses(TimedPass subject, TimedPass baseline, int passesPerRound, const char* failure = "a pass failed")
      : mPass{subject, baseline}, mPassesPerRound(passesPerRound), mFailure(failure) {}

  // Reports the side's passes of its next round, timing that round (both
  // sides) first when the other side has not already done so.
  void Report(benchmark::State& state, PairSide side) {
    if (!HaveDisplay()) return state.SkipWithError("no X display");
    if (state.max_iterations != mPassesPerRound)
      return state.SkipWithError("the benchmark must run as many iterations as a round has passes");
    const size_t round = mRoundsReported[side]++;
    while (mError.empty() && mTimes[side].size() <= round * size_t(mPassesPerRound)) TimeRound();
    if (!mError.empty()) return state.SkipWithError(mError.c_str());
    const double* times = &mTimes[side][round * size_t(mPassesPerRound)];
    for (auto _ : state) state.SetIterationTime(*times++);
  }

 private:
  void TimeRound() {
    // The first pass of each side loads what a first window or dialog loads
    // once (theme, fonts, icons, classes, code met for the first time): it
    // counts for neither.
    if (!mWarm) {
      mWarm = true;
      for (TimedPass pass : mPass)
        if (!Run(pass, nullptr)) return;
    }
    for (int i = 0; i < mPassesPerRound; ++i) {
      // The side that goes first changes every pass, so that neither always
      // follows the other.
      const int first = int(mTimes[kSubjectSide].size() % 2);
      if (!Run(mPass[first], &mTimes[first]) || !Run(mPass[1 - first], &mTimes[1 - first])) return;
    }
  }

  // One pass from an idle X server: a pass does not pay for the requests the
  // one before it left the server to handle.
  bool Run(TimedPass pass, std::vector<double>* times) {
    WaitForIdleServer();
    const double seconds = pass();
    if (seconds < 0) {
      mError = mFailure;
      return false;
    }
    if (times) times->push_back(seconds);
    return true;
  }

  TimedPass mPass[2];
  int mPassesPerRound;
  std::string mFailure;
  std::string mError;
  bool mWarm = false;
  std::vector<double> mTimes[2];
  size_t mRoundsReported[2] = {0, 0};
};

// The seconds a pass takes up to the moment the X server has handled all it
// asked, so that its requests do not spill into the next pass's time.
template <typename Pass>
double TimeThroughServer(Pass pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  gdk_display_sync(gdk_display_get_default());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vqbench

// The two benchmarks of a pair timed in turns: a run of each side reports one
// round of `passes` passes.
#define VQ_PAIRED_BENCHMARK_SIDE(pair, name, side, passes, unit)                                            \
  void name(benchmark::State& state) { pair.Report(state, side); }                                          \
  BENCHMARK(name)->Unit(unit)->UseManualTime()->Iterations(passes)->Repetitions(vqbench::kNoisyRuns);
#define VQ_PAIRED_BENCHMARKS(pair, subject, baseline, passes, unit)               \
  VQ_PAIRED_BENCHMARK_SIDE(pair, subject, vqbench::kSubjectSide, passes, unit)   \
  VQ_PAIRED_BENCHMARK_SIDE(pair, baseline, vqbench::kBaselineSide, passes, unit)
