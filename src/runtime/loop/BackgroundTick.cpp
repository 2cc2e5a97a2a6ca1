// RuntimeBackgroundTask: what compiled loops call to keep the application alive.
// The loops call it millions of times a second, so 49 of 50 calls only count and
// the pass itself is kept out of line.
#include <time.h>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/Pollables.h"

namespace {

constexpr uint32_t kCallsPerPass = 50;
// The Escape key is sampled at most once a second.
constexpr uint32_t kCancelSampleTicks = 60;

uint32_t gCallCount = 0;
uint32_t gLastPassTicks = 0;
uint32_t gLastCancelSample = 0;

// Ticks of the coarse monotonic clock, which the C library reads without a system
// call: the pass only asks whether the tick moved, and the tick clock of the
// background tasks costs a system call (microseconds here) on every read.
uint32_t PassTicks() {
  if (!BackgroundTaskClockIsSystem()) return BackgroundTaskClock();
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return uint32_t(uint64_t(now.tv_sec) * 60 + uint64_t(now.tv_nsec) * 60 / 1000000000);
}

__attribute__((noinline)) void BackgroundTaskPass() {
  uint32_t ticks = PassTicks();
  if (ticks == gLastPassTicks) return;
  gLastPassTicks = ticks;
  RunBackgroundTasks(true);
  // A clock that went back samples at once too.
  if (ticks < gLastCancelSample || ticks - gLastCancelSample > kCancelSampleTicks) {
    UpdateUserCancelled();
    gLastCancelSample = ticks;
  }
  // Debugger commands arrive on its owner-less connection while compiled code runs.
  if (gRuntimeGlobals.inDebugMode) {
    if (GetDevicePollHooks().pollSockets) GetDevicePollHooks().pollSockets(1);
    PollAllPollables();
  }
  gLastPassTicks = PassTicks();
}

}  // namespace

extern "C" void RuntimeBackgroundTask() {
  if (++gCallCount < kCallsPerPass) return;
  gCallCount = 0;
  BackgroundTaskPass();
}

void ResetRuntimeBackgroundTask() {
  gCallCount = 0;
  gLastPassTicks = 0;
  gLastCancelSample = 0;
}
