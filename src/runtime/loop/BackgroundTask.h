// Background tasks: periodic work measured in ticks (1/60 s). A task runs from a
// GLib timeout of its own, or, once it has stopped that timeout, from the main
// loop's turn whenever it is due (the loop then waits for events no longer than
// the task allows, by default not at all).
#pragma once

#include <cstdint>

class BackgroundTask {
 public:
  // Stores the period, starts the task's GLib timeout and appends the task to the registry.
  explicit BackgroundTask(int32_t period);
  virtual ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  virtual void Run() = 0;
  // For an untimed task: how long the main loop may wait for an event before
  // the task must run again. 0, the default: the loop does not wait while the
  // task exists; kNoWaitLimit: as long as no event comes.
  virtual uint32_t MillisecondsTheLoopMayWait() const { return 0; }

  // Replaces the task's GLib timeout by one of period × 1000 / 60 ms.
  void StartTimer();
  // Removes the task's GLib timeout, if any; the task becomes untimed.
  void StopTimer();
  bool HasTimer() const { return mSource != 0; }
  int32_t Period() const { return mPeriod; }
  // A new period; a task with a GLib timeout gets a timeout of the new interval.
  void SetPeriod(int32_t period);

 private:
  friend void RunBackgroundTasks(bool onlyUntimed);
  uint32_t mSource = 0;
  uint32_t mLastRun = 0;
  int32_t mPeriod;
};

// Runs the due tasks, last registered first; with onlyUntimed, only those without
// a GLib timeout. A task may delete itself or others while it runs.
void RunBackgroundTasks(bool onlyUntimed);
bool AnyBackgroundTasks();
bool AnyUntimedBackgroundTasks();
constexpr uint32_t kNoWaitLimit = UINT32_MAX;
// The least time the untimed tasks let the main loop wait; kNoWaitLimit without any.
uint32_t UntimedBackgroundTasksWaitLimit();

// The GLib interval of a task's timeout: period × 1000 / 60 ms, truncated.
uint32_t BackgroundTaskIntervalMilliseconds(int32_t period);

// The tick clock that RunBackgroundTasks reads; tests replace it.
void SetBackgroundTaskClock(uint32_t (*clock)());
uint32_t BackgroundTaskClock();
// False while a test has replaced the clock.
bool BackgroundTaskClockIsSystem();

// Compiled loops call it often. Every 50th call, when the tick count has moved
// since the last pass: the due untimed tasks, the Escape sample (at most once a
// second), and under the remote debugger the owner-less sockets and the
// pollables. The other calls only count. The system clock is read at most about
// once a millisecond (a clock set by a test, on every 50th call).
extern "C" void RuntimeBackgroundTask();
// Clears its call counter and remembered tick counts (tests start over with it);
// the next 50th call reads the clock.
void ResetRuntimeBackgroundTask();
