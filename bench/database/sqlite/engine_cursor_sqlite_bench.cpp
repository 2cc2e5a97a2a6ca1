// The built-in engine's table cursors next to SQLite in the same run, on the same
// table (an integer primary key, an integer and a short text) with the same page
// size (8192), page cache (2048 pages), full syncs and a rollback journal:
// - point queries by primary key through a cursor with an equality condition
//   (a seek, as SQLite's "WHERE id = ?"), the two sides taking turns;
// - a full scan with a condition on a column outside the key.
// VQ_DB_BENCH_ROWS sets the row count (default 1,000,000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "database/engine/EngineCursor.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "support/PassesInTurns.h"
#include "SqliteBaseline.h"

namespace engine_cursor_bench {

size_t RowCount() {
  static size_t rows = getenv("VQ_DB_BENCH_ROWS") ? size_t(atol(getenv("VQ_DB_BENCH_ROWS"))) : 1000000;
  return rows;
}

std::string Folder() {
  return vqbench::ScratchFolder("cursor");
}

// Every 1000th row has n = 7: the scan's condition meets a thousandth of the table.
int32_t NOf(size_t id) { return id % 1000 == 0 ? 7 : int32_t(id % 997) + 10; }

vqdbDatabase& Engine() {
  static std::unique_ptr<vqdbDatabase> db = [] {
    vqdbError error;
    auto made = vqdbCreateDatabase(Folder() + "/engine.vdb", error);
    if (!made) abort();
    made->CreateTable("t", {{"id", vqdb::kTypeLong, false}, {"n", vqdb::kTypeLong}, {"s", vqdb::kTypeText}}, {0});
    for (size_t id = 0; id < RowCount(); ++id) {
      vqdbAddRecord(*made, "t", {{"id", std::to_string(id)}, {"n", std::to_string(NOf(id))}, {"s", "row"}});
      if (made->LastErrorCode()) abort();
    }
    if (!made->File()->Commit()) abort();
    return made;
  }();
  return *db;
}

using vqbench::SqliteExec;

sqlite3* Sqlite() {
  static sqlite3* db = [] {
    sqlite3* made = vqbench::OpenSqliteBaseline(Folder() + "/sqlite.db");
    SqliteExec(made, "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, s TEXT); BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(made, "INSERT INTO t VALUES (?, ?, 'row')", -1, &insert, nullptr);
    for (size_t id = 0; id < RowCount(); ++id) {
      sqlite3_bind_int(insert, 1, int(id));
      sqlite3_bind_int(insert, 2, NOf(id));
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    SqliteExec(made, "COMMIT;");
    return made;
  }();
  return db;
}

constexpr size_t kLookups = 20000;

const std::vector<size_t>& LookupKeys() {
  static const std::vector<size_t> keys = [] {
    std::mt19937 random(11);
    std::vector<size_t> made(kLookups);
    for (size_t& k : made) k = random() % RowCount();
    return made;
  }();
  return keys;
}

using vqbench::SecondsSince;

// One pass of the lookups through the engine's cursors: its seconds, or -1 when
// a lookup failed.
double EnginePointQueries() {
  vqdbDatabase& db = Engine();
  const std::vector<size_t>& keys = LookupKeys();
  const auto begin = std::chrono::steady_clock::now();
  int64_t sum = 0;
  for (size_t key : keys) {
    auto condition = std::make_unique<vqdbConditionNode>();
    condition->column = "id";
    condition->text = std::to_string(key);
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, "t", {"n"}, std::move(condition));
    if (!cursor || !vqdbCursorStep(*cursor)) return -1;
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(*cursor, 0, &data, &type, &length);
    sum += *static_cast<const int32_t*>(data);
  }
  const double seconds = SecondsSince(begin);
  benchmark::DoNotOptimize(sum);
  return seconds;
}

// The same lookups through SQLite, inside one read transaction, as the engine
// keeps its cache between them: in autocommit SQLite would take a lock and check
// its cache at every statement.
double SqlitePointQueries() {
  sqlite3* db = Sqlite();
  const std::vector<size_t>& keys = LookupKeys();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT n FROM t WHERE id = ?", -1, &select, nullptr);
  const auto begin = std::chrono::steady_clock::now();
  SqliteExec(db, "BEGIN;");
  int64_t sum = 0;
  bool failed = false;
  for (size_t key : keys) {
    sqlite3_bind_int(select, 1, int(key));
    if (sqlite3_step(select) != SQLITE_ROW) {
      failed = true;
      break;
    }
    sum += sqlite3_column_int(select, 0);
    sqlite3_reset(select);
  }
  sqlite3_reset(select);
  SqliteExec(db, "COMMIT;");
  const double seconds = SecondsSince(begin);
  sqlite3_finalize(select);
  benchmark::DoNotOptimize(sum);
  return failed ? -1 : seconds;
}

// The two sides take turns, a pass each per round, so that both meet the same
// load on a shared machine; the tables are built before the first (untimed) pass.
constexpr int kPointQueryRounds = 7;
vqbench::PassesInTurns gPointQueries(EnginePointQueries, SqlitePointQueries, 1, "a point query failed");

void BM_EnginePointQueries(benchmark::State& state) { gPointQueries.Report(state, vqbench::kSubjectSide); }
void BM_SqlitePointQueries(benchmark::State& state) { gPointQueries.Report(state, vqbench::kBaselineSide); }
BENCHMARK(BM_EnginePointQueries)->Apply(vqbench::InTurns<1, kPointQueryRounds, benchmark::kMillisecond>);
BENCHMARK(BM_SqlitePointQueries)->Apply(vqbench::InTurns<1, kPointQueryRounds, benchmark::kMillisecond>);
VQ_BENCH_RATIO("BM_EnginePointQueries/iterations:1/repeats:7/manual_time",
               "BM_SqlitePointQueries/iterations:1/repeats:7/manual_time", 1.0);

void BM_EngineScan(benchmark::State& state) {
  vqdbDatabase& db = Engine();
  for (auto _ : state) {
    auto condition = std::make_unique<vqdbConditionNode>();
    condition->column = "n";
    condition->text = "7";
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, "t", {"id"}, std::move(condition));
    size_t rows = 0;
    while (cursor && vqdbCursorStep(*cursor)) ++rows;
    if (rows != (RowCount() + 999) / 1000) abort();
  }
}
BENCHMARK(BM_EngineScan)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SqliteScan(benchmark::State& state) {
  sqlite3* db = Sqlite();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM t WHERE n = 7", -1, &select, nullptr);
  for (auto _ : state) {
    size_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) ++rows;
    sqlite3_reset(select);
    if (rows != (RowCount() + 999) / 1000) abort();
  }
  sqlite3_finalize(select);
}
BENCHMARK(BM_SqliteScan)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_EngineScan/iterations:3/real_time", "BM_SqliteScan/iterations:3/real_time", 1.5);

}  // namespace engine_cursor_bench
