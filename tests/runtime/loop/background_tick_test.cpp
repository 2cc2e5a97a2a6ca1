// RuntimeBackgroundTask as compiled loops call it: 49 of 50 calls only count; the
// 50th runs the untimed tasks when the tick count moved; the Escape sample; and,
// under the remote debugger, the owner-less sockets and the pollables.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <time.h>
#include <vector>

#include "runtime/app/RuntimeGlobals.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/Pollables.h"
#include "support/PollTimeouts.h"

namespace background_tick_test {

uint32_t gTickNow = 1000;
uint32_t TickClock() { return gTickNow; }
std::string gTickLog;

class CountingTask : public BackgroundTask {
 public:
  CountingTask() : BackgroundTask(0) { StopTimer(); }
  void Run() override { gTickLog += 'T'; }
};

class CountingPollable : public Pollable {
 public:
  void Poll() override { gTickLog += 'P'; }
};

void PollSocketsHook(int32_t which) { gTickLog += which ? 'o' : 'a'; }

class BackgroundTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gTickNow = 1000;
    gTickLog.clear();
    mHooks = GetDevicePollHooks();
    SetDevicePollHooks({nullptr, PollSocketsHook});
    SetBackgroundTaskClock(TickClock);
    ResetRuntimeBackgroundTask();
  }
  void TearDown() override {
    SetBackgroundTaskClock(nullptr);
    SetDevicePollHooks(mHooks);
    gRuntimeGlobals.inDebugMode = 0;
  }
  // Calls it n times; answers what ran.
  static std::string Call(int n) {
    gTickLog.clear();
    for (int i = 0; i < n; ++i) RuntimeBackgroundTask();
    return gTickLog;
  }
  DevicePollHooks mHooks;
};

TEST_F(BackgroundTickTest, EveryFiftiethCallRunsUntimedTasksWhenTheTicksMoved) {
  CountingTask task;
  EXPECT_EQ(Call(49), "") << "49 calls only count";
  EXPECT_EQ(Call(1), "T");
  EXPECT_EQ(Call(50), "") << "the ticks have not moved since the last pass";
  gTickNow += 1;
  EXPECT_EQ(Call(49), "");
  EXPECT_EQ(Call(1), "T");
  for (int pass = 0; pass < 3; ++pass) {
    gTickNow += 1;
    EXPECT_EQ(Call(50), "T") << "on every 50th call while the clock moves";
  }
}

// The system clock is read sparingly, but every tick is still noticed: the
// untimed tasks run once in each tick the calls reach, never twice in one. The
// tick each run saw is read from the same coarse clock the pass reads; the loop
// ends when four runs came (or, were the ticks never noticed, after a generous
// wait that only a broken pass reaches).
TEST_F(BackgroundTickTest, WithTheSystemClockEachTickRunsTheUntimedTasksOnce) {
  SetBackgroundTaskClock(nullptr);
  ResetRuntimeBackgroundTask();
  struct TickRecordingTask : BackgroundTask {
    TickRecordingTask() : BackgroundTask(0) { StopTimer(); }
    void Run() override {
      timespec now = {};
      clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
      ticks.push_back(uint64_t(now.tv_sec) * 60 + uint64_t(now.tv_nsec) * 60 / 1000000000);
    }
    std::vector<uint64_t> ticks;
  } task;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (task.ticks.size() < 4 && std::chrono::steady_clock::now() < giveUp) {
    for (int i = 0; i < 50; ++i) RuntimeBackgroundTask();
  }
  ASSERT_EQ(task.ticks.size(), 4u);
  for (size_t i = 1; i < task.ticks.size(); ++i) EXPECT_LT(task.ticks[i - 1], task.ticks[i]) << "run " << i;
}

TEST_F(BackgroundTickTest, DebugModePollsOwnerlessSocketsAndPollables) {
  CountingPollable pollable;
  RegisterPollable(&pollable);
  EXPECT_EQ(Call(50), "") << "not under the debugger";
  gRuntimeGlobals.inDebugMode = 1;
  gTickNow += 1;
  EXPECT_EQ(Call(50), "oP") << "only the sockets without an owner";
  UnregisterPollable(&pollable);
}

bool gTickEscapeDown = false;

TEST_F(BackgroundTickTest, EscapeIsSampledAtMostOnceASecond) {
  WindowHooks hooks = {};
  hooks.isKeyCodeDown = [](int32_t key) { return key == 53 && gTickEscapeDown; };
  SetWindowHooks(hooks);
  gTickEscapeDown = true;
  Call(50);
  EXPECT_TRUE(UserCancelled()) << "the first pass samples";
  gTickEscapeDown = false;
  gTickNow += 30;
  Call(50);
  EXPECT_TRUE(UserCancelled()) << "no new sample within a second";
  gTickNow += 31;
  Call(50);
  EXPECT_FALSE(UserCancelled()) << "61 ticks after the last sample";
  gTickEscapeDown = true;
  gTickNow -= 500;
  Call(50);
  EXPECT_TRUE(UserCancelled()) << "a clock that went back samples at once";
  ClearUserCancelled();
  SetWindowHooks(WindowHooks{});
}

TEST_F(BackgroundTickTest, DoEventsWithANegativeTimeRunsOneTurnWithoutSleeping) {
  SetBackgroundTaskClock(nullptr);
  // A timeout a second away that the turn must not wait for, with the untimed
  // task and without it (an untimed task keeps any turn from waiting).
  guint away = g_timeout_add(1000, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  std::vector<int> timeouts = poll_timeouts::PollTimeoutsDuring([] { RuntimeDoEvents(nullptr, -1); });
  EXPECT_EQ(gTickLog, "a") << "one turn, every socket polled once";
  EXPECT_EQ(poll_timeouts::WaitingPolls(timeouts), std::vector<int>{}) << "polls that could wait, in ms";
  gTickLog.clear();
  CountingTask task;
  timeouts = poll_timeouts::PollTimeoutsDuring([] { RuntimeDoEvents(nullptr, -1); });
  g_source_remove(away);
  EXPECT_EQ(gTickLog, "aT") << "one turn: every socket polled, the untimed task run, once";
  EXPECT_EQ(poll_timeouts::WaitingPolls(timeouts), std::vector<int>{}) << "polls that could wait, in ms";
  gTickLog.clear();
  const auto start = std::chrono::steady_clock::now();
  RuntimeDoEvents(nullptr, 40);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40)) << "a time is waited out";
  EXPECT_FALSE(gTickLog.empty());
}

}  // namespace background_tick_test
