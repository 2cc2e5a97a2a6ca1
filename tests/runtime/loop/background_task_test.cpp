// Background tasks: the GLib interval of a period, the pass over the due untimed
// tasks (order, due times, tasks deleting themselves), and timed tasks run by GLib.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/loop/BackgroundTask.h"

namespace {

uint32_t gNow = 0;
int gClockReads = 0;
uint32_t FakeClock() {
  ++gClockReads;
  return gNow;
}

std::string gRuns;

class Task : public BackgroundTask {
 public:
  Task(char name, int32_t period, bool timed) : BackgroundTask(period), mName(name) {
    if (!timed) StopTimer();
  }
  void Run() override {
    gRuns += mName;
    ++mCount;
    if (mDeleteSelf) delete this;
  }
  char mName;
  int mCount = 0;
  bool mDeleteSelf = false;
};

class BackgroundTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 0;
    gClockReads = 0;
    gRuns.clear();
    SetBackgroundTaskClock(FakeClock);
  }
  void TearDown() override { SetBackgroundTaskClock(nullptr); }
};

TEST(BackgroundTaskInterval, PeriodInTicksBecomesMilliseconds) {
  const struct {
    int32_t period;
    uint32_t milliseconds;
  } cases[] = {{6, 100}, {100, 1666}, {1, 16}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(BackgroundTaskIntervalMilliseconds(c.period), c.milliseconds) << c.period;
}

TEST_F(BackgroundTaskTest, UntimedTasksRunLastFirstWhenDue) {
  Task a('A', 10, false), b('B', 0, false), timed('T', 10, true);
  EXPECT_TRUE(AnyUntimedBackgroundTasks());
  gNow = 5;
  RunBackgroundTasks(true);
  EXPECT_EQ(gRuns, "B");  // A is due at tick 10; the timed task runs only from GLib
  gNow = 10;
  RunBackgroundTasks(true);
  EXPECT_EQ(gRuns, "BBA");
  RunBackgroundTasks(false);  // every due task: the timed one too, not A again
  EXPECT_EQ(gRuns, "BBAT" "B");
}

TEST_F(BackgroundTaskTest, OnlyTimedTasksReadNoClock) {
  Task timed('T', 10, true);
  EXPECT_FALSE(AnyUntimedBackgroundTasks());
  RunBackgroundTasks(true);
  EXPECT_EQ(gClockReads, 0);
  EXPECT_EQ(gRuns, "");
}

TEST_F(BackgroundTaskTest, TaskDeletingItselfDoesNotStopThePass) {
  Task below('A', 0, false);
  auto* self = new Task('S', 0, false);
  self->mDeleteSelf = true;
  Task above('C', 0, false);
  RunBackgroundTasks(true);
  EXPECT_EQ(gRuns, "CSA");
  gRuns.clear();
  RunBackgroundTasks(true);
  EXPECT_EQ(gRuns, "CA");
}

TEST_F(BackgroundTaskTest, TimedTaskRunsFromItsGLibTimeoutUntilDeleted) {
  {
    Task timed('T', 1, true);
    EXPECT_TRUE(timed.HasTimer());
    gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (timed.mCount < 3 && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    EXPECT_GE(timed.mCount, 3);
  }
  EXPECT_FALSE(AnyBackgroundTasks());
}

}  // namespace
