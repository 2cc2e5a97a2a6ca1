// A desktop for window tests: an X server with a given screen size and a real
// window manager (openbox) on it, so that type hints, transient windows,
// decorations and the work area behave as they do for users, and no key
// repeats (support/SharedDesktop.h, StopKeyRepeat). The server is the
// test's desktop slot's when scripts/test.sh started one (put back as a new
// server, support/SharedDesktop.h), else one of the test's own; the window
// manager is always the test's own. Start it before GTK opens the display.
#pragma once

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/EndWithTest.h"
#include "support/SharedDesktop.h"
#include "support/XUser.h"
#include "support/XvfbServer.h"

class Desktop {
 public:
  // True once the window manager has started (shareddesktop::WaitForWindowManager).
  bool Start(const char* screen) {
    std::string shared = shareddesktop::DisplayFor(screen);
    if (!shared.empty()) {
      if (!shareddesktop::Reset(shared)) return false;
      setenv("DISPLAY", shared.c_str(), 1);
    } else {
      mServer.StartOwn(screen);
      if (mServer.display().empty()) return false;
    }
    if (!shareddesktop::StopKeyRepeat()) return false;
    const pid_t test = getpid();
    pid_t pid = fork();
    if (pid == 0) {
      EndWithTest(test);
      execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
      _exit(127);
    }
    if (pid < 0) return false;
    mManager = pid;
    return shareddesktop::WaitForWindowManager(std::chrono::seconds(30));
  }
  ~Desktop() {
    if (mManager > 0) {
      kill(mManager, SIGTERM);
      waitpid(mManager, nullptr, 0);
    }
    mServer.Stop();
  }

 private:
  XvfbServer mServer;
  pid_t mManager = 0;
};
