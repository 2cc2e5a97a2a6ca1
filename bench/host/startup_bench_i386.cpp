// Start-up as a user sees it: the host run as a whole process on an image that
// shows one window and quits at its first paint, against a bare GTK 2 program
// that shows the same window and quits at its first expose, both run from exec
// to exit behind the same emulator where the build runs i386 code in one.
//
// The pair is judged by the instructions each program executes from exec to
// exit, counted the same way for both: behind the emulator, the guest
// instructions its counting plug-in adds up; where i386 code runs natively,
// the processor's count of user-mode instructions of the child. Time alone
// would mostly measure the emulator translating code met for the first time,
// and swings with the machine's load; it is still reported. Where neither
// counter works (no plug-in support, no hardware counters), neither side
// reports instructions and the pair falls back to time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/BenchRatio.h"
#include "support/BenchScratch.h"

extern char** environ;

namespace {

constexpr int kRuns = 8;

enum class Counter { kGuestPlugin, kProcessor, kNone };

std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
  std::istringstream prefix(VQ_BENCH_EMULATOR);
  for (std::string word; prefix >> word;) words.push_back(word);
  return words;
}

// A counter of the user-mode instructions of the process pid (0: this one),
// disabled until that process execs when onExec; -1 when the processor or the
// system offers none.
int OpenInstructionCounter(pid_t pid, bool onExec) {
  perf_event_attr attr;
  memset(&attr, 0, sizeof attr);
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_HARDWARE;
  attr.config = PERF_COUNT_HW_INSTRUCTIONS;
  attr.exclude_kernel = 1;
  attr.exclude_hv = 1;
  attr.inherit = 1;  // threads the program starts count too
  attr.disabled = onExec;
  attr.enable_on_exec = onExec;
  return int(syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

// The counter every run of this process uses, chosen once so that both sides
// of the pair are counted alike.
Counter ChosenCounter() {
  static const Counter chosen = [] {
    if (!EmulatorWords().empty()) return Counter::kGuestPlugin;
    int probe = OpenInstructionCounter(0, false);
    if (probe < 0) return Counter::kNone;
    close(probe);
    return Counter::kProcessor;
  }();
  return chosen;
}

bool ExitedCleanly(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One run of the program to its exit; the instructions it executed in
// *instructions (0 when no counter is used). An error message, or empty.
std::string RunToExit(const char* program, uint64_t* instructions) {
  *instructions = 0;
  Counter counter = ChosenCounter();
  std::vector<std::string> words = EmulatorWords();
  std::string countFile;
  if (counter == Counter::kGuestPlugin) {
    countFile = vqbench::ScratchFolder("startup") + "/instructions";
    unlink(countFile.c_str());
    words.push_back("-plugin");
    words.push_back(std::string(VQ_GUEST_INSTRUCTION_COUNT) + ",out=" + countFile);
  }
  words.push_back(program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  if (counter != Counter::kProcessor) {
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return "cannot start the program";
    if (!ExitedCleanly(pid)) return "the program did not end with status 0";
    if (counter == Counter::kNone) return "";
    FILE* in = fopen(countFile.c_str(), "r");
    unsigned long long n = 0;
    bool got = in && fscanf(in, "%llu", &n) == 1;
    if (in) fclose(in);
    if (!got || n == 0) return "the emulator's plug-in wrote no instruction count";
    *instructions = n;
    return "";
  }

  // The child waits on a pipe until its counter is open, which starts
  // counting at its exec.
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) return "cannot make a pipe";
  pid_t pid = fork();
  if (pid < 0) return "cannot start the program";
  if (pid == 0) {
    char byte;
    close(go[1]);
    if (read(go[0], &byte, 1) != 1) _exit(127);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(go[0]);
  int fd = OpenInstructionCounter(pid, true);
  bool started = fd >= 0 && write(go[1], "x", 1) == 1;
  close(go[1]);
  if (!started) kill(pid, SIGKILL);
  bool clean = ExitedCleanly(pid);
  uint64_t n = 0;
  bool got = fd >= 0 && read(fd, &n, sizeof n) == ssize_t(sizeof n);
  if (fd >= 0) close(fd);
  if (!started) return "cannot count the program's instructions";
  if (!clean) return "the program did not end with status 0";
  if (!got || n == 0) return "the program's instruction counter gave nothing";
  *instructions = n;
  return "";
}

void StartToExit(benchmark::State& state, const char* program) {
  if (!getenv("DISPLAY")) return state.SkipWithError("no X display");
  uint64_t total = 0;
  for (auto _ : state) {
    uint64_t instructions = 0;
    std::string error = RunToExit(program, &instructions);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    total += instructions;
  }
  if (ChosenCounter() != Counter::kNone)
    state.counters["instructions"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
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
