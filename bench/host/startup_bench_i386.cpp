// Start-up as a user sees it: the host run as a whole process on an image that
// shows one window and quits at its first paint, against a bare GTK 2 program
// that shows the same window and quits at its first expose, both run from exec
// to exit behind the same emulator where the build runs i386 code in one.
//
// The pair is judged by the instructions each program executes from exec to
// exit, counted alike for both (support/CountedRuns.h): time alone would
// mostly measure the emulator translating code met for the first time, and
// swings with the machine's load; it is still reported.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/BenchRatio.h"
#include "support/CountedRuns.h"

namespace {

constexpr int kRuns = 8;

const vqbench::CountedRuns& Runs() {
  static const vqbench::CountedRuns runs(VQ_BENCH_EMULATOR, VQ_GUEST_INSTRUCTION_COUNT);
  return runs;
}

void StartToExit(benchmark::State& state, const char* program) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no X display");
  uint64_t total = 0;
  for (auto _ : state) {
    vqbench::ProgramRun run;
    std::string error = Runs().RunToExit(program, &run);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    total += run.instructions;
  }
  Runs().ReportInstructions(state, total);
}

void BM_HostStartsAndQuitsAtFirstPaint(benchmark::State& state) { StartToExit(state, VQ_STARTUP_IMAGE); }
BENCHMARK(BM_HostStartsAndQuitsAtFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

void BM_BareGtkStartsAndQuitsAtFirstExpose(benchmark::State& state) { StartToExit(state, VQ_BARE_GTK_WINDOW); }
BENCHMARK(BM_BareGtkStartsAndQuitsAtFirstExpose)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

VQ_BENCH_RATIO_BY("BM_HostStartsAndQuitsAtFirstPaint/iterations:8/real_time",
                  "BM_BareGtkStartsAndQuitsAtFirstExpose/iterations:8/real_time", "instructions", 1.2);
VQ_BENCH_RATIO_REPORTED("BM_HostStartsAndQuitsAtFirstPaint/iterations:8/real_time",
                        "BM_BareGtkStartsAndQuitsAtFirstExpose/iterations:8/real_time");

}  // namespace
