// A yield between two language threads (the baton handed there and back)
// against two POSIX threads handing a turn to each other through one mutex.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/threads/ThreadClass.h"
#include "runtime/threads/ThreadState.h"
#include "support/BenchRatio.h"

namespace {

bool gStop;

void YieldUntilStopped(RuntimeObject*) {
  while (!gStop) YieldToNextThread();
}

// Main and one thread with one ticket each: every yield hands the baton over.
void BM_LanguageThreadYield(benchmark::State& state) {
  RuntimeClass* base = ObjectDefinition::GetRuntimeClass(GetThreadDefinition());
  RuntimeClass* cls = RuntimeNewClass(base, base->methodCount, base->interfaceCount, base->eventCount,
                                      base->namedMethodCount, base->propertyCount);
  cls->instanceSize = base->instanceSize;
  cls->eventTable[0].vector = reinterpret_cast<void*>(&YieldUntilStopped);
  RuntimeObject* thread = RuntimeNewObject(cls);
  ThreadSetPriority(thread, 0, 1);
  ThreadSetStackSize(thread, 0, 1 << 20);
  gStop = false;
  threadRun(thread);
  ThreadState::Get().scheduler.SetTickets(GetMainThreadImp(), 1);
  for (auto _ : state) YieldToNextThread();
  gStop = true;
  while (ThreadGetState(thread, 0) != 4) YieldToNextThread();
  RuntimeUnlockObject(thread);
  ThreadState::Get().scheduler.SetTickets(GetMainThreadImp(), kNormalThreadPriority);
}

// The same exchange by hand: a turn variable under one mutex, each side
// unlocking and locking again until the turn is its own.
struct TurnExchange {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  int turn = 0;
  bool stop = false;

  void WaitFor(int side) {
    while (turn != side && !stop) {
      pthread_mutex_unlock(&mutex);
      sched_yield();
      pthread_mutex_lock(&mutex);
    }
  }
};

void* OtherSide(void* argument) {
  auto* x = static_cast<TurnExchange*>(argument);
  pthread_mutex_lock(&x->mutex);
  for (;;) {
    x->WaitFor(1);
    if (x->stop) break;
    x->turn = 0;
  }
  pthread_mutex_unlock(&x->mutex);
  return nullptr;
}

void BM_PthreadMutexHandover(benchmark::State& state) {
  TurnExchange x;
  pthread_t other;
  pthread_mutex_lock(&x.mutex);
  pthread_create(&other, nullptr, OtherSide, &x);
  for (auto _ : state) {
    x.turn = 1;
    x.WaitFor(0);
  }
  x.stop = true;
  pthread_mutex_unlock(&x.mutex);
  pthread_join(other, nullptr);
}

}  // namespace

BENCHMARK(BM_LanguageThreadYield);
BENCHMARK(BM_PthreadMutexHandover);
VQ_BENCH_RATIO("BM_LanguageThreadYield", "BM_PthreadMutexHandover", 2.0);
