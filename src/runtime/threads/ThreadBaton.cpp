// The baton and the process-wide thread state: the main thread's record, the
// lists of live and dead threads, picking the next thread and handing over.
#include <sched.h>
#include <time.h>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/support/VQToolbox.h"
#include "runtime/threads/ThreadBackgroundTask.h"
#include "runtime/threads/ThreadState.h"

namespace {

// Only the thread that holds the baton mutex and is named by current runs language code.
// YieldToScheduler picks a successor, names it, then releases the mutex while it waits for its own
// turn. PickNextThread surveys the live list before it asks the scheduler ring, so that a deadlock
// is told apart from threads that merely sleep. The lists and the ring have no lock of their own:
// whoever touches them must hold the baton.
constexpr const char* kSource = "../Common/ClassLib/RuntimeThread";

// How often a thread waiting for its turn yields the processor before it sleeps.
constexpr int kBatonSpins = 64;

// The main thread holds the baton from static initialisation on.
const bool kMainThreadReady = (ThreadState::Get(), true);

void SleepMilliseconds(uint32_t ms) {
  // 1,500 ms becomes 1 s and 500,000,000 ns, which keeps the nanosecond field below one second as
  // nanosleep requires.
  timespec t = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep writes the time left back into t, so the next
  // turn sleeps only the remainder.
  while (nanosleep(&t, &t) != 0) {
  }
}

struct LiveThreadSurvey {
  bool everyThreadBlocked = true;
  bool sleepers = false;
};

// One thread with no block count is enough to rule out a deadlock. A sleeper is not blocked, since
// its wake time will come by itself.
LiveThreadSurvey SurveyLiveThreads(const ThreadState& s) {
  LiveThreadSurvey survey;
  for (RuntimeThreadImp* t = s.live; t; t = t->mNext) {
    if (t->mBlockCount <= 0) survey.everyThreadBlocked = false;
    if (t->mStateFlags & kThreadSleeping) survey.sleepers = true;
  }
  return survey;
}

}  // namespace

const char kSchedulerDeadlockMessage[] =
    "Infinite loop detected in the thread scheduler.  This is likely caused by incorrectly locking resources with "
    "semaphores or critical sections.";

// The first call decides which thread is the main one, hence the forced call during static
// initialisation. It leaves the baton locked by that thread. StartThread adds records at the
// front, so the main record stays last in the live list.
ThreadState& ThreadState::Get() {
  static ThreadState* state = [] {
    auto* s = new ThreadState;
    s->main.mThreadID = pthread_self();
    pthread_mutex_lock(&s->baton);
    s->current = &s->main;
    s->live = &s->main;
    return s;
  }();
  return *state;
}

void ReportThreadFault(int line, const char* condition, const char* message) {
  ReportFailedAssertion(kSource, line, condition, message);
}

uint32_t GetMilliseconds() {
  // A tick is a sixtieth of a second: 6 ticks give 100 ms. The mask makes the count wrap at 32
  // bits, which ThreadScheduler::IsAwake allows for.
  double ms = double(VQ::TickCount()) * 50.0 / 3.0;
  return uint32_t(uint64_t(ms) & 0xFFFFFFFFu);
}

// Nil means that every thread is blocked or, when wait is false, that nobody is awake yet.
RuntimeThreadImp* PickNextThread(bool wait) {
  ThreadState& s = ThreadState::Get();
  for (;;) {
    LiveThreadSurvey survey = SurveyLiveThreads(s);
    if (survey.everyThreadBlocked) {
      // The flag keeps a deadlock that lasts over many yields from being reported at each of them.
      if (!s.deadlockReported) {
        s.deadlockReported = true;
        ReportThreadFault(677, "false", kSchedulerDeadlockMessage);
      }
      return nullptr;
    }
    // With the main thread alone the ring is not needed, and it may hold no entries for that
    // thread yet.
    if (!HasOtherRuntimeThreads()) {
      if (wait)
        if (uint32_t ms = MillisecondsToNextWake(s.live, nullptr, GetMilliseconds())) SleepMilliseconds(ms);
      return &s.main;
    }
    // The clock is read only when someone sleeps: a plain switch needs no time.
    if (RuntimeThreadImp* t = s.scheduler.Pick(survey.sleepers ? GetMilliseconds() : 0, survey.sleepers)) return t;
    if (!wait) return nullptr;
    // The sleep keeps the baton: no other thread could use it before the nearest wake. Afterwards
    // the loop surveys again and picks with a fresh clock value.
    if (uint32_t ms = MillisecondsToNextWake(s.live, nullptr, GetMilliseconds())) SleepMilliseconds(ms);
  }
}

RuntimeThreadImp* PickNextThreadOrKeep(RuntimeThreadImp* keep) {
  if (RuntimeThreadImp* next = PickNextThread(true)) return next;
  // Every thread is blocked: one must still hold the baton, and its wait ends.
  keep->mDeadlockWake = 1;
  return keep;
}

// The caller must hold the baton. The signal only wakes next, which can go on once the caller
// unlocks the mutex, in WaitForBaton or at the end of ThreadMain.
void HandBatonTo(RuntimeThreadImp* next) {
  ThreadState& s = ThreadState::Get();
  s.current = next;
  pthread_cond_signal(&next->mTurn);
}

// Must be entered with the baton locked and returns with it locked. If the thread picked itself,
// the mutex is never released.
void WaitForBaton(RuntimeThreadImp* self) {
  ThreadState& s = ThreadState::Get();
  while (s.current != self) {
    // A turn usually comes back within a few switches: wait for it awake first,
    // without the baton, then sleep until the thread that picks us wakes us.
    pthread_mutex_unlock(&s.baton);
    // This read happens without the mutex, so current has to be atomic. Seeing self here is only a
    // hint to stop spinning; the loop after the lock decides.
    for (int i = 0; i < kBatonSpins && s.current.load(std::memory_order_acquire) != self; ++i) sched_yield();
    pthread_mutex_lock(&s.baton);
    while (s.current != self) pthread_cond_wait(&self->mTurn, &s.baton);
  }
}

