// Power loss and failed writes over table trees and blobs: scripted transactions
// insert under random keys (leaf and root splits), delete, move rows to new keys,
// write and delete blobs, and the file layer loses power or fails one write or
// sync at a sampled point. Every reopen must succeed, pass the checker, and hold
// the last committed rows and blobs (by scan, by seek and by blob id), or those of
// the interrupted commit when it passed its commit point; nothing in between.
// The crash points are sampled from seeded runs, VQ_DB_TREE_CRASH_POINTS of them
// (default 150); VQ_DB_TREE_CRASH_SEED sets the first seed (default 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/TreeScript.h"

namespace tree_crash_test {

using namespace vqdb;
using database_test_support::CheckFilesOfLoneLongValues;
using database_test_support::WriteWhole;
using memory_files::MemoryFileSystem;
using tree_script::State;
using tree_tables::RootOf;
using tree_tables::ViewPage;

const char kTreeCrashDb[] = "/mem/tree.db";
const int kTreeCrashTransactions = 5;
const long kTreeCrashPointsPerSeed = 30;

class TreeCrashTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    ASSERT_TRUE(tree_script::MakeStart(kTreeCrashDb, m_base, m_start));
    const char* points = getenv("VQ_DB_TREE_CRASH_POINTS");
    m_points = points ? atol(points) : 150;
    const char* seed = getenv("VQ_DB_TREE_CRASH_SEED");
    m_seed = seed ? uint32_t(strtoul(seed, nullptr, 10)) : 1;
  }
  MemoryFileSystem Copy() const {
    MemoryFileSystem copy;
    for (auto& [path, file] : m_base.names) copy.Put(path, file->current);
    return copy;
  }
  // The writes and syncs of a seed's script without a fault.
  long CountEvents(uint32_t seed) {
    MemoryFileSystem clean = Copy();
    vqdbError error;
    auto db = vqdbFile::Open(kTreeCrashDb, error, clean);
    EXPECT_TRUE(db) << error.message;
    if (!db) return 0;
    long before = clean.events;
    auto outcome = tree_script::Run(*db, m_start, seed, kTreeCrashTransactions);
    EXPECT_FALSE(outcome.failed) << db->LastError().message;
    // The runs are meant to split the table's root leaf.
    if (ViewPage(*db, RootOf(*db, tree_script::kTable)).type == kBranchPage) ++m_rootSplits;
    return clean.events - before;
  }
  // Up to kTreeCrashPointsPerSeed points in 1..events, sorted, always the last.
  std::vector<long> Sample(uint32_t seed, long events) {
    std::mt19937 rng(seed * 31u + 7u);
    std::vector<long> points;
    for (long k = 1; k <= events; ++k) points.push_back(k);
    std::shuffle(points.begin(), points.end() - 1, rng);
    if (long(points.size()) > kTreeCrashPointsPerSeed) {
      std::swap(points[kTreeCrashPointsPerSeed - 1], points.back());
      points.resize(kTreeCrashPointsPerSeed);
    }
    std::sort(points.begin(), points.end());
    return points;
  }
  // Reopens the file system's database and checks it holds one of the states.
  void ExpectState(vqdbFileSystem& fs, const tree_script::Outcome& outcome, bool mayBePending) {
    vqdbError error;
    auto db = vqdbFile::Open(kTreeCrashDb, error, fs);
    ASSERT_TRUE(db) << "reopen: " << error.message;
    State found;
    std::string failure = tree_script::Read(*db, outcome.blobIDs, found);
    ASSERT_EQ(failure, "");
    if (found != outcome.committed) {
      ASSERT_TRUE(mayBePending && outcome.inCommit && found == outcome.pending) << "a state between two commits";
      ++m_afterCommitPoint;
    }
    ASSERT_TRUE(db->Close()) << db->LastError().message;
  }
  void Keep(const std::vector<uint8_t>& bytes) {
    if (m_files.size() >= 60) return;
    m_files.push_back(Path("crash" + std::to_string(m_files.size()) + ".db"));
    WriteWhole(m_files.back(), bytes);
  }

  MemoryFileSystem m_base;
  State m_start;
  long m_points = 0;
  uint32_t m_seed = 1;
  int m_afterCommitPoint = 0;
  int m_rootSplits = 0;
  std::vector<std::string> m_files;
};

