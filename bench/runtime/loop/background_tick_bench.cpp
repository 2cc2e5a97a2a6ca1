// What staying responsive costs a compiled loop: 100,000,000 calls of
// RuntimeBackgroundTask with nothing to run, against the same loop calling an
// empty function that is not inlined either. The two loops take turns, ten
// million calls a pass, so that both meet the same load on a shared machine:
// timed one after the other, the task's loop alone read 13 to 19 ns a call
// from run to run while the empty loop stayed at 8.2 to 8.7.
#include <benchmark/benchmark.h>

#include <chrono>

#include "runtime/loop/BackgroundTask.h"
#include "support/BenchRatio.h"
#include "support/PassesInTurns.h"

namespace {

constexpr int64_t kCallsPerPass = 10000000;
constexpr int kRounds = 10;

// The empty function fills a page of its own, as the run time's functions lie on
// other pages than the compiled code calling them. The emulator chains a call to
// a target on the caller's own page straight into it, but looks up the target of
// a call to another page on every call: beside its loop, the empty function's
// call skipped that look-up, which no call from compiled code into the run time
// can skip (a bare return in place of the task read 1.7 to 1.8 times it).
asm(".pushsection .text.vq_empty_loop_body,\"ax\",@progbits\n"
    ".p2align 12\n"
    "EmptyLoopBody:\n"
    "  ret\n"
    ".p2align 12\n"
    ".popsection");
extern "C" void EmptyLoopBody();

template <void (*kCall)()>
double CallsPass() {
  const auto begin = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < kCallsPerPass; ++i) kCall();
  return vqbench::SecondsSince(begin);
}

vqbench::PassesInTurns gTickLoops(CallsPass<RuntimeBackgroundTask>, CallsPass<EmptyLoopBody>, 1);

void BM_RuntimeBackgroundTaskLoop(benchmark::State& state) { gTickLoops.Report(state, vqbench::kSubjectSide); }
void BM_EmptyFunctionLoop(benchmark::State& state) { gTickLoops.Report(state, vqbench::kBaselineSide); }

}  // namespace

BENCHMARK(BM_RuntimeBackgroundTaskLoop)->Apply(vqbench::InTurns<1, kRounds>);
BENCHMARK(BM_EmptyFunctionLoop)->Apply(vqbench::InTurns<1, kRounds>);
VQ_BENCH_RATIO("BM_RuntimeBackgroundTaskLoop/iterations:1/repeats:10/manual_time",
               "BM_EmptyFunctionLoop/iterations:1/repeats:10/manual_time", 2.0);
