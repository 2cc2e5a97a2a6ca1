// Killed processes over the engine's own operations: a child creates a table per
// transaction, inserts rows, moves one to another key through a cursor, deletes
// another, commits and reports; the parent kills it at a random moment and opens
// the file as the engine does. Every reported table must be there with exactly its
// final rows, and every table there must be complete (none in part).
// VQ_DB_ENGINE_KILL_RUNS (default 8) bounds the runs.
#include <poll.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "database/engine/EngineTables.h"
#include "database/engine/KillHarness.h"

namespace engine_killed_process_test {

using namespace engine_tables;

const std::vector<std::string> kFinalIDs = {"2", "3", "4", "100"};

void EngineChild(const std::string& path, long firstTx, uint32_t, int reportFd) {
  vqdbError error;
  std::unique_ptr<vqdbDatabase> db = vqdbOpenDatabase(path, error);
  if (!db) _exit(3);
  long opened = 0;
  if (write(reportFd, &opened, sizeof opened) != sizeof opened) _exit(3);
  for (long tx = firstTx;; ++tx) {
    const std::string table = "t" + std::to_string(tx);
    db->CreateTable(table, {{"id", kTypeLong, false}, {"v", kTypeText}}, {0});
    for (int i = 0; i < 5; ++i)
      vqdbAddRecord(*db, table, {{"id", std::to_string(i)}, {"v", std::string(size_t(300 * i), 'x')}});
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*db, table, {"id"}, Leaf(0, "id", "0"));
    if (!cursor || !vqdbCursorStep(*cursor) || !vqdbUpdateRow(*cursor, {{0, "100"}})) _exit(4);
    cursor.reset();  // the moved row goes in as the cursor ends
    cursor = vqdbOpenTableCursor(*db, table, {"id"}, Leaf(0, "id", "1"));
    if (!cursor || !vqdbCursorStep(*cursor) || !vqdbDeleteRow(*cursor)) _exit(4);
    cursor.reset();
    if (db->LastErrorCode() != 0) _exit(4);
    if (!db->File()->Commit()) _exit(5);
    if (write(reportFd, &tx, sizeof tx) != sizeof tx) _exit(6);
  }
}

std::unique_ptr<vqdbDatabase> Fresh(const std::string& path) {
  vqdbError error;
  auto db = vqdbCreateDatabase(path, error);
  EXPECT_TRUE(db) << error.message;
  return db;
}

class EngineKilledProcessTest : public kill_harness::KilledProcessFolderTest {};

TEST_F(EngineKilledProcessTest, EveryReportedCommitReopensWithAllItsRows) {
  const std::string path = Path("k.vdb");
  ASSERT_TRUE(Fresh(path));
  ASSERT_TRUE(Fresh(Path("timing.vdb")));
  const double micros = std::max(1000.0, kill_harness::MicrosecondsPerCommit(EngineChild, Path("timing.vdb")));
  const int runs = getenv("VQ_DB_ENGINE_KILL_RUNS") ? atoi(getenv("VQ_DB_ENGINE_KILL_RUNS")) : 8;
  std::mt19937 random(29);
  std::set<long> reported;
  long next = 1;
  for (int run = 0; run < runs; ++run) {
    int reports = -1;
    pid_t child = kill_harness::StartChild(EngineChild, path, next, 0, reports);
    ASSERT_GT(child, 0) << "run " << run;
    const useconds_t delay = useconds_t(random() % uint32_t(micros * 4));
    if (run == runs - 1 && reported.empty()) {
      // Every earlier kill came before a commit (a slow machine): this one
      // waits for the first report, which stays in the pipe for the collection.
      pollfd first{reports, POLLIN, 0};
      poll(&first, 1, 30000);
    } else {
      usleep(delay);
    }
    ASSERT_TRUE(kill_harness::KillAndCollect(child, reports, [&](long tx) {
      if (tx > 0) reported.insert(tx);
    })) << "the child stopped by itself in run " << run;

    vqdbError error;
    std::unique_ptr<vqdbDatabase> db = vqdbOpenDatabase(path, error);
    ASSERT_TRUE(db) << "run " << run << ": " << error.message;
    for (long tx : reported)
      EXPECT_EQ(Select(*db, "t" + std::to_string(tx), {"id"}), kFinalIDs) << "run " << run << " table t" << tx;
    std::unique_ptr<vqdbCursor> tables = vqdbOpenTableSchema(*db);
    ASSERT_TRUE(tables);
    for (const std::string& name : Rows(*tables)) {
      EXPECT_EQ(Select(*db, name, {"id"}), kFinalIDs) << "run " << run << " table " << name;
      next = std::max(next, atol(name.c_str() + 1) + 1);
    }
    tables.reset();
    ASSERT_TRUE(db->Close());
  }
  EXPECT_FALSE(reported.empty());
}

}  // namespace engine_killed_process_test