TEST_F(TreeCrashTest, PowerLossLeavesTheLastCommittedRowsAndBlobsOrTheNext) {
  long done = 0;
  for (uint32_t seed = m_seed; done < m_points; ++seed) {
    long events = CountEvents(seed);
    ASSERT_GT(events, 0);
    std::cout << "seed " << seed << ": " << events << " writes and syncs" << std::endl;
    for (long k : Sample(seed, events)) {
      if (done++ >= m_points) break;
      SCOPED_TRACE("seed " + std::to_string(seed) + ", power lost at event " + std::to_string(k) + " of " +
                   std::to_string(events));
      MemoryFileSystem fs = Copy();
      fs.rng.seed(seed * 7919u + uint32_t(k));
      tree_script::Outcome outcome;
      {
        vqdbError error;
        auto db = vqdbFile::Open(kTreeCrashDb, error, fs);
        ASSERT_TRUE(db) << error.message;
        fs.crashAt = fs.events + k;
        outcome = tree_script::Run(*db, m_start, seed, kTreeCrashTransactions);
      }
      ASSERT_TRUE(fs.crashed);
      // Only the removal of the spent journal, after the last commit point, may
      // go unnoticed.
      if (!outcome.failed) {
        ASSERT_EQ(k, events) << "an operation that lost the disk reported success";
      }
      auto disk = fs.AfterCrash();
      ExpectState(*disk, outcome, true);
      if (done % 3 == 0) Keep(disk->Bytes(kTreeCrashDb));
    }
  }
  std::cout << done << " power losses from seed " << m_seed << ", " << m_afterCommitPoint
            << " after a commit point" << std::endl;
  EXPECT_GT(m_rootSplits, 0) << "no run split the table's root";
  EXPECT_EQ(CheckFilesOfLoneLongValues(m_files), "");
}

TEST_F(TreeCrashTest, AFailedWriteIsReportedAndRolledBackOrUndoneAtReopen) {
  long done = 0;
  for (uint32_t seed = m_seed; done < m_points; ++seed) {
    long events = CountEvents(seed);
    ASSERT_GT(events, 0);
    for (long n : Sample(seed, events)) {
      if (done++ >= m_points) break;
      bool reopen = n % 2 == 0;
      SCOPED_TRACE("seed " + std::to_string(seed) + (reopen ? ", reopen" : ", rollback") + " after failure at " +
                   std::to_string(n) + " of " + std::to_string(events));
      MemoryFileSystem fs = Copy();
      vqdbError error;
      auto db = vqdbFile::Open(kTreeCrashDb, error, fs);
      ASSERT_TRUE(db);
      fs.failAt = fs.events + n;
      auto outcome = tree_script::Run(*db, m_start, seed, kTreeCrashTransactions);
      if (!outcome.failed) {
        // Only the removal of a spent journal, after a commit point, may fail
        // unnoticed; the file then holds every commit.
        db.reset();
        ExpectState(fs, outcome, false);
        continue;
      }
      EXPECT_EQ(db->LastError().code, kvqdbInternalError) << db->LastError().message;
      if (db->InTransaction()) {
        EXPECT_FALSE(db->Commit()) << "a failed transaction never commits";
      }
      if (!reopen) {
        ASSERT_TRUE(db->Rollback() || !db->InTransaction()) << db->LastError().message;
        ASSERT_TRUE(db->Close()) << db->LastError().message;
      }
      db.reset();
      // A failure inside Commit before its commit point leaves the last committed
      // state; the journal undoes the rest at reopen.
      outcome.inCommit = false;
      ExpectState(fs, outcome, false);
      if (done % 3 == 0) Keep(fs.Bytes(kTreeCrashDb));
    }
  }
  EXPECT_EQ(CheckFilesOfLoneLongValues(m_files), "");
}

}  // namespace tree_crash_test
