// The SQL interpreter on the built-in engine next to SQLite in the same run, both
// given the same SQL texts one statement at a time (SQLite prepares each text
// as it comes, as the interpreter parses it):
// - 100,000 INSERTs in one transaction, and 100,000 point SELECTs by key;
// - over a table of VQ_SQL_BENCH_ROWS rows (default 1,000,000): a SELECT with a
//   WHERE on a column outside the key, ORDER BY on a text column, and GROUP BY
//   with aggregates.
// Same page size (8192), page cache (2048 pages), full syncs and a rollback journal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/UserTables.h"
#include "database/sql/SQLInterpreter.h"
#include "files/items/FolderItem.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "SqliteBaseline.h"

namespace sql_interpreter_bench {

// Runs the same SQL texts through the interpreter and through SQLite and times each side, with a
// database per side that is built on first use and then shared by the benchmarks of that side. The
// table big is filled while that database is made, but small is created and filled by the insert
// benchmarks, so the point SELECTs need those to have run earlier in the same process. Queries
// return their row count, and the benchmarks abort when it differs from the count worked out from
// the generated data, so a wrong result never yields a time.
constexpr int kStatements = 100000;

size_t BigRows() {
  // Read from the environment once, so the table's fill and the row counts expected of the queries
  // use the same number.
  static size_t rows = getenv("VQ_SQL_BENCH_ROWS") ? size_t(atol(getenv("VQ_SQL_BENCH_ROWS"))) : 1000000;
  return rows;
}

std::string Folder() {
  return vqbench::ScratchFolder("sql");
}

// The other branch gives 10 to 1006, so 7 marks exactly the multiples of 1000. As 997 is prime and
// does not divide 7919, any 997 consecutive ids pass through every remainder. For id 1: 7919 % 997
// = 940, so n = 950.
int32_t NOf(size_t id) { return id % 1000 == 0 ? 7 : int32_t(id * 7919 % 997) + 10; }
// Texts in no order, so that sorting them is real work.
std::string SOf(size_t id) { return "w" + std::to_string(id * 2654435761u % 1000003u); }

std::string InsertText(int i) {
  // The text value is a w followed by digits, so it needs no escaping between the quotes.
  return "INSERT INTO small (id, n, s) VALUES (" + std::to_string(i) + ", " + std::to_string(NOf(size_t(i))) +
         ", '" + SOf(size_t(i)) + "')";
}
// 7919 shares no factor with 100,000, so the 100,000 calls ask for every id once, in scattered
// order: i = 1 gives 7919 and i = 13 gives 102947 % 100000 = 2947. The product is an int and
// overflows once i passes 271,181, which limits how far kStatements can grow.
std::string PointText(int i) { return "SELECT n FROM small WHERE id = " + std::to_string(i * 7919 % kStatements); }

// --- the interpreter on the built-in engine ---

RuntimeObject* Ours() {
  static RuntimeObject* db = [] {
    InstallSQLInterpreter();
    RuntimeObject* item = NewFolderItem(string((Folder() + "/engine.vdb").c_str()));
    RuntimeObject* made = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    if (!made) abort();
    // The big table is filled through the engine directly, so its rows cost no SQL parsing; the
    // commit therefore goes to the engine's file too.
    vqdbDatabase& engine = *static_cast<vqdbDatabase*>(AsDatabase(made)->handle);
    engine.CreateTable("big", {{"id", vqdb::kTypeLong, false}, {"n", vqdb::kTypeLong}, {"s", vqdb::kTypeText}}, {0});
    for (size_t id = 0; id < BigRows(); ++id)
      vqdbAddRecord(engine, "big", {{"id", std::to_string(id)}, {"n", std::to_string(NOf(id))}, {"s", SOf(id)}});
    if (!engine.File()->Commit()) abort();
    return made;
  }();
  return db;
}

void OurExecute(const std::string& sql) {
  stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
  databaseSQLExecute(Ours(), text);
  stringStorage::RemoveReference(text);
  // A failed statement shows only in the database's error code, so it is read after each one.
  if (databaseErrorCodeGetter(Ours(), 0) != 0) abort();
}

// Reads every row's first column; answers the row count.
size_t OurQuery(const std::string& sql) {
  stringStorage* text = stringStorage::FromBytes(sql.data(), uint32_t(sql.size()), kEncodingASCII);
  RuntimeObject* set = databaseSQLSelect(Ours(), text);
  stringStorage::RemoveReference(text);
  if (!set) abort();
  RecordSetObject* s = AsRecordSet(set);
  size_t rows = 0;
  // A new set already stands on its first row, so eof is tested before the first move and an empty
  // result counts 0.
  for (; !s->eof; cursorMoveNext(set), ++rows) {
    const void* data;
    uint8_t type;
    int32_t length;
    s->cursor->columnValue(s->handle, 0, &data, &type, &length);
    benchmark::DoNotOptimize(data);
    // The slot may be null. Where it is set, the value is given back before the cursor moves on.
    if (s->cursor->releaseValue) s->cursor->releaseValue(s->handle);
  }
  RuntimeUnlockObject(set);
  return rows;
}

// --- SQLite ---

using vqbench::SqliteExec;

sqlite3* Sqlite() {
  static sqlite3* db = [] {
    sqlite3* made = vqbench::OpenSqliteBaseline(Folder() + "/sqlite.db");
    // The BEGIN keeps the whole fill in one transaction until the COMMIT below; without it each
    // INSERT would commit, and sync, on its own.
    SqliteExec(made, "CREATE TABLE big (id INTEGER NOT NULL, n INTEGER, s TEXT, PRIMARY KEY (id)); BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(made, "INSERT INTO big VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (size_t id = 0; id < BigRows(); ++id) {
      std::string s = SOf(id);
      sqlite3_bind_int(insert, 1, int(id));
      sqlite3_bind_int(insert, 2, NOf(id));
      // SQLITE_TRANSIENT makes SQLite copy the text: the binding survives sqlite3_reset, while s
      // ends with each turn of the loop.
      sqlite3_bind_text(insert, 3, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      // A statement that has been stepped must be reset before new values can be bound to it.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    SqliteExec(made, "COMMIT;");
    return made;
  }();
  return db;
}

size_t SqliteQuery(const std::string& sql) {
  sqlite3_stmt* select = nullptr;
  // Prepared anew at each call, so the time includes compiling the text.
  if (sqlite3_prepare_v2(Sqlite(), sql.c_str(), int(sql.size()), &select, nullptr) != SQLITE_OK) abort();
  size_t rows = 0;
  // An error ends this loop just as the last row does; it shows as a short count, which the
  // callers check.
  for (; sqlite3_step(select) == SQLITE_ROW; ++rows) benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
  sqlite3_finalize(select);
  return rows;
}

// --- the pairs ---

void BM_OurInserts(benchmark::State& state) {
  Ours();
  // Created and committed before the loop, so the timed COMMIT covers the INSERTs alone.
  OurExecute("CREATE TABLE small (id integer NOT NULL, n integer, s varchar(20), PRIMARY KEY (id))");
  OurExecute("COMMIT");
  for (auto _ : state) {
    for (int i = 0; i < kStatements; ++i) OurExecute(InsertText(i));
    OurExecute("COMMIT");
  }
}
// One iteration only: a second would insert the same ids again and abort on the primary key.
BENCHMARK(BM_OurInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SqliteInserts(benchmark::State& state) {
  SqliteExec(Sqlite(), "CREATE TABLE small (id INTEGER NOT NULL, n INTEGER, s TEXT, PRIMARY KEY (id))");
  for (auto _ : state) {
    SqliteExec(Sqlite(), "BEGIN");
    for (int i = 0; i < kStatements; ++i) SqliteExec(Sqlite(), InsertText(i));
    SqliteExec(Sqlite(), "COMMIT");
  }
}
BENCHMARK(BM_SqliteInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// The names must match the ones the library reports, where Iterations(1) and UseRealTime() add the
// two suffixes; changing either call means changing these strings.
VQ_BENCH_RATIO("BM_OurInserts/iterations:1/real_time", "BM_SqliteInserts/iterations:1/real_time", 1.0);

void BM_OurPointSelects(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < kStatements; ++i)
      if (OurQuery(PointText(i)) != 1) abort();
}
BENCHMARK(BM_OurPointSelects)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SqlitePointSelects(benchmark::State& state) {
  for (auto _ : state) {
    // In one read transaction, as the interpreter's engine keeps its cache
    // between statements.
    SqliteExec(Sqlite(), "BEGIN;");
    for (int i = 0; i < kStatements; ++i)
      if (SqliteQuery(PointText(i)) != 1) abort();
    SqliteExec(Sqlite(), "COMMIT;");
  }
}
BENCHMARK(BM_SqlitePointSelects)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_OurPointSelects/iterations:1/real_time", "BM_SqlitePointSelects/iterations:1/real_time", 1.0);

const char kScan[] = "SELECT id FROM big WHERE n = 7";
const char kOrder[] = "SELECT s FROM big ORDER BY s";
// One row per distinct n: the 997 values from 10 to 1006 and the 7, so 998 groups once the table
// has 1,000 rows.
const char kGroup[] = "SELECT n, count(*), avg(id), max(id) FROM big GROUP BY n";

// Defines and registers both sides of one query. The database is fetched before the loop so that
// building it stays out of the time, even when a filter makes this the first benchmark to run.
#define VQ_SQL_PAIR(name, sql, rows, target)                                                                     \
  void BM_Our##name(benchmark::State& state) {                                                                   \
    Ours();                                                                                                      \
    for (auto _ : state)                                                                                         \
      if (OurQuery(sql) != (rows)) abort();                                                                      \
  }                                                                                                              \
  BENCHMARK(BM_Our##name)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);                          \
  void BM_Sqlite##name(benchmark::State& state) {                                                                \
    Sqlite();                                                                                                    \
    for (auto _ : state)                                                                                         \
      if (SqliteQuery(sql) != (rows)) abort();                                                                   \
  }                                                                                                              \
  BENCHMARK(BM_Sqlite##name)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);                       \
  VQ_BENCH_RATIO("BM_Our" #name "/iterations:1/real_time", "BM_Sqlite" #name "/iterations:1/real_time", target);

// The multiples of 1000 below the row count, with id 0 among them, hence the rounding up:
// 1,000,000 rows give 1000 matches, and 1,001 rows give 2 (ids 0 and 1000).
VQ_SQL_PAIR(Scan, kScan, (BigRows() + 999) / 1000, 2.0)
VQ_SQL_PAIR(OrderBy, kOrder, BigRows(), 1.0)
VQ_SQL_PAIR(GroupBy, kGroup, size_t(BigRows() >= 1000 ? 998 : 0), 1.0)
#undef VQ_SQL_PAIR

}  // namespace sql_interpreter_bench
