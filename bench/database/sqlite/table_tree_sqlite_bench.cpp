// Table trees and blobs next to SQLite in the same run, on the same kind of table
// (an integer primary key and a 20-byte binary value) with the same page size
// (8192), page cache (2048 pages), full syncs and a rollback journal deleted at
// commit:
// - one-row transactions, a commit each, both engines in turns (reported with
//   the syncs per commit);
// - inserts in one transaction with ascending and with random keys;
// - point seeks by key over the random table;
// - a 2,000,000-byte blob written and committed, and read back, in a fresh file,
//   both engines in turns.
// VQ_DB_BENCH_ROWS sets the row count (default 1,000,000).
//
// The syncs are counted where both engines call the C library: fsync and
// fdatasync are wrapped for this program.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "database/engine/DatabaseFile.h"
#include "database/engine/TableTree.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "support/PassesInTurns.h"
#include "SqliteBaseline.h"

namespace {
long gSyncs = 0;
}

extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  ++gSyncs;
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  ++gSyncs;
  return real(fd);
}

namespace {

using namespace vqdb;

const uint8_t kBenchKey[] = {0};
constexpr size_t kValueBytes = 20;
constexpr size_t kBlobBytes = 2000000;

size_t Rows() {
  static size_t rows = getenv("VQ_DB_BENCH_ROWS") ? size_t(atol(getenv("VQ_DB_BENCH_ROWS"))) : 1000000;
  return rows;
}

std::string BenchFolder() {
  return vqbench::ScratchFolder("tree");
}

// The keys of a table of Rows() rows: ascending, or a seeded permutation.
const std::vector<int32_t>& Keys(bool random) {
  static std::vector<int32_t> ascending, shuffled;
  std::vector<int32_t>& keys = random ? shuffled : ascending;
  if (keys.size() != Rows()) {
    keys.resize(Rows());
    std::iota(keys.begin(), keys.end(), 0);
    if (random) std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  }
  return keys;
}

// ---- the engine ----

std::vector<uint8_t> EngineRecord(int32_t key) {
  static const uint8_t value[kValueBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Value values[2];
  values[0].i32 = key;
  values[1].bytes = value;
  values[1].length = kValueBytes;
  vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeBinary, 1}};
  return vqdbBuildRecord(fields, 2, values);
}

// A fresh file with the system tables and table "t".
std::unique_ptr<vqdbFile> EngineDatabase(const std::string& name) {
  std::string path = BenchFolder() + "/" + name;
  unlink(path.c_str());
  vqdbError error;
  auto db = vqdbFile::Create(path, error);
  if (!db) abort();
  for (const char* table : {"sys$tables", "sys$fields", "sys$blob", "t"})
    if (!db->CreateTable(table)) abort();
  if (!db->Commit()) abort();
  return db;
}

void EngineInsert(vqdbFile& db, int32_t key) {
  if (!vqdbInsertRecord(db, "t", EngineRecord(key), kBenchKey, 1, true)) abort();
}

// ---- SQLite ----

using vqbench::SqliteExec;

sqlite3* SqliteDatabase(const std::string& name) {
  std::string path = BenchFolder() + "/" + name;
  unlink(path.c_str());
  sqlite3* db = vqbench::OpenSqliteBaseline(path);
  SqliteExec(db, "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB NOT NULL);");
  return db;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) abort();
  return statement;
}

void SqliteInsert(sqlite3_stmt* insert, int32_t key) {
  static const uint8_t value[kValueBytes] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  sqlite3_bind_int(insert, 1, key);
  sqlite3_bind_blob(insert, 2, value, kValueBytes, SQLITE_STATIC);
  if (sqlite3_step(insert) != SQLITE_DONE) abort();
  sqlite3_reset(insert);
}

// ---- one-row transactions ----

// The ratios name each run with its iteration count and repetitions, as the
// report does: 200 commits a side, in 40 rounds of 5.
constexpr int kCommitsPerRound = 5;
constexpr int kCommitRounds = 40;

