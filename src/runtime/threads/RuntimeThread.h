// The record of one language thread and the scheduler's services to the rest of
// the runtime. Only the thread holding the baton runs; every field here is read
// and written by that thread alone.
#pragma once

#include <pthread.h>

#include <cstdint>

struct RuntimeObject;
class ThreadWaitQueue;

// What the exception walk asks of a thread: where its stack ends.
class RuntimeThread {
 public:
  virtual ~RuntimeThread() = default;
  virtual uintptr_t GetStackTop() const = 0;
  virtual uintptr_t GetStackBase() const = 0;
};

// State flags; 0 is running or runnable.
enum : uint32_t {
  kThreadSuspended = 1,
  kThreadSleeping = 2,
  kThreadWaiting = 4,
  kThreadEnded = 8,
};

class RuntimeThreadImp : public RuntimeThread {
 public:
  RuntimeThreadImp() { pthread_cond_init(&mTurn, nullptr); }
  ~RuntimeThreadImp() override { pthread_cond_destroy(&mTurn); }
  RuntimeThreadImp(const RuntimeThreadImp&) = delete;
  RuntimeThreadImp& operator=(const RuntimeThreadImp&) = delete;
  static uint32_t NextSerial() {
    static uint32_t last = 0;
    return ++last;
  }

  uintptr_t GetStackTop() const override { return mStackTop; }
  uintptr_t GetStackBase() const override { return mStackBase; }

  pthread_t mThreadID = {};
  uintptr_t mStackLimit = 0;  // lowest frame address before StackOverflowException
  uintptr_t mStackBase = 0;   // highest frame address
  uintptr_t mStackTop = 0;    // frame of the last yield
  RuntimeObject* mThreadObject = nullptr;  // nil for the main thread and after the end
  RuntimeThreadImp* mNext = nullptr;       // live list, later the dead list
  uint32_t mWakeTime = 0;
  uint32_t mSleepStart = 0;
  int32_t mBlockCount = 0;  // suspends plus waits; above 0 never picked
  int32_t mTickets = 0;     // entries in the scheduler ring
  uint8_t mWakeEarly = 0;
  uint8_t mDead = 0;
  uint8_t mKillRequested = 0;
  uint32_t mStateFlags = 0;
  // The lock queue the thread stands in, and whether a lock was handed to it.
  ThreadWaitQueue* mWaitQueue = nullptr;
  uint8_t mGranted = 0;
  // Picked although every thread was blocked: its wait is given up.
  uint8_t mDeadlockWake = 0;
  // Yields while a host wait (a dialog, a modal window) waits for the main
  // loop: the loop may block meanwhile. Cleared once the loop has taken
  // events, so that the loop waits again only after the thread has looked.
  uint8_t mWaitsForLoop = 0;
  // Never reused, unlike the record's address: what a lock remembers its owner by.
  uint32_t mSerial = NextSerial();
  // Signalled when the thread is made current; it waits on it for its turn.
  pthread_cond_t mTurn;
};

// How a yield ended for the yielding thread.
enum YieldResult : int32_t {
  kYieldNormal = 0,
  kYieldKilled = 1,      // Kill was called: ThreadEndException is raised
  kYieldDeadlocked = 2,  // every thread was blocked; this one keeps running
};

// Milliseconds of the tick clock, reduced modulo 2^32.
uint32_t GetMilliseconds();

// Hands the baton to the thread the scheduler picks; returns when this one runs again.
YieldResult YieldToScheduler();
RuntimeThreadImp* GetCurrentThreadImp();
// Whether the calling POSIX thread is the one that holds the baton.
bool IsCallerCurrentThread();
// Whether the caller may yield: it holds the baton and is not inside the
// scheduler (which reports its own faults while it hands the baton over).
bool IsYieldPossibleHere();
// How long the main loop may wait before a thread other than the main one can
// run: 0 when one can run now, the time to the nearest wake of a sleeper, or
// kNoThreadWake when none will run before something else wakes it. Threads
// that wait for the main loop itself do not keep it from waiting.
constexpr uint32_t kNoThreadWake = UINT32_MAX;
uint32_t MillisecondsUntilAnotherThreadRuns();
RuntimeThreadImp* GetMainThreadImp();
bool IsMainThreadCurrent();
// More than one live thread.
bool HasOtherRuntimeThreads();
void KillAllThreads();
// A nil record is reported. The current thread yields at once.
YieldResult SleepThread(RuntimeThreadImp* record, uint32_t milliseconds, bool wakeEarly);
void SuspendThread(RuntimeThreadImp* record);
void ResumeThread(RuntimeThreadImp* record);
void OnEventLoopTurn();
// After the main loop took events: the threads that wait for it count as
// runnable again until they have looked at what they wait for.
void LetLoopWaitersLook();
void SuspendThreadYielding();
void ResumeThreadYielding();
bool IsThreadYieldingSuspended();
// Debugger support.
int32_t GetThreadCount();
bool GetThreadInfo(int32_t n, RuntimeThreadImp** record, RuntimeObject** thread, uint32_t* flags);
void SetCurrentThreadStackTop(uintptr_t frame);
// The live threads, newest first, ending with the main thread.
RuntimeThreadImp* GetLiveThreadListHead();

// The stack checker records the running thread's limit and base here.
void NoteCurrentThreadStack(uintptr_t limit, uintptr_t base);

// The scheduler's internal faults, reported through the runtime error alert.
void ReportThreadFault(int line, const char* condition, const char* message = nullptr);
