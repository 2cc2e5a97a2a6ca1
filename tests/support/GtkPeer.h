// The project's other GTK client (gtkpeer/GtkPeer.c) as a child process of a
// test: started with its arguments, waited for until it says "ready", its
// standard output read, and ended with the test. The main loop of the test's
// own process keeps turning while it waits, since the peer may be asking it
// for a selection.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/EndWithTest.h"

class GtkPeer {
 public:
  // The peer's command (emulator and path) as the build gives it, then the arguments.
  explicit GtkPeer(std::vector<std::string> arguments) {
    std::istringstream command(VQ_GTK_PEER);
    std::string word;
    while (command >> word) mArguments.push_back(word);
    for (std::string& a : arguments) mArguments.push_back(a);
  }
  // Any other program with its whole argument vector.
  struct Program {
    std::vector<std::string> arguments;
  };
  explicit GtkPeer(Program program) : mArguments(std::move(program.arguments)) {}
  ~GtkPeer() { Stop(); }

  bool Start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t test = getpid();
    mPid = fork();
    if (mPid == 0) {
      EndWithTest(test);
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (std::string& a : mArguments) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    mOutput = fds[0];
    fcntl(mOutput, F_SETFL, O_NONBLOCK);
    return mPid > 0;
  }
  // Reads what is there; true once the process has ended (its status in *status).
  bool Poll(int* status = nullptr) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(mOutput, buffer, sizeof buffer)) > 0) mText.append(buffer, size_t(n));
    if (mPid <= 0) return true;
    int s = 0;
    if (waitpid(mPid, &s, WNOHANG) == mPid) {
      while ((n = read(mOutput, buffer, sizeof buffer)) > 0) mText.append(buffer, size_t(n));
      mPid = 0;
      mStatus = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }
    if (status) *status = mStatus;
    return mPid == 0;
  }
  // Turns the caller's loop while waiting for the condition (30 s at most).
  bool WaitFor(const std::function<bool()>& condition, const std::function<void()>& turn) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      turn();
      usleep(5000);
    }
    return true;
  }
  bool WaitReady(const std::function<void()>& turn) {
    return WaitFor([this] { Poll(); return mText.find("ready\n") != std::string::npos || mPid == 0; }, turn) &&
           mText.find("ready\n") != std::string::npos;
  }
  // Waits for the end of the process; its exit status, or -1.
  int WaitExit(const std::function<void()>& turn) {
    WaitFor([this] { return Poll(); }, turn);
    return mPid == 0 ? mStatus : -1;
  }
  const std::string& Output() const { return mText; }
  void Stop() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      waitpid(mPid, nullptr, 0);
      mPid = 0;
    }
    if (mOutput >= 0) close(mOutput), mOutput = -1;
  }

 private:
  std::vector<std::string> mArguments;
  pid_t mPid = 0;
  int mOutput = -1;
  int mStatus = -1;
  std::string mText;
};

// A shell command run in the background while the caller's loop turns; its
// standard output and exit status (-1 when it did not end within 30 s).
inline int RunWhileTurning(const std::string& command, const std::function<void()>& turn, std::string* output) {
  GtkPeer shell(GtkPeer::Program{{"/bin/sh", "-c", command}});
  if (!shell.Start()) return -1;
  int status = shell.WaitExit(turn);
  if (output) *output = shell.Output();
  return status;
}
