// The runtime's own short shell commands: one command line run by /bin/bash,
// either waited for with its output collected, or left running and reaped later
// by a background task. Only fixed runtime text is ever passed as the command;
// nothing an application or a user typed may reach it.
#pragma once

#include <cstdint>

#include "runtime/loop/BackgroundTask.h"
#include "runtime/strings/StringStorage.h"
#include "runtime/support/SimpleVector.h"

// With wait, everything the command wrote to its standard output and error (in
// the order written, encoding unknown) once it has ended and been reaped; without,
// the empty string at once, the child recorded for the reaper. The empty string
// and nothing recorded when no process could be made.
string RunShellCommand(const string& command, bool wait);

// Reaps the commands left running: at most one leaves the list per pass; the
// task deletes itself after the pass that leaves the list empty.
class ShellBackgroundTask : public BackgroundTask {
 public:
  // Untimed: it runs from the main loop's pass over the due tasks, once a second.
  ShellBackgroundTask();
  void Run() override;
};

// The children left running and not yet reaped, and their reaper (nil when none).
SimpleVector<int32_t>& ShellChildList();
ShellBackgroundTask* ShellReaper();
