// Benchmarks that report a figure next to its baseline as a ratio.
//
//   VQ_BENCH_RATIO("BM_StringMapLookup", "BM_UnorderedMapLookup", 1.5);
//
// declares that the first benchmark is compared with the second; the report ends
// with one line per pair: the ratio of their real times (subject / baseline) and
// the largest ratio the subject should show.
//
//   VQ_BENCH_RATIO_REPORTED("BM_DirectCall", "BM_EmptyCall");
//
// prints the ratio for information, with no target and no verdict.
//
//   VQ_BENCH_RATIO_BY("BM_HostStarts", "BM_BareStarts", "instructions", 1.2);
//
// compares the two by a counter both report (state.counters) rather than by
// time; where neither reports it, by time, and the line says so.
#pragma once

namespace vqbench {
// A target of 0 reports the ratio only.
int RegisterRatio(const char* subject, const char* baseline, double target, const char* counter = "");

// Runs of a benchmark whose single run swings with the machine's load (windows
// shown through the X server, large copies): the ratio takes the median of
// them. The runs are named "/repeats:5".
constexpr int kNoisyRuns = 5;
}

#define VQ_BENCH_CONCAT2(a, b) a##b
#define VQ_BENCH_CONCAT(a, b) VQ_BENCH_CONCAT2(a, b)
// __COUNTER__ rather than __LINE__: two files of one unity unit may declare a
// ratio on the same line.
#define VQ_BENCH_RATIO(subject, baseline, target) \
  static int VQ_BENCH_CONCAT(vq_bench_ratio_, __COUNTER__) = vqbench::RegisterRatio(subject, baseline, target)
#define VQ_BENCH_RATIO_REPORTED(subject, baseline) VQ_BENCH_RATIO(subject, baseline, 0)
#define VQ_BENCH_RATIO_BY(subject, baseline, counter, target) \
  static int VQ_BENCH_CONCAT(vq_bench_ratio_, __COUNTER__) = vqbench::RegisterRatio(subject, baseline, target, counter)
