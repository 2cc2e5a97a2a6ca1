// The queue of threads waiting for a lock. A lock is handed to its first
// waiter explicitly (granted); a waiter woken any other way waits again, and a
// waiter that is killed or finds every thread blocked leaves without it.
#pragma once

#include "runtime/support/SimpleVector.h"
#include "runtime/threads/RuntimeThread.h"

enum WaitResult : int32_t {
  kWaitGranted = 0,
  kWaitKilled = 1,      // ThreadEndException is on its way; the lock is not held
  kWaitDeadlocked = 2,  // every thread was blocked; the lock is not held
};

class ThreadWaitQueue {
 public:
  ThreadWaitQueue() = default;
  // Waiters of a lock that goes away stop standing in its queue.
  ~ThreadWaitQueue();
  ThreadWaitQueue(const ThreadWaitQueue&) = delete;
  ThreadWaitQueue& operator=(const ThreadWaitQueue&) = delete;

  // The current thread joins the end of the queue and yields until it is granted the lock.
  WaitResult Wait();
  // Removes the first waiter and hands it the lock (it becomes runnable unless
  // suspended); nil when nobody waits. The caller yields afterwards.
  RuntimeThreadImp* GrantFirst();
  void Remove(RuntimeThreadImp* thread);
  bool IsEmpty() const { return mThreads.size() == 0; }
  uint32_t Count() const { return mThreads.size(); }

  // The serial number of the thread that owns the lock, for locks with an owner.
  uint32_t mOwnerSerial = 0;

 private:
  SimpleVector<RuntimeThreadImp*> mThreads;
};

// The lock classes' answer to a wait given up because every thread was blocked.
void RaiseLockDeadlock();
