// Start-up of the same least image with the host that registers the event,
// resource-fork and automation classes of other platforms against a copy of the
// host built without them (their objects taken out of its libraries): each
// iteration starts the program and waits for its end, then runs the other
// program untimed, so that both figures are taken under the same load. The
// figure is the processor time the program used (user and system, as its end
// reports it): on a machine shared with other work the wall time mostly
// measures the others.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/BenchRatio.h"

extern char** environ;

namespace {

// The emulator's command (a CMake list, empty when i386 programs run natively), then the program.
std::vector<std::string> Command(const char* program) {
  std::vector<std::string> words;
  std::string emulator = VQ_BENCH_EMULATOR, word;
  for (char c : emulator + ";") {
    if (c != ';') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  words.push_back(program);
  return words;
}

// Runs the program to its end; false unless it ended with status 0. *seconds
// receives the processor time it used.
bool RunToEnd(const std::vector<std::string>& words, double* seconds = nullptr) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  struct rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return false;
  if (seconds)
    *seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartUp(benchmark::State& state, const char* program, const char* other) {
  std::vector<std::string> command = Command(program), otherCommand = Command(other);
  for (auto _ : state) {
    double seconds = 0;
    bool ended = RunToEnd(command, &seconds);
    state.SetIterationTime(seconds);
    if (!ended || !RunToEnd(otherCommand)) {
      state.SkipWithError("a program did not start and end cleanly");
      return;
    }
  }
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
VQ_BENCH_RATIO("BM_StartUpWithInertClasses/iterations:15/manual_time",
               "BM_StartUpWithoutInertClasses/iterations:15/manual_time", 1.05);
