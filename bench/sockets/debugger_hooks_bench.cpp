// The debugging hooks at a line or a call site without a breakpoint, as code
// compiled for debugging calls them between statements, against calls of
// empty functions in the same run. The debugger counts as connected (a
// connection that never connected stands in: nothing is sent on the path
// measured), a breakpoint is set on another line and at another code offset,
// and the code range it watches holds the calling code, so the address hook's
// call site lies inside it, as a compiled method's does.
//
// Compiled code reaches the hooks as it reaches every host function: by a
// direct call from the image's code, bound by the loader to the function the
// table of named entry points gives. The judged figures call the hooks and an
// empty host function of the same signature that way, from loops of real i386
// code made by the image toolkit (debugger_hooks_image.c), all in one page of
// that code. Under the emulator a call that leaves its page, and every
// return, pays for a lookup of its target; both sides pay it alike.
//
// The direct call of an empty function in the page of its loop, in C++, is
// reported for information only: no compiled code calls a host function from
// its own page, and under the emulator that call alone is chained without a
// lookup, which makes it unusually cheap there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "sockets/debugger/DebuggerSupport.h"
#include "support/BenchRatio.h"

#if defined(VQ_DEBUGGER_HOOKS_IMAGE)
#include "runtime/image/ImageLoader.h"
#include "runtime/image/RelocTable.h"
#endif

extern "C" {
// The empty host functions the image's loops call in place of the hooks.
__attribute__((noinline)) void BenchEmptyLineEntry(int32_t) {}
__attribute__((noinline)) void BenchEmptyEntry() {}
}

namespace {

__attribute__((noinline)) void EmptyFunction(int32_t line) { benchmark::DoNotOptimize(line); }

// Connected, watching the code of length bytes at base: a breakpoint at line
// 40 and at offset 0, neither of them reached by the loops measured.
void Watch(uintptr_t base, uint32_t length) {
  DebuggerState& s = GetDebuggerState();
  if (!s.connection) s.connection = NewDebuggerConnection(string("127.0.0.1"));
  s.connected = 1;
  s.codeBase = base;
  s.codeLength = int32_t(length);
  delete[] s.breakpointBits;
  s.breakpointBits = new uint8_t[(length + 31) / 32 + 1]();
  s.breakpointBits[0] = 1;
  // The line table as debugging sizes it, one byte per code byte (here, of
  // the largest range any benchmark watches).
  GrowDebuggerLineTable(2 << 20);
  s.lineBreakpointCount = 64;
  s.lineBreakpoints[40] = 1;
  RefreshDebuggerHookLimits();
}

// Back as before the first Watch: not connected, nothing watched, so that the
// program's later benchmarks (the debugger's round trip) start from a program
// that has never debugged.
void Unwatch() {
  DebuggerState& s = GetDebuggerState();
  s.connection.Release();
  s.connected = 0;
  s.codeBase = 0;
  s.codeLength = 0;
  delete[] s.breakpointBits;
  s.breakpointBits = nullptr;
  s.lineBreakpoints[40] = 0;
  s.lineBreakpointCount = 0;
  RefreshDebuggerHookLimits();
}

// The benchmark program's own code, around this function.
void WatchThisProgram() {
  constexpr uint32_t kCodeLength = 2 << 20;
  Watch(reinterpret_cast<uintptr_t>(&Watch) - kCodeLength / 2, kCodeLength);
}

void BM_EmptyFunctionCallInItsLoopsPage(benchmark::State& state) {
  for (auto _ : state) EmptyFunction(7);
}
BENCHMARK(BM_EmptyFunctionCallInItsLoopsPage);

void BM_LineHookCalledFromCpp(benchmark::State& state) {
  WatchThisProgram();
  for (auto _ : state) RuntimeDebuggerEntry(7);
  Unwatch();
}
BENCHMARK(BM_LineHookCalledFromCpp);

void BM_AddressHookCalledFromCpp(benchmark::State& state) {
  WatchThisProgram();
  for (auto _ : state) DebuggerHook();
  Unwatch();
}
BENCHMARK(BM_AddressHookCalledFromCpp);

// Reported, not judged (see above).
VQ_BENCH_RATIO_REPORTED("BM_LineHookCalledFromCpp", "BM_EmptyFunctionCallInItsLoopsPage");
VQ_BENCH_RATIO_REPORTED("BM_AddressHookCalledFromCpp", "BM_EmptyFunctionCallInItsLoopsPage");

#if defined(VQ_DEBUGGER_HOOKS_IMAGE)

using HookLoop = void (*)(int32_t calls);
constexpr int32_t kCallsPerIteration = 100;

// The image's code placed and bound as the loader does it; the loop its entry
// answers for which. Nil, reported, when the image cannot be read.
HookLoop ImageLoop(int32_t which) {
  static ImageParts* parts = [] {
    AddRelocEntry("BenchEmptyLineEntry", reinterpret_cast<void*>(&BenchEmptyLineEntry));
    AddRelocEntry("BenchEmptyEntry", reinterpret_cast<void*>(&BenchEmptyEntry));
    auto* p = new ImageParts;
    std::string error;
    FILE* file = fopen(VQ_DEBUGGER_HOOKS_IMAGE, "rb");
    bool ok = file && fseeko(file, 0, SEEK_END) == 0;
    if (ok) ok = ReadImageFromSection(file, uint64_t(ftello(file)), 0, 0, *p, error) && ApplyImageImports(*p, error);
    if (file) fclose(file);
    if (!ok) {
      fprintf(stderr, "%s: %s\n", VQ_DEBUGGER_HOOKS_IMAGE, error.empty() ? "cannot be read" : error.c_str());
      delete p;
      return static_cast<ImageParts*>(nullptr);
    }
    return p;
  }();
  if (!parts) return nullptr;
  Watch(reinterpret_cast<uintptr_t>(parts->code), parts->codeSize);
  auto entry = reinterpret_cast<HookLoop (*)(int32_t)>(parts->code);
  return entry(which);
}

void RunImageLoop(benchmark::State& state, int32_t which) {
  HookLoop loop = ImageLoop(which);
  if (!loop) {
    state.SkipWithError("the benchmark's image cannot be loaded");
    return;
  }
  for (auto _ : state) loop(kCallsPerIteration);
  state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
  Unwatch();
}

void BM_CompiledCodeCallsLineHook(benchmark::State& state) { RunImageLoop(state, 0); }
void BM_CompiledCodeCallsEmptyLineEntry(benchmark::State& state) { RunImageLoop(state, 1); }
void BM_CompiledCodeCallsAddressHook(benchmark::State& state) { RunImageLoop(state, 2); }
void BM_CompiledCodeCallsEmptyEntry(benchmark::State& state) { RunImageLoop(state, 3); }
BENCHMARK(BM_CompiledCodeCallsEmptyLineEntry);
BENCHMARK(BM_CompiledCodeCallsLineHook);
BENCHMARK(BM_CompiledCodeCallsEmptyEntry);
BENCHMARK(BM_CompiledCodeCallsAddressHook);

// Within twice an empty host function reached the same way.
VQ_BENCH_RATIO("BM_CompiledCodeCallsLineHook", "BM_CompiledCodeCallsEmptyLineEntry", 2.0);
VQ_BENCH_RATIO("BM_CompiledCodeCallsAddressHook", "BM_CompiledCodeCallsEmptyEntry", 2.0);

#endif

}  // namespace
