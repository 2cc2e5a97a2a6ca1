// The scheduler ring: a thread of priority p owns p entries, and a round walks
// the ring picking each awake entry once, so threads run in proportion to
// their priority. Pure bookkeeping over records and a clock value.
#pragma once

#include <cstdint>

#include "runtime/support/SimpleVector.h"
#include "runtime/threads/RuntimeThread.h"

struct ThreadSchedulerEntry {
  RuntimeThreadImp* thread = nullptr;
  uint8_t ranThisRound = 0;
};

class ThreadScheduler {
 public:
  // Adds entries at the front or removes the thread's entries from the back
  // until it owns n (0 or less: none).
  void SetTickets(RuntimeThreadImp* thread, int32_t n);
  // The pick rule over the ring at time now: the first awake entry that has
  // not run this round, unless an earlier sleeper that may wake early has not
  // run either; failing both, a new round with the first awake entry that ran.
  // Nil when no entry is awake. The chosen thread's flags are cleared. Without
  // sleepers every thread counts as awake and now is not looked at.
  RuntimeThreadImp* Pick(uint32_t now, bool sleepers = true);
  uint32_t EntryCount() const { return mRing.size(); }
  const ThreadSchedulerEntry& EntryAt(uint32_t i) const { return mRing[i]; }

  // A thread is awake when its wake time has come, or the clock wrapped
  // since its sleep began.
  static bool IsAwake(const RuntimeThreadImp* thread, uint32_t now);

 private:
  SimpleVector<ThreadSchedulerEntry> mRing;
};

// The least time until a thread of the list (linked by mNext) may run: 0 when
// one is runnable or due, else the nearest wake among sleepers that are not
// blocked; 0 when there is none. skip is left out (the main thread, or nil).
uint32_t MillisecondsToNextWake(RuntimeThreadImp* list, const RuntimeThreadImp* skip, uint32_t now);
// The same for the main loop's wait: threads that wait for the loop itself do
// not count, a sleeper that may wake early makes it 0, and kNoThreadWake when
// no thread that counts sleeps or can run.
uint32_t MillisecondsToNextRun(RuntimeThreadImp* list, const RuntimeThreadImp* skip, uint32_t now);
