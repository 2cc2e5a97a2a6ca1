// Waiting in a lock's queue and handing the lock to the first waiter.
#include "runtime/threads/ThreadWaitQueue.h"

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/threads/ThreadState.h"

namespace {

void Block(RuntimeThreadImp* t) {
  ++t->mBlockCount;
  t->mStateFlags |= kThreadWaiting;
}

// Lowers the count but leaves kThreadWaiting set; the waiter clears that flag itself in Wait once
// it runs again.
void Unblock(RuntimeThreadImp* t) {
  if (t->mBlockCount > 0) --t->mBlockCount;
}

}  // namespace

// A waiter that later runs with a null mWaitQueue leaves Wait with kWaitDeadlocked, so Wait must
// not use the queue's own members after a yield.
ThreadWaitQueue::~ThreadWaitQueue() {
  for (uint32_t i = 0; i < mThreads.size(); ++i) mThreads[i]->mWaitQueue = nullptr;
}

WaitResult ThreadWaitQueue::Wait() {
  RuntimeThreadImp* self = GetCurrentThreadImp();
  self->mGranted = 0;
  self->mWaitQueue = this;
  mThreads.Append(self);
  Block(self);
  for (;;) {
    YieldResult yielded = YieldToScheduler();
    // The grant is tested before the yield result: GrantFirst has already given this thread the
    // lock, so leaving as killed or deadlocked would strand it.
    if (self->mGranted) {
      self->mGranted = 0;
      self->mStateFlags &= ~uint32_t(kThreadWaiting);
      return kWaitGranted;
    }
    if (yielded != kYieldNormal) {
      if (self->mWaitQueue) self->mWaitQueue->Remove(self);
      if (self->mBlockCount > 0) Unblock(self);
      self->mStateFlags &= ~uint32_t(kThreadWaiting);
      return yielded == kYieldKilled ? kWaitKilled : kWaitDeadlocked;
    }
    // Picked without the lock (Resume ended the wait): wait again, unless the lock went away.
    if (!self->mWaitQueue) {
      self->mStateFlags &= ~uint32_t(kThreadWaiting);
      return kWaitDeadlocked;
    }
    // Blocks again only from zero, so a thread that is still blocked is not counted twice.
    if (self->mBlockCount == 0) Block(self);
  }
}

RuntimeThreadImp* ThreadWaitQueue::GrantFirst() {
  while (mThreads.size() > 0) {
    RuntimeThreadImp* t = mThreads[0];
    mThreads.RemoveAt(0);
    t->mWaitQueue = nullptr;
    // A dead waiter could never release the lock, so the next in line gets it.
    if (t->mDead) continue;
    t->mGranted = 1;
    Unblock(t);
    return t;
  }
  return nullptr;
}

void ThreadWaitQueue::Remove(RuntimeThreadImp* thread) {
  for (uint32_t i = 0; i < mThreads.size(); ++i) {
    if (mThreads[i] != thread) continue;
    mThreads.RemoveAt(i);
    thread->mWaitQueue = nullptr;
    return;
  }
}

void RaiseLockDeadlock() {
  RaiseNewExceptionWithMessage(GetIllegalLockingExceptionDefinition(), string(kSchedulerDeadlockMessage), 0);
}
