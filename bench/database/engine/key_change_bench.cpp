// Every key of a table changed through one walk (each row moves to its key plus
// the row count, so every change waits for the walk's end with its new key
// held), against the same walk changing a text column in place: 10,000 and
// 100,000 rows, in a file of their table alone and beside 2,000 other tables.
// A change's checks (the held keys, the new key's search in the table) cost a
// search each, so the ratio stays the same at both sizes and with the other
// tables. Each pass is rolled back outside its time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/engine/EngineCursor.h"
#include "database/engine/EngineSlots.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "support/PassesInTurns.h"

namespace {

using namespace vqdb;

// The database of a size, made on its first pass (which counts for neither side).
vqdbDatabase& Database(int rows, int others) {
  static std::map<std::pair<int, int>, std::unique_ptr<vqdbDatabase>> made;
  std::unique_ptr<vqdbDatabase>& db = made[{rows, others}];
  if (db) return *db;
  const std::string path =
      vqbench::ScratchFolder("keys") + "/k" + std::to_string(rows) + "-" + std::to_string(others) + ".vdb";
  vqdbError error;
  db = vqdbCreateDatabase(path, error);
  if (!db) abort();
  for (int i = 0; i < others; ++i) db->CreateTable("o" + std::to_string(i), {{"id", kTypeLong, false}}, {0});
  db->CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
  for (int id = 0; id < rows; ++id) vqdbAddRecord(*db, "t", {{"id", std::to_string(id)}, {"s", "row"}});
  // Opened again, as an application finds it: the cache holds none of the
  // pages that making the other tables touched.
  if (!db->Close()) abort();
  db = vqdbOpenDatabase(path, error);
  if (!db) abort();
  return *db;
}

// One walk over every row: the key to key + rows, or the text to another of
// its length. The time ends once the cursor has ended (the moved rows are in).
double Walk(int rows, int others, bool keys) {
  vqdbDatabase& db = Database(rows, others);
  const auto begin = std::chrono::steady_clock::now();
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, "t", {"id", "s"}, nullptr);
  if (!cursor) return -1;
  int changed = 0;
  std::vector<vqdbEdit> edits(1);
  while (vqdbCursorStep(*cursor)) {
    const void* data;
    uint8_t type;
    int32_t length;
    vqdbCursorValue(*cursor, 0, &data, &type, &length);
    const int id = *static_cast<const int32_t*>(data);
    edits[0] = keys ? vqdbEdit{0, std::to_string(id + rows)} : vqdbEdit{1, "new"};
    if (!vqdbUpdateRow(*cursor, edits)) return -1;
    ++changed;
  }
  cursor.reset();
  const double seconds = vqbench::SecondsSince(begin);
  if (changed != rows || db.LastErrorCode()) return -1;
  vqdbRollback(&db);
  return db.LastErrorCode() ? -1 : seconds;
}

template <int kRows, int kOthers>
double KeyChanges() {
  return Walk(kRows, kOthers, true);
}

template <int kRows, int kOthers>
double TextUpdates() {
  return Walk(kRows, kOthers, false);
}

constexpr int kRounds = 5;

}  // namespace

// The pair of one size: the key changes against the text updates, in turns.
#define VQ_KEY_CHANGE_PAIR(rows, others)                                                                        \
  namespace {                                                                                                   \
  vqbench::PassesInTurns gWalks_##rows##_##others(KeyChanges<rows, others>, TextUpdates<rows, others>, 1,       \
                                                  "a walk failed");                                             \
  void BM_KeyChanges_##rows##_Beside##others(benchmark::State& state) {                                         \
    gWalks_##rows##_##others.Report(state, vqbench::kSubjectSide);                                              \
  }                                                                                                             \
  void BM_TextUpdates_##rows##_Beside##others(benchmark::State& state) {                                        \
    gWalks_##rows##_##others.Report(state, vqbench::kBaselineSide);                                             \
  }                                                                                                             \
  BENCHMARK(BM_KeyChanges_##rows##_Beside##others)->Apply(vqbench::InTurns<1, kRounds, benchmark::kMillisecond>); \
  BENCHMARK(BM_TextUpdates_##rows##_Beside##others)                                                             \
      ->Apply(vqbench::InTurns<1, kRounds, benchmark::kMillisecond>);                                           \
  VQ_BENCH_RATIO("BM_KeyChanges_" #rows "_Beside" #others "/iterations:1/repeats:5/manual_time",                \
                 "BM_TextUpdates_" #rows "_Beside" #others "/iterations:1/repeats:5/manual_time", 2.0);          \
  }

VQ_KEY_CHANGE_PAIR(10000, 0)
VQ_KEY_CHANGE_PAIR(100000, 0)
VQ_KEY_CHANGE_PAIR(10000, 2000)
VQ_KEY_CHANGE_PAIR(100000, 2000)
