// Servers and helpers a test starts (its X server, window manager, peer
// clients) end with the test process: should it die before it stops them (a
// sanitizer's abort, a signal), they lived on with the test's standard output
// and error still open, and CTest, which reads those to their end, waited out
// the test's whole timeout.
#pragma once

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// Called in the child between fork and exec, with the test's pid taken before
// the fork: the child gets SIGTERM when the test ends (the request survives
// exec), and ends at once when the test already ended before the request. The
// signal follows the thread that forked: start these from the test's main
// thread.
inline void EndWithTest(pid_t test) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != test) _exit(127);
}
