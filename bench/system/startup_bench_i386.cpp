// Start-up of the same least image with the host that registers the event,
// resource-fork and automation classes of other platforms against a copy of the
// host built without them (their objects taken out of its libraries). The pair
// is judged by the instructions each program executes from exec to exit,
// counted alike for both (support/CountedRuns.h): under the emulator the time
// is mostly that of translating code met for the first time. Each iteration
// runs one program and then the other, so that the times reported beside the
// counts (the processor time each program used, as its end reports it: on a
// shared machine the wall time mostly measures the others) are taken under
// the same load; they judge the pair where nothing is counted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "support/BenchRatio.h"
#include "support/CountedRuns.h"

namespace {

const vqbench::CountedRuns& StartUpRuns() {
  static const vqbench::CountedRuns runs(VQ_BENCH_EMULATOR, VQ_GUEST_INSTRUCTION_COUNT);
  return runs;
}

void StartUp(benchmark::State& state, const char* program, const char* other) {
  uint64_t total = 0;
  for (auto _ : state) {
    vqbench::ProgramRun run, otherRun;
    std::string error = StartUpRuns().RunToExit(program, &run);
    if (error.empty()) error = StartUpRuns().RunToExit(other, &otherRun);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    state.SetIterationTime(run.processorSeconds);
    total += run.instructions;
  }
  StartUpRuns().ReportInstructions(state, total);
}

void BM_StartUpWithInertClasses(benchmark::State& state) {
  StartUp(state, VQ_BENCH_STARTUP_WITH, VQ_BENCH_STARTUP_WITHOUT);
}
void BM_StartUpWithoutInertClasses(benchmark::State& state) {
  StartUp(state, VQ_BENCH_STARTUP_WITHOUT, VQ_BENCH_STARTUP_WITH);
}

}  // namespace

BENCHMARK(BM_StartUpWithInertClasses)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(BM_StartUpWithoutInertClasses)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
VQ_BENCH_RATIO_BY("BM_StartUpWithInertClasses/iterations:15/manual_time",
                  "BM_StartUpWithoutInertClasses/iterations:15/manual_time", "instructions", 1.05);
