// A desktop for window tests: an X server with a given screen size and a real
// window manager (openbox) on it, so that type hints, transient windows,
// decorations and the work area behave as they do for users, and no key
// repeats (support/SharedDesktop.h, StopKeyRepeat). The server is the
// test's desktop slot's when scripts/test.sh started one (put back as a new
// server, support/SharedDesktop.h), else one of the test's own; the window
// manager is always the test's own. Start it before GTK opens the display;
// the tests of one process share its server.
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
  // GTK keeps the display it opened for the whole process: a later test of the
  // same process (a suite run in one process) goes on with that server, put
  // back as it started but for the process's own connections, and a window
  // manager of its own; a server of another screen size cannot be had there,
  // and is refused.
  bool Start(const char* screen) {
    ProcessServer& server = Server();
    if (!server.display.empty()) {
      if (server.screen != screen || !shareddesktop::Tidy(server.display)) return false;
      setenv("DISPLAY", server.display.c_str(), 1);
    } else {
      std::string shared = shareddesktop::DisplayFor(screen);
      if (!shared.empty()) {
        if (!shareddesktop::Reset(shared)) return false;
        setenv("DISPLAY", shared.c_str(), 1);
        server.display = shared;
      } else {
        server.own.StartOwn(screen);
        if (server.own.display().empty()) return false;
        server.display = server.own.display();
      }
      server.screen = screen;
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
  }

 private:
  // The process's server: its own Xvfb (stopped as the process ends) or the
  // shared slot's.
  struct ProcessServer {
    XvfbServer own;
    std::string display, screen;
  };
  static ProcessServer& Server() {
    static ProcessServer server;
    return server;
  }
  pid_t mManager = 0;
};
