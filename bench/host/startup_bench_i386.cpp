// Start-up as a user sees it: the host run as a whole process on an image that
// shows one window and quits at its first paint, against a bare GTK 2 program
// that shows the same window and quits at its first expose. Both are timed from
// exec to exit, behind the same emulator where the build runs i386 code in one.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/BenchRatio.h"

extern char** environ;

namespace {

constexpr int kRuns = 8;

// Starts the program and waits for it; false unless it exited with status 0.
bool RunToExit(const char* program) {
  std::vector<std::string> words;
  std::istringstream prefix(VQ_BENCH_EMULATOR);
  for (std::string word; prefix >> word;) words.push_back(word);
  words.push_back(program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartToExit(benchmark::State& state, const char* program) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no X display");
  for (auto _ : state)
    if (!RunToExit(program)) return state.SkipWithError("the program did not end with status 0");
}

void BM_HostStartsAndQuitsAtFirstPaint(benchmark::State& state) { StartToExit(state, VQ_STARTUP_IMAGE); }
BENCHMARK(BM_HostStartsAndQuitsAtFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

void BM_BareGtkStartsAndQuitsAtFirstExpose(benchmark::State& state) { StartToExit(state, VQ_BARE_GTK_WINDOW); }
BENCHMARK(BM_BareGtkStartsAndQuitsAtFirstExpose)->Unit(benchmark::kMillisecond)->Iterations(kRuns)->UseRealTime();

VQ_BENCH_RATIO("BM_HostStartsAndQuitsAtFirstPaint/iterations:8/real_time",
               "BM_BareGtkStartsAndQuitsAtFirstExpose/iterations:8/real_time", 1.1);

}  // namespace
