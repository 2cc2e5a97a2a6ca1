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

// Turns an idle loop for ten seconds (a GLib timeout ends the wait); the
// figure is the process's CPU time meanwhile.
inline double IdleLoopCPUSeconds() {
  bool expired = false;
  g_timeout_add(10000, [](gpointer e) -> gboolean { return *static_cast<bool*>(e) = true, FALSE; }, &expired);
  double before = ProcessCPUSeconds();
  while (!expired) DoOneEvent(true);
  return ProcessCPUSeconds() - before;
}

}  // namespace idle_loop_cpu
