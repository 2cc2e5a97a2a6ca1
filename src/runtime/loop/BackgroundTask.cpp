// The registry of background tasks and the pass that runs the due ones.
#include "runtime/loop/BackgroundTask.h"

#include <glib.h>

#include <algorithm>

#include "runtime/support/SimpleVector.h"
#include "runtime/support/VQToolbox.h"

namespace {

// Tasks enter this registry on construction and leave it on destruction. While a task has a timer,
// GLib calls its Run directly; without one it relies on RunBackgroundTasks, which compares the
// tick clock with the task's last run. The list is built on first use, so a task constructed
// during static initialisation already finds it.
SimpleVector<BackgroundTask*>& Tasks() {
  static SimpleVector<BackgroundTask*> tasks;
  return tasks;
}

uint32_t (*gClock)() = VQ::TickCount;

gboolean BackgroundTaskTimerFired(gpointer task) {
  static_cast<BackgroundTask*>(task)->Run();
  // TRUE keeps the timeout repeating. The task is not touched after Run, which may have deleted
  // it, and its mLastRun is not updated by timer runs.
  return TRUE;
}

}  // namespace

BackgroundTask::BackgroundTask(int32_t period) : mPeriod(period) {
  StartTimer();
  Tasks().Append(this);
}

BackgroundTask::~BackgroundTask() {
  // The timeout holds a bare pointer to this task, so it must go before the object does.
  StopTimer();
  SimpleVector<BackgroundTask*>& tasks = Tasks();
  for (uint32_t i = tasks.size(); i-- > 0;) {
    if (tasks[i] == this) {
      tasks.RemoveAt(i);
      break;
    }
  }
}

// A negative period would wrap to an interval of weeks; it runs as often as allowed instead.
uint32_t BackgroundTaskIntervalMilliseconds(int32_t period) {
  // One tick gives 16 ms and 60 ticks give 1000. The product is taken in 64 bits because it would
  // overflow 32 for large periods.
  return period > 0 ? uint32_t(int64_t(period) * 1000 / 60) : 0;
}

void BackgroundTask::StartTimer() {
  // Without this, a second start would lose the old source id and leave two timeouts running.
  StopTimer();
  mSource = g_timeout_add(BackgroundTaskIntervalMilliseconds(mPeriod), BackgroundTaskTimerFired, this);
}

void BackgroundTask::SetPeriod(int32_t period) {
  mPeriod = period;
  // A task that has stopped its timer stays untimed; only the stored period changes.
  if (mSource) StartTimer();
}

void BackgroundTask::StopTimer() {
  if (!mSource) return;
  g_source_remove(mSource);
  mSource = 0;
}

bool AnyBackgroundTasks() { return Tasks().size() > 0; }

bool AnyUntimedBackgroundTasks() {
  SimpleVector<BackgroundTask*>& tasks = Tasks();
  for (uint32_t i = 0; i < tasks.size(); ++i)
    if (!tasks[i]->HasTimer()) return true;
  return false;
}

uint32_t UntimedBackgroundTasksWaitLimit() {
  SimpleVector<BackgroundTask*>& tasks = Tasks();
  // Starting from the largest value lets any task lower the limit, and one task answering 0 brings
  // it to 0.
  uint32_t limit = kNoWaitLimit;
  for (uint32_t i = 0; i < tasks.size(); ++i)
    if (!tasks[i]->HasTimer()) limit = std::min(limit, tasks[i]->MillisecondsTheLoopMayWait());
  return limit;
}

void RunBackgroundTasks(bool onlyUntimed) {
  if (!AnyBackgroundTasks() || (onlyUntimed && !AnyUntimedBackgroundTasks())) return;
  SimpleVector<BackgroundTask*>& tasks = Tasks();
  uint32_t now = gClock();
  // The count is read again after every task: a task may remove itself or others.
  for (uint32_t i = tasks.size(); i-- > 0;) {
    // If the task at index 4 of five removes three tasks, two remain, and indexes 3 and 2 are
    // skipped here.
    if (i >= tasks.size()) continue;
    BackgroundTask* task = tasks[i];
    if (onlyUntimed && task->HasTimer()) continue;
    // With a last run at tick 100 and a period of 30, the task is due from tick 130. The sum is
    // made in 64 bits so that it cannot wrap near the top of the tick range.
    if (int64_t(now) >= int64_t(task->mLastRun) + task->mPeriod) {
      // Recorded before Run, since the task may delete itself there. The clock is read afresh
      // because earlier tasks in this pass may have taken time.
      task->mLastRun = gClock();
      task->Run();
    }
  }
}

// Null restores the system tick clock.
void SetBackgroundTaskClock(uint32_t (*clock)()) { gClock = clock ? clock : VQ::TickCount; }

uint32_t BackgroundTaskClock() { return gClock(); }

bool BackgroundTaskClockIsSystem() { return gClock == VQ::TickCount; }
