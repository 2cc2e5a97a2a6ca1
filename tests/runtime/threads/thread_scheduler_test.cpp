// The scheduler ring: tickets, the pick rule over rounds, sleepers, early wake,
// blocked threads, and the time to the next wake.
#include <gtest/gtest.h>

#include <string>

#include "runtime/threads/ThreadScheduler.h"

namespace {

// Names the picks of n turns: one letter per thread, in the order given.
std::string Picks(ThreadScheduler& ring, RuntimeThreadImp* const* threads, const char* letters, int n,
                  uint32_t now = 1000) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    RuntimeThreadImp* t = ring.Pick(now);
    char c = '-';
    for (int k = 0; letters[k]; ++k)
      if (threads[k] == t) c = letters[k];
    out += c;
  }
  return out;
}

void Sleep(RuntimeThreadImp& t, uint32_t now, uint32_t ms, bool early = false) {
  t.mSleepStart = now;
  t.mWakeTime = now + ms;
  t.mWakeEarly = early;
  t.mStateFlags = kThreadSleeping;
}

TEST(ThreadScheduler, TicketsAreAddedAtTheFrontAndTakenFromTheBack) {
  ThreadScheduler ring;
  RuntimeThreadImp a, b;
  ring.SetTickets(&a, 2);
  ring.SetTickets(&b, 3);
  ring.SetTickets(&a, 4);
  std::string order;
  for (uint32_t i = 0; i < ring.EntryCount(); ++i) order += ring.EntryAt(i).thread == &a ? 'a' : 'b';
  EXPECT_EQ(order, "aabbbaa");
  ring.SetTickets(&a, 1);
  order.clear();
  for (uint32_t i = 0; i < ring.EntryCount(); ++i) order += ring.EntryAt(i).thread == &a ? 'a' : 'b';
  EXPECT_EQ(order, "abbb");
  EXPECT_EQ(a.mTickets, 1);
  ring.SetTickets(&b, -3);
  EXPECT_EQ(b.mTickets, 0);
  EXPECT_EQ(ring.EntryCount(), 1u);
}

TEST(ThreadScheduler, EachRoundGivesTurnsInProportionToPriority) {
  ThreadScheduler ring;
  RuntimeThreadImp low, high;
  ring.SetTickets(&low, 5);
  ring.SetTickets(&high, 10);
  RuntimeThreadImp* threads[] = {&low, &high};
  EXPECT_EQ(Picks(ring, threads, "LH", 45), std::string(10, 'H') + std::string(5, 'L') + std::string(10, 'H') +
                                                std::string(5, 'L') + std::string(10, 'H') + std::string(5, 'L'));
}

TEST(ThreadScheduler, BlockedAndSleepingThreadsAreNotPicked) {
  ThreadScheduler ring;
  RuntimeThreadImp a, b, c;
  ring.SetTickets(&a, 1);
  ring.SetTickets(&b, 1);
  ring.SetTickets(&c, 1);
  RuntimeThreadImp* threads[] = {&a, &b, &c};
  b.mBlockCount = 1;
  Sleep(c, 1000, 500);
  EXPECT_EQ(Picks(ring, threads, "abc", 3, 1200), "aaa");
  EXPECT_EQ(Picks(ring, threads, "abc", 1, 1500), "c");  // its wake time has come
  b.mBlockCount = 0;
  a.mBlockCount = 1;
  c.mBlockCount = 1;
  EXPECT_EQ(Picks(ring, threads, "abc", 2), "bb");
  b.mBlockCount = 1;
  EXPECT_EQ(ring.Pick(1000), nullptr);
}

TEST(ThreadScheduler, APickClearsTheStateFlags) {
  ThreadScheduler ring;
  RuntimeThreadImp a;
  ring.SetTickets(&a, 1);
  a.mStateFlags = kThreadSleeping | kThreadSuspended;
  EXPECT_EQ(ring.Pick(1000), &a);
  EXPECT_EQ(a.mStateFlags, 0u);
}

TEST(ThreadScheduler, AWrappedClockWakesASleeper) {
  ThreadScheduler ring;
  RuntimeThreadImp a;
  ring.SetTickets(&a, 1);
  Sleep(a, 0xFFFFFF00u, 0x80);
  EXPECT_EQ(ring.Pick(0xFFFFFF10u), nullptr);
  EXPECT_EQ(ring.Pick(5), &a);
}

