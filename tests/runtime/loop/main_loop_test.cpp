// The main loop's turn without an application: DoOneEvent(false) never waits;
// the focus pane moves through the window layer's hooks and changes only when
// it must; RuntimeBackgroundTask samples the Escape key; event times in ticks.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/app/WindowHooks.h"
#include "runtime/loop/BackgroundTask.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/Pollables.h"
#include "support/PollTimeouts.h"

namespace {

std::string gLog;
SubPane* const kA = reinterpret_cast<SubPane*>(0x10);
SubPane* const kB = reinterpret_cast<SubPane*>(0x20);
SubPane* const kTargetOfB = reinterpret_cast<SubPane*>(0x30);
bool gEscapeDown = false;

std::string Name(SubPane* p) { return p == kA ? "A" : p == kB ? "B" : p == kTargetOfB ? "T" : "?"; }

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    WindowHooks hooks = {};
    hooks.focusTarget = [](SubPane* p) { return p == kB ? kTargetOfB : p; };
    hooks.lostFocus = [](SubPane* p) { gLog += "-" + Name(p); };
    hooks.gotFocus = [](SubPane* p) { gLog += "+" + Name(p); };
    hooks.isKeyCodeDown = [](int32_t key) { return key == 53 && gEscapeDown; };
    SetWindowHooks(hooks);
  }
  void TearDown() override {
    SetFocusPane(nullptr);
    SetWindowHooks(WindowHooks{});
  }
};

TEST_F(MainLoopTest, FocusMovesToTheTargetAndSamePaneChangesNothing) {
  SetFocusPane(kA);
  EXPECT_EQ(GetFocusPane(), kA);
  gRuntimeGlobals.focusChanged = 0;
  SetFocusPane(kA);
  EXPECT_EQ(gRuntimeGlobals.focusChanged, 0);
  SetFocusPane(kB);
  EXPECT_EQ(GetFocusPane(), kTargetOfB);
  EXPECT_EQ(gRuntimeGlobals.focusChanged, 1);
  SetFocusPane(nullptr);
  EXPECT_EQ(GetFocusPane(), nullptr);
  EXPECT_EQ(gLog, "+A-A+T-T");
}

TEST_F(MainLoopTest, DoOneEventWithoutBlockingReturnsAtOnce) {
  bool fired = false;
  guint source = g_timeout_add(
      1000, [](gpointer f) -> gboolean { return *static_cast<bool*>(f) = true, FALSE; }, &fired);
  // The turn polls without waiting for the timeout a second away, however
  // slowly a loaded machine runs it.
  const std::vector<int> timeouts = poll_timeouts::PollTimeoutsDuring([] { DoOneEvent(false); });
  EXPECT_FALSE(timeouts.empty()) << "the turn polled its sources";
  EXPECT_EQ(poll_timeouts::WaitingPolls(timeouts), std::vector<int>{}) << "polls that could wait, in ms";
  EXPECT_FALSE(fired);
  EXPECT_FALSE(IsQuitting());  // no application: nothing to auto-quit
  g_source_remove(source);
}

TEST_F(MainLoopTest, BackgroundTaskEntrySamplesEscapeAndTheTurnClearsIt) {
  gEscapeDown = true;
  ResetRuntimeBackgroundTask();
  for (int i = 0; i < 50; ++i) RuntimeBackgroundTask();
  EXPECT_TRUE(UserCancelled());
  gEscapeDown = false;
  DoOneEvent(false);
  EXPECT_FALSE(UserCancelled());
}

TEST(EventTime, MillisecondsBecomeTicks) {
  EXPECT_EQ(TicksFromEventTime(2500), 150);
  EXPECT_EQ(TicksFromEventTime(16), 0);
  EXPECT_EQ(TicksFromEventTime(17), 1);
}

}  // namespace
