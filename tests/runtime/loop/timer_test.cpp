// Timers fired by GLib: single and multiple modes, periods, Enabled, a handler
// that changes the timer or lets it go, and the defaults of a new timer.
#include <glib.h>
#include <gtest/gtest.h>

#include <functional>

#include "../objects/definition_builder.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/GenericAccessors.h"

namespace {

std::function<void(RuntimeObject*)> gOnAction;
int gActions = 0;
int gTimerFreed = 0;

void OnAction(RuntimeObject* timer) {
  ++gActions;
  if (gOnAction) gOnAction(timer);
}

void CountFree(RuntimeObject*) { ++gTimerFreed; }

// A subclass of Timer with the given Action handler.
ObjectDefinition* Subclass(const char* name, void* action) {
  ObjectDefinition* definition = test_definitions::NewDefinition(name, GetTimerDefinition());
  definition->objectSize = GetTimerDefinition()->objectSize;
  test_definitions::AddHandler(definition, "Action", action);
  return definition;
}

ObjectDefinition* TickerDefinition() {
  static ObjectDefinition* d = Subclass("TestTicker", reinterpret_cast<void*>(&OnAction));
  return d;
}

TimerObject* T(RuntimeObject* o) { return reinterpret_cast<TimerObject*>(o); }

// Iterates the default main context for the given time.
void RunFor(int milliseconds) {
  gint64 end = g_get_monotonic_time() + gint64(milliseconds) * 1000;
  bool expired = false;
  guint stop = g_timeout_add(guint(milliseconds), [](gpointer e) -> gboolean {
    *static_cast<bool*>(e) = true;
    return FALSE;
  }, &expired);
  while (!expired && g_get_monotonic_time() < end + 1000000) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(stop);
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gActions = 0;
    gTimerFreed = 0;
    gOnAction = nullptr;
    timer = ObjectDefinition::NewInstance(TickerDefinition());
    ASSERT_NE(timer, nullptr);
  }
  void TearDown() override {
    RuntimeUnlockObject(timer);
    gOnAction = nullptr;
  }
  RuntimeObject* timer = nullptr;
};

TEST_F(TimerTest, NewTimerIsOffWithOneSecondPeriod) {
  EXPECT_EQ(T(timer)->mode, kTimerModeOff);
  EXPECT_EQ(T(timer)->period, 1000);
  EXPECT_EQ(T(timer)->enabled, 1);
  EXPECT_EQ(T(timer)->source, 0u);
  EXPECT_EQ(intGetter(timer, int32_t(offsetof(TimerObject, period))), 1000);
}

TEST_F(TimerTest, PeriodBelowOneBecomesOne) {
  for (int32_t value : {0, -20}) {
    timerPeriodSetter(timer, 0, value);
    EXPECT_EQ(T(timer)->period, 1) << value;
  }
  EXPECT_EQ(T(timer)->source, 0u);  // no mode: no timeout
}

TEST_F(TimerTest, SingleModeFiresOnceAndTurnsItselfOff) {
  int modeInAction = -1;
  gOnAction = [&](RuntimeObject* t) { modeInAction = T(t)->mode; };
  timerPeriodSetter(timer, 0, 10);
  timerModeSetter(timer, 0, kTimerModeSingle);
  RunFor(150);
  EXPECT_EQ(gActions, 1);
  EXPECT_EQ(modeInAction, kTimerModeOff);
  EXPECT_EQ(T(timer)->source, 0u);
}

TEST_F(TimerTest, MultipleModeFiresUntilModeOff) {
  gOnAction = [](RuntimeObject* t) {
    if (gActions == 3) timerModeSetter(t, 0, kTimerModeOff);
  };
  timerPeriodSetter(timer, 0, 5);
  timerModeSetter(timer, 0, kTimerModeMultiple);
  RunFor(200);
  EXPECT_EQ(gActions, 3);
  EXPECT_EQ(T(timer)->source, 0u);
}

TEST_F(TimerTest, DisabledTimerKeepsItsTimeoutButNeverFires) {
  TimerEnabledSetter(timer, 0, 0);
  timerPeriodSetter(timer, 0, 5);
  timerModeSetter(timer, 0, kTimerModeMultiple);
  EXPECT_NE(T(timer)->source, 0u);
  RunFor(60);
  EXPECT_EQ(gActions, 0);
  gOnAction = [](RuntimeObject* t) { TimerEnabledSetter(t, 0, 0); };
  TimerEnabledSetter(timer, 0, 1);
  RunFor(60);
  EXPECT_EQ(gActions, 1);
  EXPECT_EQ(T(timer)->source, 0u);  // disabling removed the timeout
}

TEST_F(TimerTest, DisabledTimerPollingHoldsTheActionUntilEnabled) {
  timerPeriodSetter(timer, 0, 5);
  DisableTimerPolling();
  timerModeSetter(timer, 0, kTimerModeSingle);
  RunFor(60);
  EXPECT_EQ(gActions, 0);
  EXPECT_NE(T(timer)->source, 0u);  // still waiting, not spent
  EnableTimerPolling();
  RunFor(60);
  EXPECT_EQ(gActions, 1);
}

TEST_F(TimerTest, NewPeriodInsideActionReplacesTheTimeout) {
  uint32_t first = 0;
  gOnAction = [&](RuntimeObject* t) {
    if (gActions == 1) {
      first = T(t)->source;
      timerPeriodSetter(t, 0, 50);
    }
  };
  timerPeriodSetter(timer, 0, 5);
  timerModeSetter(timer, 0, kTimerModeMultiple);
  RunFor(20);
  EXPECT_EQ(gActions, 1);
  EXPECT_NE(T(timer)->source, first);
  EXPECT_EQ(T(timer)->period, 50);
  RunFor(60);  // the next Action comes 50 ms after the change, not 5
  EXPECT_EQ(gActions, 2);
  timerModeSetter(timer, 0, kTimerModeOff);
}

TEST(TimerRelease, ReleasedInsideItsActionIsDestroyedAfterIt) {
  static RuntimeObject* held;
  ObjectDefinition* definition = Subclass("TestReleasedTicker", reinterpret_cast<void*>(+[](RuntimeObject*) {
    ++gActions;
    RuntimeUnlockObject(held);
    held = nullptr;
    EXPECT_EQ(gTimerFreed, 0);  // the firing lock keeps it
  }));
  ObjectDefinition::GetRuntimeClass(definition)->destructor = CountFree;
  gActions = gTimerFreed = 0;
  held = ObjectDefinition::NewInstance(definition);
  timerPeriodSetter(held, 0, 5);
  timerModeSetter(held, 0, kTimerModeMultiple);
  RunFor(60);
  EXPECT_EQ(gActions, 1);
  EXPECT_EQ(gTimerFreed, 1);
}

}  // namespace
