// The process-wide state of the threads, shared by the files of this folder.
#pragma once

#include <pthread.h>

#include <atomic>

#include "runtime/threads/RuntimeThread.h"
#include "runtime/threads/ThreadScheduler.h"

struct ThreadState {
  RuntimeThreadImp main;                 // records pthread_self() of the first user
  // sCurrentThread: the thread that may run. Written by the baton holder only;
  // a thread waiting for its turn also reads it without the baton.
  std::atomic<RuntimeThreadImp*> current{nullptr};
  RuntimeThreadImp* live = nullptr;      // newest first; the main thread last
  RuntimeThreadImp* dead = nullptr;      // ended, freed by the next yield
  pthread_mutex_t baton = PTHREAD_MUTEX_INITIALIZER;
  ThreadScheduler scheduler;
  bool yieldingSuspended = false;
  bool deadlockReported = false;

  // Made on first use, at the latest during static initialisation, on the main
  // thread, which takes the baton then.
  static ThreadState& Get();
};

// Marks the calling POSIX thread as inside the scheduler while it lives: a
// fault reported from there must not yield again.
class SchedulerSection {
 public:
  SchedulerSection() { ++Depth(); }
  ~SchedulerSection() { --Depth(); }
  SchedulerSection(const SchedulerSection&) = delete;
  SchedulerSection& operator=(const SchedulerSection&) = delete;
  static bool Inside() { return Depth() > 0; }

 private:
  static int& Depth() {
    static thread_local int depth = 0;
    return depth;
  }
};

// The next thread to run (nil when every live thread is blocked, or without
// wait when none is awake). With wait it sleeps while every thread sleeps.
RuntimeThreadImp* PickNextThread(bool wait);
// The same, but when every thread is blocked keep runs on, told so by its yield.
RuntimeThreadImp* PickNextThreadOrKeep(RuntimeThreadImp* keep);
// Makes next the current thread and wakes it; the caller still holds the baton.
void HandBatonTo(RuntimeThreadImp* next);
// Waits, giving up the baton, until self is the current thread and holds it again.
void WaitForBaton(RuntimeThreadImp* self);
void FreeDeadThreads();

// The scheduler's report when every live thread is blocked.
extern const char kSchedulerDeadlockMessage[];
