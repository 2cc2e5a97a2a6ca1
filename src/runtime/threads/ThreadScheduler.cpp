// The scheduler ring and its pick rule.
#include "runtime/threads/ThreadScheduler.h"

bool ThreadScheduler::IsAwake(const RuntimeThreadImp* thread, uint32_t now) {
  return now >= thread->mWakeTime || now < thread->mSleepStart;
}

void ThreadScheduler::SetTickets(RuntimeThreadImp* thread, int32_t n) {
  if (n < 0) n = 0;
  while (thread->mTickets < n) {
    mRing.InsertAt(0, ThreadSchedulerEntry{thread, 0});
    ++thread->mTickets;
  }
  for (uint32_t i = mRing.size(); i > 0 && thread->mTickets > n; --i) {
    if (mRing[i - 1].thread != thread) continue;
    mRing.RemoveAt(i - 1);
    --thread->mTickets;
  }
}

RuntimeThreadImp* ThreadScheduler::Pick(uint32_t now, bool sleepers) {
  ThreadSchedulerEntry* chosen = nullptr;
  ThreadSchedulerEntry* fallback = nullptr;
  ThreadSchedulerEntry* early = nullptr;
  for (uint32_t i = 0; i < mRing.size(); ++i) {
    ThreadSchedulerEntry& e = mRing[i];
    const RuntimeThreadImp* t = e.thread;
    if (t->mBlockCount > 0) continue;
    if (!sleepers || IsAwake(t, now)) {
      if (!e.ranThisRound) {
        chosen = &e;
        break;
      }
      if (!fallback) fallback = &e;
    } else if (t->mWakeEarly && !e.ranThisRound && !early) {
      early = &e;
    }
  }
  if (early) chosen = early;
  if (!chosen) {
    if (!fallback) return nullptr;
    for (uint32_t i = 0; i < mRing.size(); ++i) mRing[i].ranThisRound = 0;
    chosen = fallback;
  }
  chosen->ranThisRound = 1;
  RuntimeThreadImp* t = chosen->thread;
  if (sleepers && !IsAwake(t, now)) {
    // Woken early: the sleep is over, so the thread counts as awake from now on
    // (otherwise a round of sleepers would find nobody to run).
    t->mWakeTime = t->mSleepStart = now - 1;
    t->mWakeEarly = 0;
  }
  t->mStateFlags = 0;
  return t;
}

namespace {

// The least time until a thread of the list may run, or none when no thread
// that counts sleeps. For the main loop's wait, threads that wait for the loop
// do not count, and a sleeper that may wake early counts as runnable.
uint32_t NextWake(RuntimeThreadImp* list, const RuntimeThreadImp* skip, uint32_t now, bool forTheMainLoop,
                  uint32_t none) {
  bool any = false;
  uint32_t least = 0;
  for (RuntimeThreadImp* t = list; t; t = t->mNext) {
    // A blocked thread cannot run when its sleep ends: waiting for it would spin.
    if (t == skip || t->mBlockCount > 0) continue;
    if (t->mWaitsForLoop && forTheMainLoop) continue;
    // Not blocked and not asleep: it can run now, whatever flags it keeps
    // until the scheduler picks it (a waiter just handed its lock).
    if (!(t->mStateFlags & kThreadSleeping) || ThreadScheduler::IsAwake(t, now)) return 0;
    // A sleeper that may wake early runs at one of the scheduler's next picks:
    // the main loop does not wait for its wake.
    if (t->mWakeEarly && forTheMainLoop) return 0;
    uint32_t left = t->mWakeTime - now;
    if (!any || left < least) least = left;
    any = true;
  }
  return any ? least : none;
}

}  // namespace

uint32_t MillisecondsToNextWake(RuntimeThreadImp* list, const RuntimeThreadImp* skip, uint32_t now) {
  return NextWake(list, skip, now, false, 0);
}

uint32_t MillisecondsToNextRun(RuntimeThreadImp* list, const RuntimeThreadImp* skip, uint32_t now) {
  return NextWake(list, skip, now, true, kNoThreadWake);
}
