// A join of two tables on a Single column next to the same join on a Double
// column, through the SQL interpreter on the built-in engine: 700 rows a table
// (490,000 pairs compared) and 2,214 (4.9 million, ten times the pairs). Both
// columns hold the same values, each row meeting one row of the other table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/UserTables.h"
#include "database/sql/SQLInterpreter.h"
#include "files/items/FolderItem.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"

namespace single_join_bench {

// A database with tables a<rows> and b<rows> of (id, d double, f float).
RuntimeObject* Database() {
  static RuntimeObject* db = [] {
    InstallSQLInterpreter();
    RuntimeObject* item = NewFolderItem(string((vqbench::ScratchFolder("join") + "/join.vdb").c_str()));
    RuntimeObject* made = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    if (!made) abort();
    return made;
  }();
  return db;
}

void EnsureTables(int64_t rows) {
  vqdbDatabase& engine = *static_cast<vqdbDatabase*>(AsDatabase(Database())->handle);
  for (const char* prefix : {"a", "b"}) {
    const std::string name = prefix + std::to_string(rows);
    if (engine.FindTableID(name) != -1) continue;
    engine.CreateTable(name, {{"id", vqdb::kTypeLong, false}, {"d", vqdb::kTypeDouble}, {"f", vqdb::kTypeSingle}},
                       {0});
    for (int64_t id = 0; id < rows; ++id) {
      const std::string value = std::to_string(double(id) * 0.25 + 0.1);
      vqdbAddRecord(engine, name, {{"id", std::to_string(id)}, {"d", value}, {"f", value}});
    }
  }
  if (!engine.File()->Commit()) abort();
}

void Join(benchmark::State& state, const char* column) {
  const int64_t rows = state.range(0);
  EnsureTables(rows);
  const std::string n = std::to_string(rows);
  const std::string sql = "SELECT count(*) FROM a" + n + " x, b" + n + " y WHERE x." + column + " = y." + column;
  for (auto _ : state) {
    stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
    RuntimeObject* set = databaseSQLSelect(Database(), text);
    stringStorage::RemoveReference(text);
    if (!set) abort();
    RuntimeObject* field = cursorGetFieldByIndex(set, 1);
    if (cursorFieldIntegerValueGetter(field, 0) != rows) abort();
    RuntimeUnlockObject(field);
    RuntimeUnlockObject(set);
  }
}

void BM_DoubleJoin(benchmark::State& state) { Join(state, "d"); }
void BM_SingleJoin(benchmark::State& state) { Join(state, "f"); }
BENCHMARK(BM_DoubleJoin)->Arg(700)->Arg(2214)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleJoin)->Arg(700)->Arg(2214)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_SingleJoin/700/iterations:1/real_time", "BM_DoubleJoin/700/iterations:1/real_time", 2.0);
VQ_BENCH_RATIO("BM_SingleJoin/2214/iterations:1/real_time", "BM_DoubleJoin/2214/iterations:1/real_time", 2.0);
// The cost per pair stays flat: ten times the pairs take about ten times as long.
VQ_BENCH_RATIO_REPORTED("BM_SingleJoin/2214/iterations:1/real_time", "BM_SingleJoin/700/iterations:1/real_time");

}  // namespace single_join_bench
