// A benchmark and its baseline timed in turns, one pass of each for many
// rounds, so that both sides meet the same load on a shared machine (other
// programs' processor time, their demands on the disk, the same X server)
// instead of one side being timed while another program runs and the other
// after it has ended. Each side is still reported as a benchmark of its own:
// run k of a side gives the times of its passes in round k as its iterations'
// manual times, and the ratio compares runs that covered the same stretch of
// time.
//
//   vqbench::PassesInTurns gCommits(CommitEngineRow, CommitSqliteRow, 5);
//   void BM_Subject(benchmark::State& state) { gCommits.Report(state, vqbench::kSubjectSide); }
//   BENCHMARK(BM_Subject)->Apply(vqbench::InTurns<5, 40>);
//
// Windows and dialogs take their turns through PairedPasses (PairedPasses.h),
// each pass from an idle X server.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace vqbench {

enum PairSide { kSubjectSide = 0, kBaselineSide = 1 };

// One pass of a side: the seconds it took, or a negative time when it failed.
using TimedPass = double (*)();

// The seconds since a moment of the steady clock, as a pass reports them.
inline double SecondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The settings of a side's benchmark: a run reports one round of its passes.
template <int kPasses, int kRounds, benchmark::TimeUnit kUnit = benchmark::kNanosecond>
void InTurns(benchmark::internal::Benchmark* side) {
  side->Iterations(kPasses)->Repetitions(kRounds)->UseManualTime()->Unit(kUnit);
}

class PassesInTurns {
 public:
  // settle, when given, runs before every pass; unavailable, when given, names
  // what is missing for the passes to run (nullptr when nothing is).
  PassesInTurns(TimedPass subject, TimedPass baseline, int passesPerRound, const char* failure = "a pass failed",
                void (*settle)() = nullptr, const char* (*unavailable)() = nullptr)
      : mPass{subject, baseline},
        mPassesPerRound(passesPerRound),
        mFailure(failure),
        mSettle(settle),
        mUnavailable(unavailable) {}

  // Reports the side's passes of its next round, timing that round (both
  // sides) first when the other side has not already done so.
  void Report(benchmark::State& state, PairSide side) {
    if (const char* missing = mUnavailable ? mUnavailable() : nullptr) return state.SkipWithError(missing);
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
    // The first pass of each side loads what it loads once (code met for the
    // first time; a first window's theme, fonts, icons and classes): it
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

  bool Run(TimedPass pass, std::vector<double>* times) {
    if (mSettle) mSettle();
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
  void (*mSettle)();
  const char* (*mUnavailable)();
  bool mWarm = false;
  std::vector<double> mTimes[2];
  size_t mRoundsReported[2] = {0, 0};
};

}  // namespace vqbench
