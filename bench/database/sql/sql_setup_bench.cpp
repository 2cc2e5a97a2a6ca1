// What the SQL interpreter's set-up costs per table and per result set, at two
// sizes ten times apart, each next to a baseline of the same run:
// - a chained join (a0.id = a1.id AND a1.id = a2.id ...) of 100 and of 1,000
//   tables, to its first row: ten times the tables cost at most fifteen times
//   as much; as many single-table SELECTs with one comparison each are reported
//   beside them;
// - closing 2,000 and 20,000 open result sets oldest first, against closing
//   them newest first.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "files/items/FolderItem.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"

namespace sql_setup_bench {

RuntimeObject* Database() {
  static RuntimeObject* db = [] {
    InstallSQLInterpreter();
    RuntimeObject* item = NewFolderItem(string((vqbench::ScratchFolder("sql-setup") + "/s.vdb").c_str()));
    RuntimeObject* made = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    if (!made) abort();
    for (const char* sql : {"CREATE TABLE t (id integer)", "INSERT INTO t (id) VALUES (1)",
                            "INSERT INTO t (id) VALUES (2)", "COMMIT"}) {
      stringStorage* text = stringStorage::FromBytes(sql, uint32_t(strlen(sql)), kEncodingASCII);
      databaseSQLExecute(made, text);
      stringStorage::RemoveReference(text);
      if (databaseErrorCodeGetter(made, 0) != 0) abort();
    }
    return made;
  }();
  return db;
}

RuntimeObject* Select(const std::string& sql) {
  stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
  RuntimeObject* set = databaseSQLSelect(Database(), text);
  stringStorage::RemoveReference(text);
  if (!set || cursorEOFGetter(set, 0)) abort();
  return set;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// --- a chained join against single-table SELECTs ---

std::string ChainedJoin(int64_t tables) {
  std::string from = "t a0", where;
  for (int64_t i = 1; i < tables; ++i) {
    from += ", t a" + std::to_string(i);
    where += std::string(i > 1 ? " AND " : "") + "a" + std::to_string(i - 1) + ".id = a" + std::to_string(i) + ".id";
  }
  return "SELECT a0.id FROM " + from + " WHERE " + where;
}

void BM_ChainedJoinSetUp(benchmark::State& state) {
  const std::string sql = ChainedJoin(state.range(0));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RuntimeObject* set = Select(sql);
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
    cursorClose(set);
    RuntimeUnlockObject(set);
  }
}

void BM_SingleTableSelects(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < state.range(0); ++i) {
      RuntimeObject* set = Select("SELECT a.id FROM t a WHERE a.id = 1");
      cursorClose(set);
      RuntimeUnlockObject(set);
    }
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
  }
}

BENCHMARK(BM_ChainedJoinSetUp)->Arg(100)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleTableSelects)->Arg(100)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// Ten times the tables, at most fifteen times the time: the per-table cost stays flat.
VQ_BENCH_RATIO("BM_ChainedJoinSetUp/1000/iterations:3/manual_time", "BM_ChainedJoinSetUp/100/iterations:3/manual_time",
               15.0);
// A table of the join against a SELECT of its own (which also reads the table's
// field schema and opens its cursor), for information.
VQ_BENCH_RATIO_REPORTED("BM_ChainedJoinSetUp/100/iterations:3/manual_time",
                        "BM_SingleTableSelects/100/iterations:3/manual_time");
VQ_BENCH_RATIO_REPORTED("BM_ChainedJoinSetUp/1000/iterations:3/manual_time",
                        "BM_SingleTableSelects/1000/iterations:3/manual_time");

// --- closing result sets oldest first against newest first ---

void CloseSets(benchmark::State& state, bool oldestFirst) {
  for (auto _ : state) {
    std::vector<RuntimeObject*> sets;
    for (int64_t i = 0; i < state.range(0); ++i) sets.push_back(Select("SELECT id FROM t"));
    if (!oldestFirst) std::reverse(sets.begin(), sets.end());
    const auto start = std::chrono::steady_clock::now();
    for (RuntimeObject* set : sets) {
      cursorClose(set);
      RuntimeUnlockObject(set);
    }
    state.SetIterationTime(Seconds(std::chrono::steady_clock::now() - start));
  }
}

void BM_CloseSetsOldestFirst(benchmark::State& state) { CloseSets(state, true); }
void BM_CloseSetsNewestFirst(benchmark::State& state) { CloseSets(state, false); }

BENCHMARK(BM_CloseSetsOldestFirst)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseSetsNewestFirst)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_CloseSetsOldestFirst/2000/iterations:3/manual_time",
               "BM_CloseSetsNewestFirst/2000/iterations:3/manual_time", 1.5);
VQ_BENCH_RATIO("BM_CloseSetsOldestFirst/20000/iterations:3/manual_time",
               "BM_CloseSetsNewestFirst/20000/iterations:3/manual_time", 1.5);

}  // namespace sql_setup_bench
