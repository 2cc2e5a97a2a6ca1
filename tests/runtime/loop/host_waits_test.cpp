// Waits in host code and the main loop's wait while language threads exist: a
// thread that waits yields until the main thread's loop makes its condition
// hold, and ends its wait when it is killed or the application quits; the main
// loop waits for events while every other thread sleeps or waits for it, waking
// for the nearest sleeper, instead of turning without pause. Loop turns are
// counted by the polls of the default main context.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/loop/MainLoop.h"
#include "runtime/loop/WaitUntil.h"
#include "runtime/threads/RuntimeThread.h"
#include "support/LanguageThreads.h"
#include "support/PollTimeouts.h"
#include "support/RaiseCapture.h"

namespace {

using language_threads::NewThread;

bool gFlag = false;
bool gWaited = false;
WaitEnd gEnd = WaitEnd::kStuck;

gboolean RaiseFlag(gpointer) {
  gFlag = true;
  return FALSE;
}

void SleepThenRaiseFlag(RuntimeObject* self) {
  ThreadSleep(self, 100, 0);
  gFlag = true;
}

void SleepLong(RuntimeObject* self) { ThreadSleep(self, 100000, 0); }

void WaitForFlag(RuntimeObject*) {
  gEnd = WaitUntil([] { return gFlag; });
  gWaited = true;
}

bool Ended(RuntimeObject* t) { return ThreadGetState(t, 0) == 4; }

// Turns the loop as a modal wait does until the thread has ended.
void TurnUntilEnded(RuntimeObject* t) {
  for (int turn = 0; turn < 100000 && !Ended(t); ++turn) DoOneEvent(true);
}

class HostWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    gFlag = false;
    gWaited = false;
    gEnd = WaitEnd::kStuck;
  }
};

// A thread asleep for 100 s: DoEvents(300) on the main thread waits in a few
// polls instead of turning the loop for the whole time.
TEST_F(HostWaits, TheLoopWaitsWhileTheOtherThreadSleeps) {
  RuntimeObject* t = NewThread(SleepLong);
  threadRun(t);
  ASSERT_EQ(ThreadGetState(t, 0), 3);
  const std::vector<int> polls = poll_timeouts::PollTimeoutsDuring([] { RuntimeDoEvents(nullptr, 300); });
  EXPECT_LE(polls.size(), 12u) << "turns while the other thread slept";
  EXPECT_FALSE(poll_timeouts::WaitingPolls(polls).empty());
  ThreadResume(t);
  TurnUntilEnded(t);
  EXPECT_TRUE(Ended(t));
  RuntimeUnlockObject(t);
}

void SleepMayWakeEarlyThenRaiseFlag(RuntimeObject* self) {
  ThreadSleep(self, 100000, 1);
  gFlag = true;
}

gboolean GiveUp(gpointer givenUp) {
  *static_cast<bool*>(givenUp) = true;
  return FALSE;
}

// A thread asleep that may wake early runs at the scheduler's next pick: the
// loop does not wait for its wake meanwhile.
TEST_F(HostWaits, TheLoopDoesNotWaitForAThreadThatMayWakeEarly) {
  RuntimeObject* t = NewThread(SleepMayWakeEarlyThenRaiseFlag);
  // One entry in the scheduler's ring: the thread, having just run, is not
  // woken early again before the round ends.
  ThreadSetPriority(t, 0, 1);
  threadRun(t);
  ASSERT_EQ(ThreadGetState(t, 0), 3);
  static bool givenUp;
  givenUp = false;
  const guint giveUp = g_timeout_add(20000, GiveUp, &givenUp);
  const std::vector<int> polls =
      poll_timeouts::PollTimeoutsDuring([] { WaitUntil([] { return gFlag || givenUp; }); });
  if (!givenUp) g_source_remove(giveUp);
  EXPECT_TRUE(gFlag);
  EXPECT_TRUE(poll_timeouts::WaitingPolls(polls).empty()) << "the loop waited while the thread could run";
  TurnUntilEnded(t);
  EXPECT_TRUE(Ended(t));
  RuntimeUnlockObject(t);
}

