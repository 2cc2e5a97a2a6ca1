// The CPU time of an idle main loop, which the device benchmarks compare with
// and without open devices in the same run.
#pragma once

#include <glib.h>
#include <sys/resource.h>

#include "runtime/loop/MainLoop.h"

namespace idle_loop_cpu {

inline double ProcessCPUSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Turns the loop without waiting until nothing is due at once: a wake-up the
// set-up left pending (a source attached, a descriptor watched) and the first
// run of the turn's code are no part of what an idle loop costs.
inline void SettleLoop() {
  DoOneEvent(false);
  for (int turns = 0; turns < 100 && g_main_context_pending(nullptr); ++turns) DoOneEvent(false);
}

// Turns an idle loop for ten seconds (a GLib timeout ends the wait), settled
// first; the figure is the process's CPU time meanwhile. Ten seconds hold six
// periods of the device polling task (1666 ms), so a loop that holds devices
// wakes six times for it in every run, whatever the task's phase (but for
// the last few milliseconds of a period). A wake's CPU time moves with the
// machine's load by a factor of two and more: the pairs compare medians.
inline double IdleLoopCPUSeconds() {
  SettleLoop();
  bool expired = false;
  g_timeout_add(10000, [](gpointer e) -> gboolean { return *static_cast<bool*>(e) = true, FALSE; }, &expired);
  double before = ProcessCPUSeconds();
  while (!expired) DoOneEvent(true);
  return ProcessCPUSeconds() - before;
}

}  // namespace idle_loop_cpu
