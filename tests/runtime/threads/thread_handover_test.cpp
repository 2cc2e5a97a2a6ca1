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

namespace {

std::string gHandoverLog;
RuntimeObject* gLock;

RuntimeObject* NewThread(void (*run)(RuntimeObject*)) {
  RuntimeClass* base = ObjectDefinition::GetRuntimeClass(GetThreadDefinition());
  static RuntimeClass* cls[4];
  static void (*runs[4])(RuntimeObject*);
  int i = 0;
  while (runs[i] && runs[i] != run) ++i;
  if (!runs[i]) {
    runs[i] = run;
    cls[i] = RuntimeNewClass(base, base->methodCount, base->interfaceCount, base->eventCount,
                             base->namedMethodCount, base->propertyCount);
    cls[i]->instanceSize = base->instanceSize;
    cls[i]->eventTable[0].vector = reinterpret_cast<void*>(run);
  }
  RuntimeObject* t = RuntimeNewObject(cls[i]);
  ThreadSetStackSize(t, 0, 1 << 20);  // the sanitizers' frames are large
  return t;
}

void Join(RuntimeObject* t) {
  while (ThreadGetState(t, 0) != 4) YieldToNextThread();
  RuntimeUnlockObject(t);
}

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
  for (int i = 0; i < 3; ++i) YieldToNextThread();
  EXPECT_EQ(ThreadGetState(t, 0), 1);
  gHandoverLog += "release ";
  semaphore_release(gLock);
  Join(t);
  EXPECT_EQ(gHandoverLog, "wait release got ");
  EXPECT_EQ(Semaphore_TrySignal(gLock), 1);
  RuntimeUnlockObject(gLock);
  EXPECT_FALSE(HasOtherRuntimeThreads());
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
  EXPECT_EQ(gHandoverLog, "");
  EXPECT_EQ(ThreadGetState(t, 0), 1);
  criticalsection_leave(gLock);
  Join(t);
  EXPECT_EQ(gHandoverLog, "entered ");
  EXPECT_EQ(CriticalSection_TryEnter(gLock), 1);
  criticalsection_leave(gLock);
  RuntimeUnlockObject(gLock);
}

}  // namespace
