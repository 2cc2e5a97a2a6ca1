// The main loop's costs: a turn with nothing to do against one bare GLib
// iteration; the processor time of an idle loop over 2 seconds against a busy
// wait; and how late a 10 ms timer fires on average against its period.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <ctime>

#include "runtime/loop/MainLoop.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/ObjectDefinition.h"
#include "support/BenchRatio.h"

namespace {

double ProcessSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

constexpr int kIdleMilliseconds = 2000;

void BM_EmptyTurn(benchmark::State& state) {
  for (auto _ : state) DoOneEvent(false);
}

void BM_BareGLibIteration(benchmark::State& state) {
  for (auto _ : state) g_main_context_iteration(nullptr, FALSE);
}

gboolean SetFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return FALSE;
}

// Processor seconds the loop uses while it waits 2 seconds for its only event.
void BM_IdleLoopProcessTime(benchmark::State& state) {
  for (auto _ : state) {
    bool woken = false;
    g_timeout_add(kIdleMilliseconds, SetFlag, &woken);
    double start = ProcessSeconds();
    while (!woken) DoOneEvent(true);
    state.SetIterationTime(ProcessSeconds() - start);
  }
}

void BM_BusyWaitProcessTime(benchmark::State& state) {
  for (auto _ : state) {
    double start = ProcessSeconds();
    gint64 end = g_get_monotonic_time() + gint64(kIdleMilliseconds) * 1000;
    while (g_get_monotonic_time() < end) benchmark::ClobberMemory();
    state.SetIterationTime(ProcessSeconds() - start);
  }
}

// A multiple Timer of 10 ms on a subclass whose Action records how late each firing is.
constexpr int kPeriodMilliseconds = 10;
constexpr int kFirings = 100;
gint64 gStart = 0;
int gFired = 0;
double gLateness = 0;

void RecordLateness(RuntimeObject* timer) {
  ++gFired;
  gint64 due = gStart + gint64(gFired) * kPeriodMilliseconds * 1000;
  gLateness += double(g_get_monotonic_time() - due) / 1e6;
  // GLib schedules each firing from the last dispatch; measure from here on.
  gStart = g_get_monotonic_time() - gint64(gFired) * kPeriodMilliseconds * 1000;
  if (gFired == kFirings) timerModeSetter(timer, 0, kTimerModeOff);
}

ObjectDefinition* TickerDefinition() {
  static ObjectDefinition* d = [] {
    auto* definition = new ObjectDefinition;
    definition->className = string("BenchTicker");
    definition->super = GetTimerDefinition();
    definition->objectSize = GetTimerDefinition()->objectSize;
    definition->intrinsic = true;
    auto* handler = new ObjectHookInstance;
    handler->eventName = string("Action");
    handler->handler.toc = reinterpret_cast<void*>(&RecordLateness);
    definition->hookInstances = handler;
    return definition;
  }();
  return d;
}

// The average lateness of a firing in seconds.
void BM_TimerLateness(benchmark::State& state) {
  for (auto _ : state) {
    RuntimeObject* timer = ObjectDefinition::NewInstance(TickerDefinition());
    gFired = 0;
    gLateness = 0;
    timerPeriodSetter(timer, 0, kPeriodMilliseconds);
    gStart = g_get_monotonic_time();
    timerModeSetter(timer, 0, kTimerModeMultiple);
    while (gFired < kFirings) DoOneEvent(true);
    RuntimeUnlockObject(timer);
    state.SetIterationTime(gLateness / kFirings);
  }
}

void BM_TimerPeriod(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kPeriodMilliseconds / 1000.0);
}

}  // namespace

BENCHMARK(BM_EmptyTurn);
BENCHMARK(BM_BareGLibIteration);
BENCHMARK(BM_IdleLoopProcessTime)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyWaitProcessTime)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerLateness)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerPeriod)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Manually timed benchmarks carry their settings in their names.
VQ_BENCH_RATIO("BM_EmptyTurn", "BM_BareGLibIteration", 4.0);
VQ_BENCH_RATIO("BM_IdleLoopProcessTime/iterations:1/manual_time", "BM_BusyWaitProcessTime/iterations:1/manual_time", 0.02);
VQ_BENCH_RATIO("BM_TimerLateness/iterations:1/manual_time", "BM_TimerPeriod/iterations:1/manual_time", 1.0);
