// Killed processes: a child runs random small transactions on a real file and
// reports each commit that returned; the parent kills it with SIGKILL at a random
// moment, reopens the file and checks that every reported commit is there and no
// transaction is there in part. The same file goes through every run, so each
// run also starts from a recovery. 1,000 runs in the native build, 100 in the
// i386 one (which may run under the emulator), within a time budget of 45 s;
// VQ_DB_KILL_RUNS and VQ_DB_KILL_SECONDS override.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "database/engine/DatabaseFile.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/KillHarness.h"
#include "database/engine/PageTables.h"

namespace killed_process_test {

using namespace vqdb;
using page_tables::Content;

// A row's payload names its transaction: "k/M" (transaction k wrote M rows),
// "k/M/dJ" (and deleted every row of transaction J), "k/M/rb" (rolled back).
struct RowTag {
  long tx = 0;
  long count = 0;
  long deletes = 0;
  bool rolledBack = false;
};

RowTag ParseTag(const std::string& payload) {
  RowTag tag;
  char kind[32] = {};
  sscanf(payload.c_str(), "%ld/%ld/%31s", &tag.tx, &tag.count, kind);
  if (kind[0] == 'd') tag.deletes = atol(kind + 1);
  tag.rolledBack = kind[0] == 'r';
  return tag;
}

// The child: transactions from firstTx on until killed; writes each committed
// transaction's number to the pipe once Commit returned.
[[noreturn]] void RunChild(const std::string& path, long firstTx, uint32_t seed, int reportFd) {
  vqdbError error;
  auto db = vqdbFile::Open(path, error);
  if (!db) _exit(3);
  std::mt19937 rng(seed);
  Content content;
  if (!page_tables::ReadContent(*db, content)) _exit(4);
  std::map<long, std::vector<std::pair<std::string, uint32_t>>> rowsOf;  // tx → (table, row id)
  // Only transactions that deleted nothing are deleted, so a deleter's rows keep
  // telling what it deleted.
  for (auto& [table, rows] : content)
    for (auto& [id, payload] : rows)
      if (!ParseTag(payload).deletes) rowsOf[ParseTag(payload).tx].push_back({table, id});
  std::map<std::string, uint32_t> leaves;
  auto findLeaves = [&] {
    leaves.clear();
    vqdbRecordTracking* catalog = db->GetPage(db->CatalogRoot());
    if (!catalog) _exit(5);
    for (EntryWalk walk(catalog->Image()); !walk.AtEnd(); walk.Next())
      if (walk.Entry()[2] == kLive)
        leaves[std::string(reinterpret_cast<const char*>(walk.Entry() + 18), walk.Length() - 18)] = GetU32(walk.Entry() + 10);
    db->ReleasePage(catalog);
  };
  findLeaves();
  long ready = 0;  // the parent's clock starts now
  if (write(reportFd, &ready, sizeof ready) != sizeof ready) _exit(12);
  for (long tx = firstTx;; ++tx) {
    bool rollback = rng() % 6 == 0;
    long deletes = 0;
    if (!rollback && rowsOf.size() > 3 && rng() % 3 == 0) {
      auto victim = rowsOf.begin();
      std::advance(victim, long(rng() % rowsOf.size()));
      deletes = victim->first;
    }
    long count = 1 + long(rng() % 4);
    std::string suffix = rollback ? "/rb" : deletes ? "/d" + std::to_string(deletes) : "";
    std::vector<std::pair<std::string, uint32_t>> written;
    for (long i = 0; i < count; ++i) {
      // Tables fill up; a new one is made now and then.
      std::string table = "k" + std::to_string(rng() % 24);
      if (!leaves.count(table)) {
        uint32_t root = page_tables::AddTable(*db, table);
        if (root == kNoPage) _exit(6);
        leaves[table] = root;
      }
      uint32_t id = db->NextRowID();
      std::string payload = std::to_string(tx) + "/" + std::to_string(count) + suffix + std::string(rng() % 24, '.');
      if (!page_tables::InsertRow(*db, leaves[table], id, payload)) _exit(7);
      written.push_back({table, id});
    }
    if (deletes) {
      for (auto& [table, id] : rowsOf[deletes])
        if (!page_tables::DeleteRow(*db, leaves[table], id)) _exit(8);
    }
    if (rollback) {
      if (!db->Rollback()) _exit(9);
      findLeaves();
      continue;
    }
    if (!db->Commit()) _exit(10);
    if (deletes) rowsOf.erase(deletes);
    else rowsOf[tx] = written;
    if (write(reportFd, &tx, sizeof tx) != sizeof tx) _exit(11);
  }
}

double MicrosecondsPerCommit(const std::string& path) {
  vqdbError error;
  auto db = page_tables::CreateDatabase(path, vqdbPosixFileSystem(), error);
  if (!db || !db->Close()) return 0;
  return kill_harness::MicrosecondsPerCommit(RunChild, path);
}

class KilledProcessTest : public kill_harness::KilledProcessFolderTest {};

TEST_F(KilledProcessTest, EveryReportedCommitSurvivesAndNoTransactionIsThereInPart) {
  int runs = sizeof(void*) == 8 ? 1000 : 100;
  if (getenv("VQ_DB_KILL_RUNS")) runs = atoi(getenv("VQ_DB_KILL_RUNS"));
  // A machine busy with other work (or the emulator on a slow one) stops early,
  // after at least the first 50 runs: CI's time is bounded either way.
  double budget = getenv("VQ_DB_KILL_SECONDS") ? atof(getenv("VQ_DB_KILL_SECONDS")) : 45.0;
  std::string path = Path("k.db");
  uint32_t seed = uint32_t(std::chrono::system_clock::now().time_since_epoch().count() % 1000000);
  std::cout << "killed-process seed " << seed << std::endl;
  std::mt19937 rng(seed);
  double perCommit = MicrosecondsPerCommit(path);
  ASSERT_GT(perCommit, 0) << "a child that never commits";
  std::cout << "a transaction takes " << perCommit << " us" << std::endl;
  std::set<long> reported;
  long nextTx = 1;
  size_t totalReported = 0;
  std::vector<std::string> checked;
  auto started = std::chrono::steady_clock::now();
  int run = 0;
  for (; run < runs; ++run) {
    if (run >= 50 && std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > budget) break;
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed));
    if (run % 25 == 0) {
      // A fresh file now and then keeps the tables inside their one page.
      // The file so far is kept for the checker, which runs once at the end.
      if (run) {
        checked.push_back(Path("k" + std::to_string(run) + ".db"));
        ASSERT_EQ(rename(path.c_str(), checked.back().c_str()), 0);
      }
      vqdbError error;
      auto db = page_tables::CreateDatabase(path, vqdbPosixFileSystem(), error);
      ASSERT_TRUE(db) << error.message;
      ASSERT_TRUE(db->Close());
      reported.clear();
    }
    int reports = -1;
    pid_t child = kill_harness::StartChild(RunChild, path, nextTx, uint32_t(rng()), reports);
    ASSERT_GT(child, 0) << "the child never opened the database";
    auto note = [&](long tx) {
      reported.insert(tx);
      ++totalReported;
      nextTx = std::max(nextTx, tx + 1);
    };
    // Killed anywhere within the first transaction or two: after none or one
    // reported commit (counted, so that a loaded machine's runs commit too),
    // then within about one more.
    bool progressed = kill_harness::AwaitReports(reports, int(rng() % 2), note);
    if (progressed) usleep(useconds_t(rng() % uint32_t(perCommit + 1)));
    ASSERT_TRUE(kill_harness::KillAndCollect(child, reports, note)) << "the child stopped by itself";
    ASSERT_TRUE(progressed) << "the child stopped reporting";
    nextTx += 1000;  // transactions after the last report may have started; never reuse their numbers

