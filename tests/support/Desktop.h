// A desktop for window tests: an X server of the test's own with a given screen
// size and a real window manager (openbox) on it, so that type hints, transient
// windows, decorations and the work area behave as they do for users. Start it
// before GTK opens the display.
#pragma once

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/XUser.h"
#include "support/XvfbServer.h"

class Desktop {
 public:
  // True once the window manager has announced itself on the root window.
  bool Start(const char* screen) {
    mServer.StartOwn(screen);
    if (mServer.display().empty()) return false;
    pid_t pid = fork();
    if (pid == 0) {
      execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
      _exit(127);
    }
    if (pid < 0) return false;
    mManager = pid;
    return xuser::PollUntil(std::chrono::seconds(30), [] {
      return xuser::Run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").output.find("window id") !=
             std::string::npos;
    });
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