TEST(ThreadScheduler, AnEarlyWakerMetBeforeTheChoiceIsPreferred) {
  ThreadScheduler ring;
  RuntimeThreadImp awake, sleeper;
  ring.SetTickets(&awake, 2);
  ring.SetTickets(&sleeper, 2);  // ahead of awake in the ring
  RuntimeThreadImp* threads[] = {&awake, &sleeper};
  Sleep(sleeper, 1000, 60000, true);
  EXPECT_EQ(Picks(ring, threads, "as", 1), "s");
  // Its sleep is over: from now on it is an ordinary awake thread.
  EXPECT_EQ(sleeper.mWakeEarly, 0);
  EXPECT_EQ(Picks(ring, threads, "as", 5), "saass");

  // Behind the awake thread, it is met only after the choice is made.
  ThreadScheduler behind;
  RuntimeThreadImp first, late;
  behind.SetTickets(&late, 1);
  behind.SetTickets(&first, 1);
  RuntimeThreadImp* others[] = {&first, &late};
  Sleep(late, 1000, 60000, true);
  EXPECT_EQ(Picks(behind, others, "fl", 1), "f");
}

TEST(ThreadScheduler, NoEarlyWakeWithoutTheFlag) {
  ThreadScheduler ring;
  RuntimeThreadImp awake, sleeper;
  ring.SetTickets(&awake, 1);
  ring.SetTickets(&sleeper, 1);
  RuntimeThreadImp* threads[] = {&awake, &sleeper};
  Sleep(sleeper, 1000, 60000, false);
  EXPECT_EQ(Picks(ring, threads, "as", 3), "aaa");
}

TEST(ThreadScheduler, TimeToTheNextWake) {
  RuntimeThreadImp main, a, b;
  main.mNext = &a;
  a.mNext = &b;
  Sleep(main, 1000, 300);
  Sleep(a, 1000, 200);
  Sleep(b, 1000, 100);
  b.mBlockCount = 1;  // a blocked sleeper could not run when its sleep ends
  EXPECT_EQ(MillisecondsToNextWake(&main, nullptr, 1050), 150u);
  EXPECT_EQ(MillisecondsToNextWake(&main, &main, 1050), 150u);
  EXPECT_EQ(MillisecondsToNextWake(&main, nullptr, 1200), 0u);  // a is due
  a.mStateFlags = 0;
  EXPECT_EQ(MillisecondsToNextWake(&main, nullptr, 1050), 0u);  // a can run now
  a.mStateFlags = kThreadSuspended;
  EXPECT_EQ(MillisecondsToNextWake(&main, &main, 1050), 0u);  // nobody sleeps
}

// What the main loop may wait for: a thread that waits for the loop itself
// does not keep it from waiting, a blocked one cannot run, one handed its lock
// can run at once although it keeps its waiting flag, and without any thread
// that counts there is no wake to wait for.
TEST(ThreadScheduler, TimeTheMainLoopMayWait) {
  RuntimeThreadImp main, a, b;
  main.mNext = &a;
  a.mNext = &b;
  const struct {
    const char* name;
    uint32_t aFlags;
    int32_t aBlocks;
    uint8_t aWaitsForLoop;
    uint32_t bFlags;
    int32_t bBlocks;
    uint8_t bWaitsForLoop;
    uint32_t expected;
  } cases[] = {
      {"both sleep", kThreadSleeping, 0, 0, kThreadSleeping, 0, 0, 150},
      {"one waits for the loop, one sleeps", 0, 0, 1, kThreadSleeping, 0, 0, 250},
      {"both wait for the loop", 0, 0, 1, 0, 0, 1, kNoThreadWake},
      {"one waits for a lock, one for the loop", kThreadWaiting, 1, 0, 0, 0, 1, kNoThreadWake},
      {"one was handed its lock", kThreadWaiting, 0, 0, 0, 0, 1, 0},
      {"one is runnable", 0, 0, 0, kThreadSleeping, 0, 0, 0},
      {"one sleeps while suspended", kThreadSleeping | kThreadSuspended, 1, 0, 0, 0, 1, kNoThreadWake},
  };
  for (const auto& c : cases) {
    Sleep(a, 1000, 200);
    Sleep(b, 1000, 300);
    a.mStateFlags = c.aFlags, a.mBlockCount = c.aBlocks, a.mWaitsForLoop = c.aWaitsForLoop;
    b.mStateFlags = c.bFlags, b.mBlockCount = c.bBlocks, b.mWaitsForLoop = c.bWaitsForLoop;
    EXPECT_EQ(MillisecondsToNextRun(&main, &main, 1050), c.expected) << c.name;
  }
}

}  // namespace
