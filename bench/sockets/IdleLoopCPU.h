// The CPU time of an idle main loop, which the device benchmarks compare with
// and without open devices in spells that take turns in the same run.
#pragma once

#include <glib.h>
#include <sys/resource.h>

#include "runtime/loop/MainLoop.h"

namespace idle_loop_cpu {

inline double CPUSecondsOf(int who) {
  struct rusage usage;
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of the calling thread, the one that turns the loop. Under the
// emulator the process's time also holds that of the emulator's own threads,
// which spend up to a millisecond of a quarter second's wait whatever the
// program does.
inline double LoopThreadCPUSeconds() { return CPUSecondsOf(RUSAGE_THREAD); }

inline gboolean SetExpired(gpointer expired) {
  *static_cast<bool*>(expired) = true;
  return FALSE;
}

// Waits once for a timeout of a millisecond, then turns the loop without
// waiting until nothing is due at once: a wake-up the set-up left pending (a
// source attached, a descriptor watched) and the first run of the turn's
// code, waiting and woken by a timeout, are no part of what an idle loop costs.
inline void SettleLoop() {
  bool expired = false;
  g_timeout_add(1, SetExpired, &expired);
  while (!expired) DoOneEvent(true);
  for (int turns = 0; turns < 100 && g_main_context_pending(nullptr); ++turns) DoOneEvent(false);
}

// Turns the idle loop until a GLib timeout of the given length ends the wait;
// the loop thread's CPU time meanwhile.
inline double IdleSpellCPUSeconds(guint milliseconds) {
  bool expired = false;
  g_timeout_add(milliseconds, SetExpired, &expired);
  double before = LoopThreadCPUSeconds();
  while (!expired) DoOneEvent(true);
  return LoopThreadCPUSeconds() - before;
}

}  // namespace idle_loop_cpu
