// Shell commands through /bin/bash -c, and the reaper of those left running.
#include "runtime/system/ShellCommand.h"

#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int32_t kReaperPeriodTicks = 60;
constexpr size_t kReadPiece = 512;

ShellBackgroundTask* gReaper = nullptr;

// In the child of vfork: only async-signal-safe calls, no allocation.
void CloseDescriptorsFromThree() {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
#endif
  long limit = sysconf(_SC_OPEN_MAX);
  for (long fd = 3; fd < limit; ++fd) close(int(fd));
}

[[noreturn]] void ExecInChild(const int pipeEnds[2], const char* command) {
  close(pipeEnds[0]);
  dup2(pipeEnds[1], 1);
  dup2(1, 2);
  if (pipeEnds[1] > 2) close(pipeEnds[1]);
  CloseDescriptorsFromThree();
  // The host ignores SIGXFSZ (host/main.cpp); the shell gets the default, which
  // it could not restore itself (an ignored signal stays ignored in a shell).
  signal(SIGXFSZ, SIG_DFL);
  execlp("/bin/bash", "bash", "-c", command, static_cast<char*>(nullptr));
  _exit(-1);
}

std::string ReadAll(int fd) {
  std::string output;
  char piece[kReadPiece];
  for (;;) {
    ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(piece, size_t(got));
  }
  return output;
}

// A child waited for is reaped whatever its speed: its output may end (closed
// descriptors) well before it does.
void ReapBlocking(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

SimpleVector<int32_t>& ShellChildList() {
  static SimpleVector<int32_t> children;
  return children;
}

ShellBackgroundTask* ShellReaper() { return gReaper; }

string RunShellCommand(const string& command, bool wait) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return string();
  const char* text = command.CString();
  pid_t child = vfork();
  if (child == 0) ExecInChild(pipeEnds, text);
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return string();
  }
  if (!wait) {
    close(pipeEnds[0]);
    ShellChildList().Append(int32_t(child));
    if (!gReaper) gReaper = new ShellBackgroundTask;
    return string();
  }
  std::string output = ReadAll(pipeEnds[0]);
  close(pipeEnds[0]);
  ReapBlocking(child);
  return string(output.data(), uint32_t(output.size()), kEncodingUnknown);
}

ShellBackgroundTask::ShellBackgroundTask() : BackgroundTask(kReaperPeriodTicks) { StopTimer(); }

void ShellBackgroundTask::Run() {
  SimpleVector<int32_t>& children = ShellChildList();
  for (uint32_t i = 0; i < children.size(); ++i) {
    int status = 0;
    pid_t result = waitpid(children[i], &status, WNOHANG);
    // Gone (no child of ours any more), or ended normally just now: one per pass.
    if (result == -1 || (result == children[i] && (status & 0x7F) == 0)) {
      children.RemoveAt(i);
      break;
    }
  }
  if (children.size() == 0) {
    gReaper = nullptr;
    delete this;
  }
}
