// Raising and catching in code of the compiled style: one frame up and ten
// frames up, against the same calls when nothing is raised.
#include <benchmark/benchmark.h>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "support/BenchRatio.h"

extern "C" {
extern char BenchMethodsStart[], BenchMethodsEnd[];
int BenchCatch(int depth, RuntimeObject* exception);
}

namespace {

RuntimeObject* Exception() {
  static RuntimeObject* e = [] {
    AddScannableRegion(BenchMethodsStart, BenchMethodsEnd);
    return ObjectDefinition::NewInstance(GetRuntimeExceptionDefinition());
  }();
  return e;
}

void BM_RaiseAndCatch(benchmark::State& state) {
  RuntimeObject* e = Exception();
  int depth = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(BenchCatch(depth, e));
}

void BM_CallWithoutRaise(benchmark::State& state) {
  Exception();
  int depth = int(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(BenchCatch(depth, nullptr));
}

}  // namespace

BENCHMARK(BM_RaiseAndCatch)->Arg(0)->Arg(9);
BENCHMARK(BM_CallWithoutRaise)->Arg(0)->Arg(9);
// Reported, not judged: a raise costs a walk of the frames and a scan per frame.
VQ_BENCH_RATIO("BM_RaiseAndCatch/0", "BM_CallWithoutRaise/0", 1000.0);
VQ_BENCH_RATIO("BM_RaiseAndCatch/9", "BM_CallWithoutRaise/9", 1000.0);
