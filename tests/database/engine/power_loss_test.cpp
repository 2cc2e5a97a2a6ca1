// Power loss at every write and sync of scripted transactions: the disk keeps a
// random subset of the unsynced writes, in any order, the last one torn, and a
// new journal's name only once its folder was synced. Every reopen must succeed,
// pass the checker and hold the last committed state, or the state after the
// interrupted commit when it passed its commit point; nothing in between. The seeds
// are printed; VQ_DB_POWER_SECONDS lengthens the run (default: about 2 seconds).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "database/engine/DatabaseFile.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"
#include "database/engine/TransactionScript.h"

namespace power_loss_test {

using namespace vqdb;
using database_test_support::CheckFiles;
using database_test_support::WriteWhole;
using memory_files::MemoryFileSystem;
using page_tables::Content;

class PowerLossTest : public database_test_support::DatabaseFolderTest {};

const char kPowerDb[] = "/mem/p.db";

// The starting file system: a committed database with one table.
MemoryFileSystem StartingDisk(Content& content) {
  MemoryFileSystem fs;
  vqdbError error;
  auto db = page_tables::CreateDatabase(kPowerDb, fs, error);
  EXPECT_TRUE(db) << error.message;
  uint32_t t = page_tables::AddTable(*db, "t");
  for (int i = 0; i < 5; ++i) page_tables::InsertRow(*db, t, db->NextRowID(), "start" + std::to_string(i));
  EXPECT_TRUE(db->Close());
  EXPECT_TRUE(page_tables::ReadContent(*vqdbFile::Open(kPowerDb, error, fs), content));
  return fs;
}

MemoryFileSystem Copy(const MemoryFileSystem& fs) {
  MemoryFileSystem copy;
  for (auto& [path, file] : fs.names) copy.Put(path, file->current);
  return copy;
}

TEST_F(PowerLossTest, EveryReopenFindsTheLastCommittedStateOrTheNextOne) {
  double budget = getenv("VQ_DB_POWER_SECONDS") ? atof(getenv("VQ_DB_POWER_SECONDS")) : 2.0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(budget);
  Content start;
  MemoryFileSystem base = StartingDisk(start);
  std::vector<std::string> toCheck;
  int crashes = 0, afterCommitPoint = 0;
  uint32_t seed = uint32_t(std::chrono::system_clock::now().time_since_epoch().count() % 1000000);
  if (getenv("VQ_DB_POWER_SEED")) seed = uint32_t(atol(getenv("VQ_DB_POWER_SEED")));
  const int kTransactions = 6;
  for (int round = 0; round == 0 || std::chrono::steady_clock::now() < deadline; ++round, ++seed) {
    std::cout << "power-loss seed " << seed << std::endl;
    // A run without a crash counts the events.
    MemoryFileSystem clean = Copy(base);
    long events;
    {
      vqdbError error;
      auto db = vqdbFile::Open(kPowerDb, error, clean);
      ASSERT_TRUE(db) << error.message;
      long before = clean.events;
      auto outcome = transaction_script::Run(*db, start, seed, kTransactions);
      ASSERT_FALSE(outcome.failed) << db->LastError().message;
      events = clean.events - before;
    }
    for (long k = 1; k <= events; ++k) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", power lost at event " + std::to_string(k));
      MemoryFileSystem fs = Copy(base);
      fs.rng.seed(seed * 7919u + uint32_t(k));
      transaction_script::Outcome outcome;
      {
        vqdbError error;
        auto db = vqdbFile::Open(kPowerDb, error, fs);
        ASSERT_TRUE(db) << error.message;
        fs.crashAt = fs.events + k;
        outcome = transaction_script::Run(*db, start, seed, kTransactions);
      }
      ASSERT_TRUE(fs.crashed);
      // Only the removal of the spent journal, after the last commit point, may
      // go unnoticed: nothing depends on it.
      if (!outcome.failed) {
        ASSERT_EQ(k, events) << "an operation that lost the disk reported success";
      }
      auto disk = fs.AfterCrash();
      vqdbError error;
      auto db = vqdbFile::Open(kPowerDb, error, *disk);
      ASSERT_TRUE(db) << "reopen: " << error.message;
      Content found;
      ASSERT_TRUE(page_tables::ReadContent(*db, found)) << db->LastError().message;
      if (found != outcome.committed) {
        ASSERT_TRUE(outcome.inCommit && found == outcome.pending) << "a state between two commits";
        ++afterCommitPoint;
      }
      ASSERT_TRUE(db->Close()) << db->LastError().message;
      if (toCheck.size() < 400 && (k % 3 == 0 || k == events)) {
        std::string path = Path("crash" + std::to_string(toCheck.size()) + ".db");
        WriteWhole(path, disk->Bytes(kPowerDb));
        toCheck.push_back(path);
      }
      ++crashes;
    }
  }
  std::cout << crashes << " power losses, " << afterCommitPoint << " of them after a commit point" << std::endl;
  EXPECT_EQ(CheckFiles(toCheck), "");
}

}  // namespace power_loss_test
