// RuntimeBackgroundTask: what compiled loops call to keep the application alive.
// The loops call it millions of times a second, so 49 of 50 calls only count and
// the pass itself is kept out of line.
#include <time.h>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/Pollables.h"

namespace {

constexpr uint32_t kCallsPerPass = 50;
// The Escape key is sampled at most once a second.
constexpr uint32_t kCancelSampleTicks = 60;

// Calls left until the next pass: counting down, the common call is one
// decrement and a test of its result.
uint32_t gCallsLeft = kCallsPerPass;
uint32_t gLastPassTicks = 0;
uint32_t gLastCancelSample = 0;

// Where the C library cannot read the clock in user space (under an emulator)
// every read is a system call of hundreds of nanoseconds, which every 50th call
// paying would make the calls several times dearer. The processor's time-stamp
// counter costs nanoseconds everywhere: the system clock is read again only
// once the counter has entered another window of 2^20 cycles, on average no
// more than once in 2^20 cycles, under a millisecond at any rate above 1 GHz,
// far below a tick and the coarse clock's own step. The window's number fits
// 32 bits, so the test stays in line in the caller without a frame.
#if defined(__i386__) || defined(__x86_64__)
constexpr int kClockWindowBits = 20;
uint32_t gLastClockWindow = 0;

uint32_t ClockWindow() { return uint32_t(__rdtsc() >> kClockWindowBits); }
// A counter that went back (another processor's) reads the clock at once.
bool ClockReadDue() {
  uint32_t window = ClockWindow();
  if (window == gLastClockWindow) return false;
  gLastClockWindow = window;
  return true;
}
void ClockReadDueNow() { gLastClockWindow = ClockWindow() - 1; }
#else
bool ClockReadDue() { return true; }
void ClockReadDueNow() {}
#endif

// Ticks of the coarse monotonic clock, which the C library reads without a system
// call where the kernel maps its clock into the process: the pass only asks
// whether the tick moved, and the tick clock of the background tasks costs a
// system call (microseconds here) on every read.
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
  if (__builtin_expect(--gCallsLeft != 0, 1)) return;
  gCallsLeft = kCallsPerPass;
  // A clock that tests replace is read on every pass.
  if (!ClockReadDue() && BackgroundTaskClockIsSystem()) return;
  BackgroundTaskPass();
}

void ResetRuntimeBackgroundTask() {
  gCallsLeft = kCallsPerPass;
  gLastPassTicks = 0;
  gLastCancelSample = 0;
  ClockReadDueNow();
}
