// What staying responsive costs a compiled loop: 100,000,000 calls of
// RuntimeBackgroundTask with nothing to run, against the same loop calling an
// empty function that is not inlined either.
#include <benchmark/benchmark.h>

#include "runtime/loop/BackgroundTask.h"
#include "support/BenchRatio.h"

namespace {

constexpr int64_t kBackgroundTickCalls = 100000000;

extern "C" __attribute__((noinline)) void EmptyLoopBody() { asm volatile(""); }

void BM_RuntimeBackgroundTaskLoop(benchmark::State& state) {
  for (auto _ : state) RuntimeBackgroundTask();
}

void BM_EmptyFunctionLoop(benchmark::State& state) {
  for (auto _ : state) EmptyLoopBody();
}

}  // namespace

BENCHMARK(BM_RuntimeBackgroundTaskLoop)->Iterations(kBackgroundTickCalls);
BENCHMARK(BM_EmptyFunctionLoop)->Iterations(kBackgroundTickCalls);
VQ_BENCH_RATIO("BM_RuntimeBackgroundTaskLoop/iterations:100000000", "BM_EmptyFunctionLoop/iterations:100000000", 2.0);
