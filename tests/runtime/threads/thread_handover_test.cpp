// Language threads on real POSIX threads, portable code under the sanitizers:
// a lock handed from thread to thread, a waiter resumed without the lock, and
// the records freed after the end.
#include <gtest/gtest.h>

#include <string>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/threads/LockClasses.h"
#include "runtime/threads/ThreadClass.h"
#include "runtime/threads/ThreadState.h"
#include "support/AlertCapture.h"
#include "support/LanguageThreads.h"

namespace {

using language_threads::Join;
using language_threads::NewThread;

// Starts a language thread, lets it run by yielding, and checks a shared log or a turn counter. In
// the first two tests the main thread takes gLock before the other runs, so the other has to wait
// until it is given back. Each test joins its thread before it ends, so nothing still uses these
// globals when the next one resets them.
std::string gHandoverLog;
RuntimeObject* gLock;

void SignalAndRelease(RuntimeObject*) {
  gHandoverLog += "wait ";
  Semaphore_Signal(gLock);
  gHandoverLog += "got ";
  semaphore_release(gLock);
}

void EnterAndLeave(RuntimeObject*) {
  criticalsection_enter(gLock);
  gHandoverLog += "entered ";
  criticalsection_leave(gLock);
}

TEST(ThreadHandover, ASemaphoreGoesToItsWaiterOnRelease) {
  gHandoverLog.clear();
  gLock = ObjectDefinition::NewInstance(GetSemaphoreDefinition());
  Semaphore_Signal(gLock);
  RuntimeObject* t = NewThread(SignalAndRelease);
  threadRun(t);
  // Gives the thread turns to log its wait and block; state 1 below is that of a waiting thread.
  for (int i = 0; i < 3; ++i) YieldToNextThread();
  EXPECT_EQ(ThreadGetState(t, 0), 1);
  // Logged before the release, so a thread let in too early would give "wait got release "
  // instead.
  gHandoverLog += "release ";
  semaphore_release(gLock);
  Join(t);
  EXPECT_EQ(gHandoverLog, "wait release got ");
  EXPECT_EQ(Semaphore_TrySignal(gLock), 1);
  RuntimeUnlockObject(gLock);
  EXPECT_FALSE(HasOtherRuntimeThreads());
  // The ring holds as many entries as the main thread has tickets, so none of the ended thread's
  // is left.
  EXPECT_EQ(ThreadState::Get().scheduler.EntryCount(), uint32_t(GetMainThreadImp()->mTickets));
}

TEST(ThreadHandover, AResumedWaiterWaitsAgain) {
  gHandoverLog.clear();
  gLock = ObjectDefinition::NewInstance(GetCriticalSectionDefinition());
  criticalsection_enter(gLock);
  RuntimeObject* t = NewThread(EnterAndLeave);
  threadRun(t);
  ThreadResume(t);
  for (int i = 0; i < 3; ++i) YieldToNextThread();
  // An empty log shows that the Resume did not let the thread into the section the main thread
  // holds.
  EXPECT_EQ(gHandoverLog, "");
  EXPECT_EQ(ThreadGetState(t, 0), 1);
  criticalsection_leave(gLock);
  Join(t);
  EXPECT_EQ(gHandoverLog, "entered ");
  EXPECT_EQ(CriticalSection_TryEnter(gLock), 1);
  criticalsection_leave(gLock);
  RuntimeUnlockObject(gLock);
}

int gTurns = 0;
bool gStopCounting = false;

void CountTurns(RuntimeObject*) {
  while (!gStopCounting) {
    ++gTurns;
    YieldToNextThread();
  }
}

// Each Resume undoes one Suspend: until the last, the thread says Suspended
// and gets no turn.
TEST(ThreadHandover, EveryResumeUndoesOneSuspend) {
  gTurns = 0;
  gStopCounting = false;
  RuntimeObject* t = NewThread(CountTurns);
  threadRun(t);
  const int suspends = 3;
  for (int i = 0; i < suspends; ++i) ThreadSuspend(t);
  // The checks come before each Resume: with 0, 1 and 2 of the 3 undone, the state is 2 and five
  // yields leave gTurns unchanged.
  for (int resumed = 0; resumed < suspends; ++resumed) {
    EXPECT_EQ(ThreadGetState(t, 0), 2) << "after " << resumed << " of " << suspends << " Resumes";
    const int turns = gTurns;
    for (int i = 0; i < 5; ++i) YieldToNextThread();
    EXPECT_EQ(gTurns, turns) << "after " << resumed << " of " << suspends << " Resumes";
    ThreadResume(t);
  }
  const int turns = gTurns;
  for (int i = 0; i < 5; ++i) YieldToNextThread();
  EXPECT_GT(gTurns, turns) << "running again after the last Resume";
  EXPECT_EQ(ThreadGetState(t, 0), 0);
  ThreadResume(t);  // one Resume too many changes nothing
  EXPECT_EQ(ThreadGetState(t, 0), 0);
  // CountTurns loops until this is set, so a Join before it would not return.
  gStopCounting = true;
  Join(t);
}

}  // namespace
