// The debugging hooks at a line or a call site without a breakpoint, as code
// compiled for debugging calls them between statements, against a call of an
// empty function with the same argument in the same run. The debugger counts
// as connected (a connection that never connected stands in: nothing is sent
// on the path measured), and the code range it watches holds this program's
// own code, so the address hook's call site lies inside it, as a compiled
// method's does.
#include <benchmark/benchmark.h>

#include "sockets/DebuggerSupport.h"
#include "support/BenchRatio.h"

namespace {

__attribute__((noinline)) void EmptyFunction(int32_t line) { benchmark::DoNotOptimize(line); }

void Connect() {
  DebuggerState& s = GetDebuggerState();
  if (!s.connection) s.connection = NewDebuggerConnection(string("127.0.0.1"));
  s.connected = 1;
  if (!s.breakpointBits) {
    constexpr uint32_t kCodeLength = 2 << 20;
    s.codeBase = reinterpret_cast<uintptr_t>(&Connect) - kCodeLength / 2;
    s.codeLength = int32_t(kCodeLength);
    s.breakpointBits = new uint8_t[kCodeLength / 32 + 1]();
    // The line table is sized as debugging sizes it, one byte per code byte.
    GrowDebuggerLineTable(kCodeLength);
    s.lineBreakpointCount = 64;
    s.lineBreakpoints[40] = 1;
  }
  RefreshDebuggerHookLimits();
}

void BM_EmptyFunctionCall(benchmark::State& state) {
  for (auto _ : state) EmptyFunction(7);
}
BENCHMARK(BM_EmptyFunctionCall);

// Under the emulator a direct call is chained to its target without a lookup
// only within one 4 KB page of code. Compiled code lies in the image's code,
// never in the page of the runtime's hooks, so each hook call pays for the
// lookup, which the empty call above, in the page of its loop, does not. This
// empty function and its loop each start a page of their own, so the call
// pays what a hook call pays; the argument is passed, as to the line hook.
__attribute__((noipa, aligned(4096))) void FarEmptyFunction(int32_t line) { benchmark::DoNotOptimize(line); }

__attribute__((aligned(4096))) void BM_EmptyFunctionCallAcrossPages(benchmark::State& state) {
  for (auto _ : state) FarEmptyFunction(7);
}
BENCHMARK(BM_EmptyFunctionCallAcrossPages);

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

// Within twice an empty call, near and across pages.
VQ_BENCH_RATIO("BM_LineHookWithoutBreakpoint", "BM_EmptyFunctionCall", 2.0);
VQ_BENCH_RATIO("BM_AddressHookWithoutBreakpoint", "BM_EmptyFunctionCall", 2.0);
VQ_BENCH_RATIO("BM_LineHookWithoutBreakpoint", "BM_EmptyFunctionCallAcrossPages", 2.0);
VQ_BENCH_RATIO("BM_AddressHookWithoutBreakpoint", "BM_EmptyFunctionCallAcrossPages", 2.0);

}  // namespace
