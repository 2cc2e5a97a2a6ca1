// The thread background task's presence and its run operation.
#include "runtime/threads/ThreadBackgroundTask.h"

#include "runtime/threads/RuntimeThread.h"

namespace {
bool gPresent = false;
}

void StartThreadBackgroundTask() { gPresent = true; }
void StopThreadBackgroundTask() { gPresent = false; }
bool IsThreadBackgroundTaskPresent() { return gPresent; }

void RunThreadBackgroundTask() {
  if (!IsThreadYieldingSuspended()) YieldToScheduler();
}
