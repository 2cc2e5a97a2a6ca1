// Programs run as whole processes from exec to exit and measured by the
// instructions they execute, counted the same way for every program a
// benchmark program runs: behind the emulator, the guest instructions its
// counting plug-in adds up; where i386 code runs natively, the processor's
// count of the child's user-mode instructions. Time under the emulator mostly
// measures translating code met for the first time, and swings with the
// machine's load. Where neither counter works (no plug-in support, no
// hardware counters) nothing is counted and pairs fall back to time.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vqbench {

// What one run of a program to its exit gave.
struct ProgramRun {
  uint64_t instructions = 0;    // 0 when nothing is counted
  double processorSeconds = 0;  // user and system, as the end reports it
};

class CountedRuns {
 public:
  // The emulator's command (words separated by spaces or semicolons; empty
  // where i386 programs run natively) and its counting plug-in (empty where
  // there is none). The counter is chosen here, once.
  CountedRuns(const char* emulator, const char* plugin);

  bool Counts() const { return mCounter != Counter::kNone; }
  // One run of the program to its exit, into *run; an error message, or empty
  // when the program ended with status 0 and was counted where counting works.
  std::string RunToExit(const std::string& program, ProgramRun* run) const;
  // Reports the average of the instructions counted over the benchmark's
  // iterations as its "instructions" counter (nothing when nothing is counted).
  void ReportInstructions(benchmark::State& state, uint64_t total) const;

 private:
  enum class Counter { kGuestPlugin, kProcessor, kNone };
  std::vector<std::string> mEmulator;
  std::string mPlugin;
  Counter mCounter = Counter::kNone;
};

}  // namespace vqbench