// A commit's time is mostly its syncs', which swing with what other programs ask
// of the disk at that moment (from 2 to over 30 ms here): timed one side after
// the other, each side met its own load. So both sides commit in turns, one row
// each per turn, and the ratio takes the median of the rounds, so that a stall
// of the disk that fell on a few commits of one side does not decide it.
struct CommitTables {
  std::unique_ptr<vqdbFile> engine;
  sqlite3* sqlite = nullptr;
  sqlite3_stmt* insert = nullptr;
  int32_t keys[2] = {0, 0};
  long syncs[2] = {0, 0};
  long commits[2] = {0, 0};
};

CommitTables& Tables() {
  static CommitTables tables;
  if (!tables.engine) {
    tables.engine = EngineDatabase("commits.db");
    tables.sqlite = SqliteDatabase("commits.sqlite");
    tables.insert = Prepare(tables.sqlite, "INSERT INTO t VALUES (?, ?)");
    // Closed at exit, after the runs asked for every round.
    atexit([] {
      sqlite3_finalize(tables.insert);
      sqlite3_close(tables.sqlite);
      tables.engine->Close();
      tables.engine.reset();
    });
  }
  return tables;
}

// One row committed by a side: its seconds, with its syncs counted.
template <int side>
double CommitOneRow() {
  CommitTables& tables = Tables();
  const long syncs = gSyncs;
  const auto begin = std::chrono::steady_clock::now();
  if (side == vqbench::kSubjectSide) {
    EngineInsert(*tables.engine, tables.keys[side]++);
    if (!tables.engine->Commit()) return -1;
  } else {
    SqliteInsert(tables.insert, tables.keys[side]++);  // autocommit: one transaction each
  }
  const double seconds = vqbench::SecondsSince(begin);
  tables.syncs[side] += gSyncs - syncs;
  ++tables.commits[side];
  return seconds;
}

vqbench::PassesInTurns gCommits(CommitOneRow<vqbench::kSubjectSide>, CommitOneRow<vqbench::kBaselineSide>,
                                kCommitsPerRound, "a commit failed");

template <int side>
void BM_OneRowCommits(benchmark::State& state) {
  gCommits.Report(state, vqbench::PairSide(side));
  const CommitTables& tables = Tables();
  state.counters["syncs/commit"] = double(tables.syncs[side]) / double(tables.commits[side]);
}
void BM_EngineOneRowCommits(benchmark::State& state) { BM_OneRowCommits<vqbench::kSubjectSide>(state); }
void BM_SqliteOneRowCommits(benchmark::State& state) { BM_OneRowCommits<vqbench::kBaselineSide>(state); }
BENCHMARK(BM_EngineOneRowCommits)->Apply(vqbench::InTurns<kCommitsPerRound, kCommitRounds, benchmark::kMicrosecond>);
BENCHMARK(BM_SqliteOneRowCommits)->Apply(vqbench::InTurns<kCommitsPerRound, kCommitRounds, benchmark::kMicrosecond>);
// At least 0.8 of SQLite's rate: at most 1.25 times its time.
VQ_BENCH_RATIO("BM_EngineOneRowCommits/iterations:5/repeats:40/manual_time",
               "BM_SqliteOneRowCommits/iterations:5/repeats:40/manual_time", 1.25);

// ---- bulk inserts in one transaction ----

void EngineBulk(benchmark::State& state, bool random) {
  for (auto _ : state) {
    state.PauseTiming();
    auto db = EngineDatabase(random ? "random.db" : "ascending.db");
    state.ResumeTiming();
    for (int32_t key : Keys(random)) EngineInsert(*db, key);
    if (!db->Commit()) abort();
    state.PauseTiming();
    db->Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Rows()));
}

void SqliteBulk(benchmark::State& state, bool random) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = SqliteDatabase(random ? "random.sqlite" : "ascending.sqlite");
    sqlite3_stmt* insert = Prepare(db, "INSERT INTO t VALUES (?, ?)");
    state.ResumeTiming();
    SqliteExec(db, "BEGIN");
    for (int32_t key : Keys(random)) SqliteInsert(insert, key);
    SqliteExec(db, "COMMIT");
    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Rows()));
}

