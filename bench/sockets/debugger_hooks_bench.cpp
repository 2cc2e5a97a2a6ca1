// The debugging hooks at a line or a call site without a breakpoint, as code
// compiled for debugging calls them between statements, against a call of an
// empty function with the same argument in the same run. The debugger counts
// as connected (a connection that never connected stands in: nothing is sent
// on the path measured).
#include <benchmark/benchmark.h>

#include "sockets/DebuggerSupport.h"
#include "support/BenchRatio.h"

namespace {

__attribute__((noinline)) void EmptyFunction(int32_t line) { benchmark::DoNotOptimize(line); }

void Connect() {
  DebuggerState& s = GetDebuggerState();
  if (!s.connection) s.connection = NewDebuggerConnection(string("127.0.0.1"));
  s.connected = 1;
  if (!s.lineBreakpoints) {
    s.lineBreakpointCount = 64;
    s.lineBreakpoints = new uint8_t[64]();
    s.lineBreakpoints[40] = 1;
  }
}

void BM_EmptyFunctionCall(benchmark::State& state) {
  for (auto _ : state) EmptyFunction(7);
}
BENCHMARK(BM_EmptyFunctionCall);

void BM_LineHookWithoutBreakpoint(benchmark::State& state) {
  Connect();
  for (auto _ : state) RuntimeDebuggerEntry(7);
}
BENCHMARK(BM_LineHookWithoutBreakpoint);

void BM_AddressHookWithoutBreakpoint(benchmark::State& state) {
  Connect();
  for (auto _ : state) DebuggerHook();
}
BENCHMARK(BM_AddressHookWithoutBreakpoint);

// Within twice an empty call.
VQ_BENCH_RATIO("BM_LineHookWithoutBreakpoint", "BM_EmptyFunctionCall", 2.0);
VQ_BENCH_RATIO("BM_AddressHookWithoutBreakpoint", "BM_EmptyFunctionCall", 2.0);

}  // namespace
