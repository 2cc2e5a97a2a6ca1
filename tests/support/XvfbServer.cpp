// Starts Xvfb with -displayfd so the server itself picks a free display number.
#include "support/XvfbServer.h"

#include <fcntl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/EndWithTest.h"

void XvfbServer::Start() {
  // Binaries that need a server short of memory (one that really refuses large
  // pixmaps) name its address space in megabytes.
  if (const char* limit = getenv("VQ_XVFB_ADDRESS_SPACE_MB")) {
    StartOwn("1024x768x24", strtoul(limit, nullptr, 10));
    return;
  }
  const char* current = getenv("DISPLAY");
  if (current && *current) {
    mDisplay = current;
    return;
  }
  StartOwn("1024x768x24");
}

void XvfbServer::StartOwn(const char* screen, unsigned long addressSpaceMB) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t test = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    EndWithTest(test);
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    int devnull = open("/dev/null", 0);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    // -noreset: by default the server resets when its last client leaves, and a
    // client connecting meanwhile (a test's GTK while xdotool polls) is refused.
    // No GLX, which nothing here uses: loading its software renderer is most of
    // the server's start-up (tests/support/on_xvfb.sh). A server short of memory
    // keeps it: its limit is sized with it loaded.
    if (addressSpaceMB) {
      // Through prlimit: an emulated i386 test binary cannot limit its child
      // itself (the emulator keeps address-space limits to itself).
      std::string limit = "--as=" + std::to_string((unsigned long long)addressSpaceMB << 20);
      execlp("prlimit", "prlimit", limit.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
             "-nolisten", "tcp", "-noreset", (char*)nullptr);
      _exit(127);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
           "-noreset", "-extension", "GLX", (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  mPid = pid;
  char buf[32] = {};
  ssize_t n = 0, got;
  while (n < (ssize_t)sizeof buf - 1 && (got = read(fds[0], buf + n, sizeof buf - 1 - n)) > 0) {
    n += got;
    if (buf[n - 1] == '\n') break;
  }
  close(fds[0]);
  if (n <= 0) {
    Stop();
    return;
  }
  mDisplay = ":" + std::to_string(atoi(buf));
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

void XvfbServer::Stop() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
    mPid = 0;
  }
}