    vqdbError error;
    auto db = vqdbFile::Open(path, error);
    ASSERT_TRUE(db) << "reopen: " << error.message;
    Content content;
    ASSERT_TRUE(page_tables::ReadContent(*db, content)) << db->LastError().message;
    std::map<long, RowTag> present;
    std::map<long, long> rowsPresent;
    for (auto& [table, rows] : content)
      for (auto& [id, payload] : rows) {
        RowTag tag = ParseTag(payload);
        ASSERT_FALSE(tag.rolledBack) << "a rolled-back row: " << payload;
        present[tag.tx] = tag;
        ++rowsPresent[tag.tx];
      }
    std::set<long> deleted;
    for (auto& [tx2, tag] : present) {
      ASSERT_EQ(rowsPresent[tx2], tag.count) << "transaction " << tx2 << " is there in part";
      if (tag.deletes) {
        ASSERT_EQ(present.count(tag.deletes), 0u) << "transaction " << tx2 << " is there without its delete";
        deleted.insert(tag.deletes);
      }
    }
    for (long r : reported)
      ASSERT_TRUE(present.count(r) || deleted.count(r)) << "reported commit " << r << " is lost";
    ASSERT_TRUE(db->Close());
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << run << " kills of " << runs << ", " << totalReported << " commits reported, " << seconds << " s" << std::endl;
  EXPECT_GT(totalReported, 0u);
  checked.push_back(path);
  EXPECT_EQ(database_test_support::CheckFiles(checked), "");
}

}  // namespace killed_process_test