// An ending thread cannot free its own record, because it still runs while it hands the baton on.
// The next thread to come back from a yield does it here.
void FreeDeadThreads() {
  ThreadState& s = ThreadState::Get();
  while (RuntimeThreadImp* dead = s.dead) {
    if (dead == s.current) {
      ReportThreadFault(1620, "sDeadThreadList != sCurrentThread");
      return;
    }
    s.dead = dead->mNext;
    // The ring entries point at the record, so they must go before it is deleted.
    s.scheduler.SetTickets(dead, 0);
    delete dead;
  }
}

// Returns when the caller's turn comes round again, and says whether that was normal, a deadlock
// or a kill.
__attribute__((noinline)) YieldResult YieldToScheduler() {
  SchedulerSection section;
  ThreadState& s = ThreadState::Get();
  RuntimeThreadImp* self = s.current;
  if (!self) {
    ReportThreadFault(1561, "sCurrentThread");
    return kYieldNormal;
  }
  if (!pthread_equal(pthread_self(), self->mThreadID)) {
    ReportThreadFault(1589, "pthread_equal( current, sCurrentThread->mThreadID )");
    return kYieldNormal;
  }
  // Since the function is not inlined, this is its own frame address, below the frames of its
  // callers, which stay in place while the thread waits.
  self->mStackTop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  HandBatonTo(PickNextThreadOrKeep(self));
  WaitForBaton(self);
  YieldResult result = kYieldNormal;
  if (self->mDeadlockWake) {
    self->mDeadlockWake = 0;
    result = kYieldDeadlocked;
  }
  // A kill is raised on the killed thread itself, once it has the baton, and outranks a deadlock
  // result. KillThread stops its waiting loop on either.
  if (self->mKillRequested) {
    RaiseNewException(GetThreadEndExceptionDefinition());
    result = kYieldKilled;
  }
  FreeDeadThreads();
  return result;
}

RuntimeThreadImp* GetCurrentThreadImp() { return ThreadState::Get().current; }

bool IsCallerCurrentThread() {
  RuntimeThreadImp* t = ThreadState::Get().current;
  return t && pthread_equal(pthread_self(), t->mThreadID);
}

bool IsYieldPossibleHere() { return IsCallerCurrentThread() && !SchedulerSection::Inside(); }

// The main thread is skipped because it is the one asking. With yielding suspended no other thread
// would get a turn from the loop, so there is no wake to wait for.
uint32_t MillisecondsUntilAnotherThreadRuns() {
  ThreadState& s = ThreadState::Get();
  if (!HasOtherRuntimeThreads() || s.yieldingSuspended) return kNoThreadWake;
  return MillisecondsToNextRun(s.live, &s.main, GetMilliseconds());
}

RuntimeThreadImp* GetMainThreadImp() { return &ThreadState::Get().main; }
RuntimeThreadImp* GetLiveThreadListHead() { return ThreadState::Get().live; }
bool IsMainThreadCurrent() { return ThreadState::Get().current == &ThreadState::Get().main; }

bool HasOtherRuntimeThreads() {
  RuntimeThreadImp* live = ThreadState::Get().live;
  return live && live->mNext;
}

void NoteCurrentThreadStack(uintptr_t limit, uintptr_t base) {
  ThreadState& s = ThreadState::Get();
  RuntimeThreadImp* t = s.current;
  if (!t || !pthread_equal(pthread_self(), t->mThreadID)) return;
  t->mStackLimit = limit;
  t->mStackBase = base;
  // Pick can only choose threads that own ring entries. Five matches kNormalThreadPriority.
  if (t == &s.main) s.scheduler.SetTickets(t, 5);
}

void OnEventLoopTurn() {}

// Once cleared, these threads count again in MillisecondsToNextRun, so the loop no longer waits
// past them.
void LetLoopWaitersLook() {
  for (RuntimeThreadImp* t = ThreadState::Get().live; t; t = t->mNext) t->mWaitsForLoop = 0;
}

// A plain flag, not a count: one resume ends any number of suspends. It stops the background
// task's yields, not direct calls of YieldToScheduler.
void SuspendThreadYielding() { ThreadState::Get().yieldingSuspended = true; }
void ResumeThreadYielding() { ThreadState::Get().yieldingSuspended = false; }
bool IsThreadYieldingSuspended() { return ThreadState::Get().yieldingSuspended; }

int32_t GetThreadCount() {
  int32_t n = 0;
  for (RuntimeThreadImp* t = ThreadState::Get().live; t; t = t->mNext) ++n;
  return n;
}

bool GetThreadInfo(int32_t n, RuntimeThreadImp** record, RuntimeObject** thread, uint32_t* flags) {
  RuntimeThreadImp* t = ThreadState::Get().live;
  for (int32_t i = 0; t && i < n; ++i) t = t->mNext;
  // A negative n leaves t at the list head, so it needs its own test. Index 0 is the newest
  // thread.
  if (!t || n < 0) {
    ReportThreadFault(1870, "false");
    return false;
  }
  if (record) *record = t;
  if (thread) *thread = t->mThreadObject;
  if (flags) *flags = t->mStateFlags;
  return true;
}

void SetCurrentThreadStackTop(uintptr_t frame) {
  RuntimeThreadImp* t = ThreadState::Get().current;
  if (!t) {
    ReportThreadFault(1890, "sCurrentThread");
    return;
  }
  t->mStackTop = frame;
}
