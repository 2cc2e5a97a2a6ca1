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

// Iterates the default main context until the condition holds (a minute at
// most, against a timer that never fires).
void RunUntil(const std::function<bool()>& done) {
  const gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  guint tick = g_timeout_add(100, [](gpointer) -> gboolean { return TRUE; }, nullptr);  // wakes the wait
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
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
  RunUntil([] { return gActions >= 1; });
  RunFor(30);  // a second would come 10 ms after the first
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
  RunUntil([] { return gActions >= 3; });
  RunFor(20);  // a fourth would come 5 ms after the third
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
  // The clock is read before the change: the new timeout counts its 50 ms
  // from a later moment, so the second Action can come no sooner than this
  // plus 50 ms however late the loop gets its turn (a timeout never fires
  // early), while the old 5 ms timeout would bring it about 5 ms later. The
  // second Action turns the timer off, so a loop that is slow to get its turn
  // cannot fit a third one in.
  uint32_t first = 0, second = 0;
  gint64 changed = 0, secondAt = 0;
  gOnAction = [&](RuntimeObject* t) {
    if (gActions == 1) {
      first = T(t)->source;
      changed = g_get_monotonic_time();
      timerPeriodSetter(t, 0, 50);
      second = T(t)->source;
    } else {
      secondAt = g_get_monotonic_time();
      timerModeSetter(t, 0, kTimerModeOff);
    }
  };
  timerPeriodSetter(timer, 0, 5);
  timerModeSetter(timer, 0, kTimerModeMultiple);
  RunUntil([] { return gActions == 2; });
  ASSERT_EQ(gActions, 2);
  EXPECT_NE(second, first);
  EXPECT_EQ(T(timer)->period, 50);
  EXPECT_GE(secondAt - changed, 50000) << "the next Action came after the old period, not the new one";
  EXPECT_EQ(T(timer)->source, 0u);
}

// A debounce: Reset every 30 ms restarts the 100 ms period each time, so the
// Action comes no sooner than 100 ms after the last Reset before it, however
// late the loop gets its turns (the clock is read before each Reset, and a
// timeout never fires early). Without the restart it would come 100 ms after
// the start, while the Resets go on.
TEST_F(TimerTest, ResetRestartsTheRunningPeriod) {
  struct Debounce {
    RuntimeObject* timer;
    int resets = 0;
    gint64 lastReset = 0;
  } debounce{timer};
  gint64 gap = -1;
  gOnAction = [&](RuntimeObject* t) {
    gap = g_get_monotonic_time() - debounce.lastReset;
    timerModeSetter(t, 0, kTimerModeOff);
  };
  timerPeriodSetter(timer, 0, 100);
  timerModeSetter(timer, 0, kTimerModeMultiple);
  debounce.lastReset = g_get_monotonic_time();
  guint resetter = g_timeout_add(30, [](gpointer data) -> gboolean {
    auto* d = static_cast<Debounce*>(data);
    if (d->resets == 8) return FALSE;
    d->lastReset = g_get_monotonic_time();
    RuntimeTimerReset(d->timer);
    return ++d->resets < 8;
  }, &debounce);
  RunUntil([] { return gActions == 1; });
  if (debounce.resets < 8) g_source_remove(resetter);
  ASSERT_EQ(gActions, 1);
  EXPECT_GE(gap, 100000) << "microseconds from the last Reset to the Action";

  // A timer that is off has no period to restart.
  RuntimeTimerReset(timer);
  EXPECT_EQ(T(timer)->source, 0u);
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
