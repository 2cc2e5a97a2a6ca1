// The thread background task: an untimed background task, so that the main loop
// polls it on every turn (and never blocks) while other threads exist.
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
