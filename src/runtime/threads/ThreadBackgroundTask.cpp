// The thread background task: an untimed background task, so that the main loop
// runs it on every turn while other threads exist, and waits for events only
// while no other thread can run.
#include "runtime/threads/ThreadBackgroundTask.h"

#include "runtime/loop/BackgroundTask.h"
#include "runtime/threads/RuntimeThread.h"

namespace {

class ThreadBackgroundTask : public BackgroundTask {
 public:
  ThreadBackgroundTask() : BackgroundTask(0) { StopTimer(); }
  // The task may be deleted while its run waits for the baton: nothing here
  // touches the task after the yield.
  void Run() override { RunThreadBackgroundTask(); }
  // The loop waits while every other thread sleeps, waits or waits for the loop
  // itself, until the nearest wake.
  uint32_t MillisecondsTheLoopMayWait() const override {
    uint32_t ms = MillisecondsUntilAnotherThreadRuns();
    return ms == kNoThreadWake ? kNoWaitLimit : ms;
  }
};

ThreadBackgroundTask* gTask = nullptr;

}  // namespace

void StartThreadBackgroundTask() {
  if (!gTask) gTask = new ThreadBackgroundTask;
}

void StopThreadBackgroundTask() {
  delete gTask;
  gTask = nullptr;
}

bool IsThreadBackgroundTaskPresent() { return gTask != nullptr; }

void RunThreadBackgroundTask() {
  if (!IsThreadYieldingSuspended()) YieldToScheduler();
}
