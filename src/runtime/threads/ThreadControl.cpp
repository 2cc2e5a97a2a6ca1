// Starting a language thread on its own POSIX thread, its start routine, and
// sleeping, suspending, resuming and killing threads.
#include <climits>

#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/StackChecker.h"
#include "runtime/threads/ThreadBackgroundTask.h"
#include "runtime/threads/ThreadClass.h"
#include "runtime/threads/ThreadState.h"
#include "runtime/threads/ThreadWaitQueue.h"

namespace {

// The platform refuses smaller stacks; the checker's limit then follows the real one.
size_t PlatformStackSize(int32_t requested) {
  size_t size = size_t(requested);
  return size < size_t(PTHREAD_STACK_MIN) ? size_t(PTHREAD_STACK_MIN) : size;
}

// The lowest usable address of the calling thread's stack, or 0 when unknown.
uintptr_t StackLowEnd() {
  pthread_attr_t attr;
  void* address = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  pthread_attr_getstack(&attr, &address, &size);
  pthread_attr_destroy(&attr);
  return reinterpret_cast<uintptr_t>(address);
}

intptr_t RunThreadBody(void*) {
  RuntimeObject* thread = GetCurrentThreadImp()->mThreadObject;
  if (auto run = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(thread, ThreadRunHook()))) run(thread);
  return 0;
}

void Unlink(ThreadState& s, RuntimeThreadImp* record) {
  for (RuntimeThreadImp** p = &s.live; *p; p = &(*p)->mNext) {
    if (*p != record) continue;
    *p = record->mNext;
    record->mNext = nullptr;
    return;
  }
}

// The start routine: it runs as soon as it gets the baton, fires Run, then
// detaches from its object and hands the baton on for the last time.
__attribute__((noinline)) void* ThreadMain(void* argument) {
  auto* record = static_cast<RuntimeThreadImp*>(argument);
  ThreadState& s = ThreadState::Get();
  pthread_mutex_lock(&s.baton);
  s.current = record;
  ThreadObject* thread = AsThread(record->mThreadObject);

  uintptr_t base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t size = uintptr_t(ThreadStackSize(thread));
  uintptr_t low = StackLowEnd();
  if (low && low < base && base - low < size) size = base - low;
  VORNInitStackChecker(uint32_t(size), reinterpret_cast<void*>(base));

  if (GetEventHandler(&thread->header, ThreadRunHook())) {
    StartThreadBackgroundTask();
    CallWithExceptionTrampoline(RunThreadBody);
  }

  thread->imp = nullptr;
  RuntimeUnlockObject(&thread->header);
  record->mThreadObject = nullptr;
  s.scheduler.SetTickets(record, 0);
  if (record->mWaitQueue) record->mWaitQueue->Remove(record);
  Unlink(s, record);
  record->mDead = 1;
  record->mNext = s.dead;
  s.dead = record;
  record->mStateFlags = kThreadEnded;
  if (!HasOtherRuntimeThreads()) StopThreadBackgroundTask();

  {
    SchedulerSection section;
    HandBatonTo(PickNextThreadOrKeep(&s.main));
  }
  pthread_mutex_unlock(&s.baton);
  return nullptr;
}

}  // namespace

void StartThread(ThreadObject* thread) {
  ThreadState& s = ThreadState::Get();
  if (thread->imp) {
    RaiseNewExceptionWithMessage(GetThreadAlreadyRunningExceptionDefinition(),
                                 string("You cannot call Run on a thread that is already running."), 0);
    return;
  }
  GetCurrentThreadImp()->mWakeTime = GetMilliseconds() - 1;
  // Without a stack checker set up, the main thread would own no entries and never run again.
  if (s.main.mTickets <= 0) s.scheduler.SetTickets(&s.main, kNormalThreadPriority);

  auto* record = new RuntimeThreadImp;
  record->mNext = s.live;
  s.live = record;
  record->mThreadObject = &thread->header;
  thread->imp = record;
  s.scheduler.SetTickets(record, thread->priority > 0 ? thread->priority : 1);
  RuntimeLockObject(&thread->header);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, PlatformStackSize(ThreadStackSize(thread)));
  int err = pthread_create(&record->mThreadID, &attr, ThreadMain, record);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    ReportThreadFault(1535, "0 == err");
    s.scheduler.SetTickets(record, 0);
    Unlink(s, record);
    thread->imp = nullptr;
    delete record;
    RuntimeUnlockObject(&thread->header);
    return;
  }
  YieldToScheduler();
}

YieldResult SleepThread(RuntimeThreadImp* record, uint32_t milliseconds, bool wakeEarly) {
  if (!record) {
    ReportThreadFault(1700, "thread");
    return kYieldNormal;
  }
  uint32_t now = GetMilliseconds();
  record->mSleepStart = now;
  record->mWakeTime = now + milliseconds;
  record->mWakeEarly = wakeEarly ? 1 : 0;
  record->mStateFlags |= kThreadSleeping;
  return record == GetCurrentThreadImp() ? YieldToScheduler() : kYieldNormal;
}

void SuspendThread(RuntimeThreadImp* record) {
  ++record->mBlockCount;
  record->mStateFlags |= kThreadSuspended;
  if (record == GetCurrentThreadImp()) YieldToScheduler();
}

// Each Resume undoes one Suspend: a thread suspended twice stays suspended,
// and says so, until the second Resume.
void ResumeThread(RuntimeThreadImp* record) {
  if (record->mBlockCount > 0) --record->mBlockCount;
  record->mStateFlags &= ~uint32_t(kThreadSleeping);
  if (record->mBlockCount == 0) record->mStateFlags &= ~uint32_t(kThreadSuspended);
  record->mWakeTime = record->mSleepStart = GetMilliseconds() - 1;
}

void KillThread(ThreadObject* thread) {
  RuntimeThreadImp* record = thread->imp;
  if (!record) return;
  RuntimeLockObject(&thread->header);
  record->mBlockCount = 0;
  record->mWakeTime = record->mSleepStart = GetMilliseconds() - 1;
  if (record == GetCurrentThreadImp()) {
    RaiseNewException(GetThreadEndExceptionDefinition());
  } else {
    record->mKillRequested = 1;
    ResumeThread(record);
    // Until its code has unwound; a deadlock or a kill of this thread ends the wait.
    while (thread->imp == record)
      if (YieldToScheduler() != kYieldNormal) break;
  }
  RuntimeUnlockObject(&thread->header);
}

void KillAllThreads() {
  ThreadState& s = ThreadState::Get();
  SimpleVector<RuntimeObject*> threads;
  for (RuntimeThreadImp* t = s.live; t; t = t->mNext) {
    if (!t->mThreadObject || t == s.current) continue;
    RuntimeLockObject(t->mThreadObject);
    threads.Append(t->mThreadObject);
  }
  for (uint32_t i = 0; i < threads.size(); ++i) {
    KillThread(AsThread(threads[i]));
    RuntimeUnlockObject(threads[i]);
  }
  // The calling thread ends last, once the others are gone.
  if (RuntimeObject* self = GetCurrentThreadImp()->mThreadObject) KillThread(AsThread(self));
}