// The loop waits no longer than the nearest sleeper's wake: the main thread's
// wait for what the thread does after a 100 ms sleep ends after a few turns.
TEST_F(HostWaits, TheLoopWakesForTheNearestSleeper) {
  RuntimeObject* t = NewThread(SleepThenRaiseFlag);
  threadRun(t);
  WaitEnd end = WaitEnd::kStuck;
  const std::vector<int> polls = poll_timeouts::PollTimeoutsDuring([&] { end = WaitUntil([] { return gFlag; }); });
  EXPECT_EQ(end, WaitEnd::kDone);
  EXPECT_LE(polls.size(), 20u) << "turns while the other thread slept";
  for (int timeout : poll_timeouts::WaitingPolls(polls))
    EXPECT_TRUE(timeout > 0 && timeout <= 200) << "a wait of " << timeout << " ms, not bounded by the wake";
  TurnUntilEnded(t);
  RuntimeUnlockObject(t);
}

// A thread that waits for something the main loop does yields until it holds,
// and the loop waits for events meanwhile instead of turning for the thread.
TEST_F(HostWaits, AThreadWaitsForTheLoopWithoutKeepingItBusy) {
  RuntimeObject* t = NewThread(WaitForFlag);
  threadRun(t);
  EXPECT_FALSE(gWaited);
  g_timeout_add(150, RaiseFlag, nullptr);
  const std::vector<int> polls = poll_timeouts::PollTimeoutsDuring([&] { TurnUntilEnded(t); });
  EXPECT_TRUE(Ended(t));
  EXPECT_EQ(gEnd, WaitEnd::kDone);
  EXPECT_LE(polls.size(), 20u) << "turns while the thread waited";
  RuntimeUnlockObject(t);
}

// Kill ends a thread's wait at once: the kill returns, and the thread ends.
TEST_F(HostWaits, KillEndsTheWaitOfAThread) {
  RaiseCapture raises;
  RuntimeObject* t = NewThread(WaitForFlag);
  threadRun(t);
  ThreadKill(t);
  EXPECT_TRUE(Ended(t));
  EXPECT_TRUE(gWaited);
  EXPECT_EQ(gEnd, WaitEnd::kKilled);
  EXPECT_EQ(raises.classNames(), std::vector<std::string>{"ThreadEndException"});
  EXPECT_FALSE(gFlag);
  RuntimeUnlockObject(t);
}

void DoSingleEvents(RuntimeObject*) {
  for (int i = 0; i < 3; ++i) ApplicationDoSingleEvent(nullptr, 1);
  gFlag = true;
}

gboolean StartThread(gpointer thread) {
  threadRun(static_cast<RuntimeObject*>(thread));
  return FALSE;
}

// _DoSingleEvent on a thread started inside an event (the main thread is
// inside GTK's loop then) lets the others run instead of waiting for GTK.
TEST_F(HostWaits, ASingleEventOnAThreadYields) {
  RuntimeObject* t = NewThread(DoSingleEvents);
  g_timeout_add(0, StartThread, t);
  while (!gFlag) DoOneEvent(true);
  TurnUntilEnded(t);
  EXPECT_TRUE(Ended(t));
  RuntimeUnlockObject(t);
}

// The quit flag ends the waits of every thread, the main one's too. In a child
// process: the flag is never cleared.
TEST_F(HostWaits, QuitEndsTheWaitsOfEveryThread) {
  EXPECT_EXIT(
      {
        RuntimeObject* t = NewThread(WaitForFlag);
        threadRun(t);
        g_timeout_add(50, [](gpointer) -> gboolean { return SetQuitting(), FALSE; }, nullptr);
        WaitEnd main = WaitUntil([] { return gFlag; });
        TurnUntilEnded(t);
        _exit(main == WaitEnd::kQuitting && gEnd == WaitEnd::kQuitting && Ended(t) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
