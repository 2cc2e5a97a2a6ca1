/*
 * Runs a program as a child process, waits for its end and collects its processor time and, where
 * possible, its instruction count. The constructor picks the way of counting and RunToExit follows
 * it. With the plug-in, or with no counter, it spawns the child and waits; the plug-in's count
 * then comes from a file. With the processor's counter it forks, holds the child at a pipe, and
 * lets it exec once the counter is attached.
 */
#include "support/CountedRuns.h"

#include <fcntl.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/BenchScratch.h"

extern char** environ;

namespace vqbench {
namespace {

std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  // The added space flushes the last word; repeated separators give no empty words, so "a;b  c"
  // yields a, b and c.
  for (char c : command + ' ') {
    if (c != ' ' && c != ';') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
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

// Waits for the process's end; true when it exited with status 0. The
// processor time it used goes to *seconds.
bool ExitedCleanly(pid_t pid, double* seconds) {
  int status = 0;
  struct rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) return false;
  *seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

CountedRuns::CountedRuns(const char* emulator, const char* plugin) : mEmulator(Words(emulator)), mPlugin(plugin) {
  if (!mEmulator.empty()) {
    // The processor's counter is not tried behind an emulator: it would count the emulator's own
    // instructions, not the guest's.
    mCounter = mPlugin.empty() ? Counter::kNone : Counter::kGuestPlugin;
  } else if (int probe = OpenInstructionCounter(0, false); probe >= 0) {
    close(probe);
    mCounter = Counter::kProcessor;
  }
}

std::string CountedRuns::RunToExit(const std::string& program, ProgramRun* run) const {
  *run = ProgramRun();
  std::vector<std::string> words = mEmulator;
  std::string countFile;
  if (mCounter == Counter::kGuestPlugin) {
    countFile = ScratchFolder("counted-runs") + "/instructions";
    // Each run uses the same file, so a count left by an earlier run must not be taken for this
    // one's.
    unlink(countFile.c_str());
    words.push_back("-plugin");
    words.push_back(mPlugin + ",out=" + countFile);
  }
  words.push_back(program);
  std::vector<char*> argv;
  // These pointers reach into words, which must not change from here on.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  if (mCounter != Counter::kProcessor) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return "cannot start the program";
    if (!ExitedCleanly(pid, &run->processorSeconds)) return "the program did not end with status 0";
    if (mCounter == Counter::kNone) return "";
    FILE* in = fopen(countFile.c_str(), "r");
    unsigned long long n = 0;
    bool got = in && fscanf(in, "%llu", &n) == 1;
    if (in) fclose(in);
    if (!got || n == 0) return "the emulator's plug-in wrote no instruction count";
    run->instructions = n;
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
    // With its own write end open, the child would never see end of file if the parent closes the
    // pipe without writing.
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
  // Even a killed child is waited for, so that no zombie stays behind; the counter is read after
  // the end to cover the whole run.
  bool clean = ExitedCleanly(pid, &run->processorSeconds);
  uint64_t n = 0;
  bool got = fd >= 0 && read(fd, &n, sizeof n) == ssize_t(sizeof n);
  if (fd >= 0) close(fd);
  if (!started) return "cannot count the program's instructions";
  if (!clean) return "the program did not end with status 0";
  if (!got || n == 0) return "the program's instruction counter gave nothing";
  run->instructions = n;
  return "";
}

void CountedRuns::ReportInstructions(benchmark::State& state, uint64_t total) const {
  // kAvgIterations divides the total: 3,000,000 over 3 iterations is reported as 1,000,000.
  if (Counts()) state.counters["instructions"] = benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
}

}  // namespace vqbench
