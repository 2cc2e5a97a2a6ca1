// The CPU time of an idle main loop, which the device benchmarks compare with
// and without open devices in the same run.
#pragma once

#include <glib.h>
#include <sys/resource.h>

#include <algorithm>

#include "runtime/loop/MainLoop.h"

namespace idle_loop_cpu {

inline double ProcessCPUSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Turns an idle loop for as long as asked (a GLib timeout ends the wait); the
// figure is the process's CPU time meanwhile.
inline double IdleSpellCPUSeconds(unsigned milliseconds) {
  bool expired = false;
  g_timeout_add(milliseconds, [](gpointer e) -> gboolean { return *static_cast<bool*>(e) = true, FALSE; }, &expired);
  double before = ProcessCPUSeconds();
  while (!expired) DoOneEvent(true);
  return ProcessCPUSeconds() - before;
}

// The CPU time of ten seconds of idle loop: five spells of two seconds, the
// median of them five times. The wake that ends a long wait is charged one to
// several milliseconds that swing with the machine's load (a bare poll does
// it too), more than a quiet loop spends besides: one spell's figure is
// mostly that swing, and the median drops a disturbed spell. Work an open
// device adds to every turn or every wake shows in every spell.
inline double IdleLoopCPUSeconds() {
  constexpr int kSpells = 5;
  double spells[kSpells];
  for (double& s : spells) s = IdleSpellCPUSeconds(2000);
  std::sort(spells, spells + kSpells);
  return spells[kSpells / 2] * kSpells;
}

}  // namespace idle_loop_cpu