void BM_EngineAscendingInserts(benchmark::State& state) { EngineBulk(state, false); }
void BM_SqliteAscendingInserts(benchmark::State& state) { SqliteBulk(state, false); }
void BM_EngineRandomInserts(benchmark::State& state) { EngineBulk(state, true); }
void BM_SqliteRandomInserts(benchmark::State& state) { SqliteBulk(state, true); }
BENCHMARK(BM_EngineAscendingInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteAscendingInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRandomInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRandomInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_EngineAscendingInserts/iterations:1/real_time", "BM_SqliteAscendingInserts/iterations:1/real_time",
               1.0);
// Reported: splits that never rebalance leave pages half full under random keys.
VQ_BENCH_RATIO("BM_EngineRandomInserts/iterations:1/real_time", "BM_SqliteRandomInserts/iterations:1/real_time", 2.0);

// ---- point seeks over the random table written above ----

// The random tables, when the insert benchmarks did not run before (a filter).
void EnsureRandomTables() {
  if (access((BenchFolder() + "/random.db").c_str(), F_OK) != 0) {
    auto db = EngineDatabase("random.db");
    for (int32_t key : Keys(true)) EngineInsert(*db, key);
    if (!db->Commit() || !db->Close()) abort();
  }
  if (access((BenchFolder() + "/random.sqlite").c_str(), F_OK) != 0) {
    sqlite3* db = SqliteDatabase("random.sqlite");
    sqlite3_stmt* insert = Prepare(db, "INSERT INTO t VALUES (?, ?)");
    SqliteExec(db, "BEGIN");
    for (int32_t key : Keys(true)) SqliteInsert(insert, key);
    SqliteExec(db, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
}

void BM_EngineSeeks(benchmark::State& state) {
  EnsureRandomTables();
  vqdbError error;
  auto db = vqdbFile::Open(BenchFolder() + "/random.db", error);
  if (!db) abort();
  const std::vector<int32_t>& keys = Keys(true);
  for (auto _ : state) {
    auto cursor = db->OpenTableCursor("t", nullptr, kBenchKey, 1);
    for (int32_t key : keys) {
      Value value;
      value.i32 = key;
      vqdbFieldDescriptor field{0, kTypeLong, 0};
      // A key equal to a separator is found one step on, at the next leaf's start.
      if (!cursor->Reset() || !cursor->Seek(vqdbBuildKeyPrefix(&value, &field, 1, kBenchKey, 1)) ||
          !cursor->NextMatch() || int32_t(GetU32(cursor->GetColumn(0).value)) != key)
        abort();
      benchmark::DoNotOptimize(cursor->GetColumn(1).value);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
  db->Close();
}
BENCHMARK(BM_EngineSeeks)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SqliteSeeks(benchmark::State& state) {
  EnsureRandomTables();
  sqlite3* db = nullptr;
  if (sqlite3_open((BenchFolder() + "/random.sqlite").c_str(), &db) != SQLITE_OK) abort();
  SqliteExec(db, "PRAGMA cache_size=2048;");
  sqlite3_stmt* select = Prepare(db, "SELECT v FROM t WHERE k = ?");
  const std::vector<int32_t>& keys = Keys(true);
  for (auto _ : state) {
    // One read transaction, so SQLite keeps its cache and its lock between seeks
    // (the engine needs neither).
    SqliteExec(db, "BEGIN");
    for (int32_t key : keys) {
      sqlite3_bind_int(select, 1, key);
      if (sqlite3_step(select) != SQLITE_ROW) abort();
      benchmark::DoNotOptimize(sqlite3_column_blob(select, 0));
      sqlite3_reset(select);
    }
    SqliteExec(db, "COMMIT");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteSeeks)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
VQ_BENCH_RATIO("BM_EngineSeeks/iterations:1/real_time", "BM_SqliteSeeks/iterations:1/real_time", 2.0);

// ---- a 2,000,000-byte blob ----

const std::vector<uint8_t>& BlobValue() {
  static std::vector<uint8_t> value = [] {
    std::vector<uint8_t> v(kBlobBytes);
    std::mt19937 rng(9);
    for (uint8_t& b : v) b = uint8_t(rng());
    return v;
  }();
  return value;
}

// Each into a fresh file: blob row ids are keyed least significant byte first, so
// a blob written next to others scatters its chunks over their leaves (reported
// by the insert benchmarks' random case instead).
//
// A pass spends most of its time in syncs and in touching fresh memory (the
// value read back), both of which swing with what other programs ask of the
// machine at that moment: timed one side after the other, each side met its
// own load. So both sides make their passes in turns, and the ratio takes the
// median of the rounds. The first pass of each side (code met for the first
// time, under the emulator; the heap grown for the page images) counts for
// neither.
constexpr int kBlobPassesPerRound = 2;
constexpr int kBlobRounds = 10;

// One pass of a side: its seconds writing, committing and reading back the
// value, each in a fresh file made and closed outside the clock.
double EngineBlobPass() {
  auto db = EngineDatabase("blob.db");
  const auto begin = std::chrono::steady_clock::now();
  uint32_t id;
  if (!db->WriteBlob(BlobValue().data(), kBlobBytes, id) || !db->Commit()) return -1;
  auto back = vqdbReadBlob(*db, id);
  const double seconds = vqbench::SecondsSince(begin);
  if (!back || *back != BlobValue() || !db->Close()) return -1;
  return seconds;
}

double SqliteBlobPass() {
  sqlite3* db = SqliteDatabase("blob.sqlite");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO t VALUES (1, zeroblob(?))");
  const auto begin = std::chrono::steady_clock::now();
  bool ok = true;
  SqliteExec(db, "BEGIN");
  sqlite3_bind_int(insert, 1, int(kBlobBytes));
  sqlite3_blob* blob = nullptr;
  ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_blob_open(db, "main", "t", "v", 1, 1, &blob) == SQLITE_OK &&
       sqlite3_blob_write(blob, BlobValue().data(), int(kBlobBytes), 0) == SQLITE_OK;
  sqlite3_blob_close(blob);
  blob = nullptr;
  if (ok) SqliteExec(db, "COMMIT");
  // The value read back goes into new memory, as the engine's read returns it:
  // under the emulator, touching 2 MB of fresh pages costs more than the read.
  std::vector<uint8_t> back(kBlobBytes);
  ok = ok && sqlite3_blob_open(db, "main", "t", "v", 1, 0, &blob) == SQLITE_OK &&
       sqlite3_blob_read(blob, back.data(), int(kBlobBytes), 0) == SQLITE_OK;
  sqlite3_blob_close(blob);
  const double seconds = vqbench::SecondsSince(begin);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return ok && back == BlobValue() ? seconds : -1;
}

vqbench::PassesInTurns gBlobs(EngineBlobPass, SqliteBlobPass, kBlobPassesPerRound, "a blob pass failed");

void BM_EngineBlobWriteRead(benchmark::State& state) {
  BlobValue();  // made before any pass is timed
  gBlobs.Report(state, vqbench::kSubjectSide);
}
void BM_SqliteBlobWriteRead(benchmark::State& state) {
  BlobValue();
  gBlobs.Report(state, vqbench::kBaselineSide);
}
BENCHMARK(BM_EngineBlobWriteRead)->Apply(vqbench::InTurns<kBlobPassesPerRound, kBlobRounds, benchmark::kMillisecond>);
BENCHMARK(BM_SqliteBlobWriteRead)->Apply(vqbench::InTurns<kBlobPassesPerRound, kBlobRounds, benchmark::kMillisecond>);
VQ_BENCH_RATIO("BM_EngineBlobWriteRead/iterations:2/repeats:10/manual_time",
               "BM_SqliteBlobWriteRead/iterations:2/repeats:10/manual_time", 2.0);

}  // namespace
