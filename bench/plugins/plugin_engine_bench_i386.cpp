// Reading integer fields of a plug-in engine's rows: 1,000,000 IntegerValue reads
// through a RecordSet's DatabaseField, the entry point compiled code calls,
// against the test engine's own C loop calling its columnValue and releaseValue
// slots directly for as many values.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstring>

#include "database/classes/DatabaseEntryPoints.h"
#include "plugins/loading/PluginLoader.h"
#include "plugins/callbacks/PluginServices.h"
#include "support/BenchRatio.h"

namespace {

constexpr int kReads = 1000000;

typedef void (*PluginMain)(void* (*resolver)(const char*));
typedef int (*SumIds)(int reads);

// The engine, loaded once: its data source registered, its benchmark loop found.
SumIds LoadEngine() {
  static SumIds sum = nullptr;
  if (sum) return sum;
  void* library = dlopen(VQ_TEST_ENGINE, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  auto main = reinterpret_cast<PluginMain>(dlsym(library, "VORNPluginMain"));
  if (!main) return nullptr;
  main(ResolvePluginEntryName);
  sum = reinterpret_cast<SumIds>(dlsym(library, "TestEngineSumIds"));
  // Its first call turns the engine's byte checks off for both measurements.
  if (sum) sum(0);
  return sum;
}

void BM_RecordSetIntegerValue(benchmark::State& state) {
  if (!LoadEngine()) return state.SkipWithError("the test engine does not load");
  RuntimeObject* db = OpenPluginDataSource("TestEngine", "full", 4);
  string sql("SELECT * FROM people");
  RuntimeObject* set = databaseSQLSelect(db, sql.Storage());
  RuntimeObject* field = cursorGetFieldByIndex(set, 1);
  if (!field) return state.SkipWithError("no field");
  for (auto _ : state) {
    int32_t sum = 0;
    for (int i = 0; i < kReads; ++i) sum += cursorFieldIntegerValueGetter(field, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kReads);
  RuntimeUnlockObject(field);
  cursorClose(set);
  RuntimeUnlockObject(set);
  databaseClose(db);
  RuntimeUnlockObject(db);
}
BENCHMARK(BM_RecordSetIntegerValue)->Unit(benchmark::kMillisecond);

void BM_EngineColumnValueFromC(benchmark::State& state) {
  SumIds sum = LoadEngine();
  if (!sum) return state.SkipWithError("the test engine does not load");
  for (auto _ : state) benchmark::DoNotOptimize(sum(kReads));
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_EngineColumnValueFromC)->Unit(benchmark::kMillisecond);

VQ_BENCH_RATIO("BM_RecordSetIntegerValue", "BM_EngineColumnValueFromC", 3.0);

}  // namespace
