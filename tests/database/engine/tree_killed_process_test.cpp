// Killed processes over a table tree and blobs: a child inserts rows under
// scattered keys (leaf and root splits), writes blobs, deletes earlier
// transactions' rows and blobs, and reports each commit once Commit returned; the
// parent kills it with SIGKILL at a random moment and reopens the file. Every
// reported commit must be there, found by scan and by seek, with its blob
// readable; no transaction is there in part, none without its deletions, nothing
// rolled back. VQ_DB_TREE_KILL_RUNS (default 60 native, 30 in the i386 build)
// and VQ_DB_TREE_KILL_SECONDS (default 15) bound the run; VQ_DB_TREE_KILL_SEED
// replays a seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "database/engine/KillHarness.h"
#include "database/engine/TreeScript.h"

namespace tree_killed_process_test {

using namespace vqdb;
using tree_script::State;

// A row's payload tells its transaction: "tx/rows/blob/blobLength/deletedTx/deletedBlob/rolledBack"
// and padding.
struct TreeRowTag {
  long tx = 0;
  long rows = 0;
  uint32_t blob = 0, blobLength = 0;
  long deletes = 0;
  uint32_t deletedBlob = 0;
  int rolledBack = 0;
};

TreeRowTag ParseTreeTag(const std::string& payload) {
  TreeRowTag t;
  sscanf(payload.c_str(), "%ld/%ld/%u/%u/%ld/%u/%d", &t.tx, &t.rows, &t.blob, &t.blobLength, &t.deletes,
         &t.deletedBlob, &t.rolledBack);
  return t;
}

std::string TreeTagText(const TreeRowTag& t) {
  return std::to_string(t.tx) + "/" + std::to_string(t.rows) + "/" + std::to_string(t.blob) + "/" +
         std::to_string(t.blobLength) + "/" + std::to_string(t.deletes) + "/" + std::to_string(t.deletedBlob) + "/" +
         std::to_string(t.rolledBack) + "/";
}

// The bytes of transaction tx's blob.
std::vector<uint8_t> TreeBlobOf(long tx, uint32_t length) {
  std::vector<uint8_t> value(length);
  for (uint32_t i = 0; i < length; ++i) value[i] = uint8_t(tx * 131 + i * 7);
  return value;
}

// Scattered but distinct keys: multiplying by an odd number is one-to-one.
int32_t TreeKeyOf(long tx, long i) { return int32_t(uint32_t(tx * 8 + i) * 2654435761u); }

[[noreturn]] void RunTreeChild(const std::string& path, long firstTx, uint32_t seed, int reportFd) {
  vqdbError error;
  auto db = vqdbFile::Open(path, error);
  if (!db) _exit(3);
  std::mt19937 rng(seed);
  State content;
  if (!tree_script::Read(*db, {}, content).empty()) _exit(4);
  // Committed transactions that deleted nothing, with their keys and blob; only
  // they are deleted, so a deleter's rows keep telling what it deleted.
  struct Victim {
    std::vector<int32_t> keys;
    uint32_t blob = 0;
  };
  std::map<long, Victim> victims;
  for (auto& [key, payload] : content.rows) {
    TreeRowTag tag = ParseTreeTag(payload);
    if (tag.tx && !tag.deletes) {
      victims[tag.tx].keys.push_back(key);
      victims[tag.tx].blob = tag.blob;
    }
  }
  long ready = 0;  // the parent's clock starts now
  if (write(reportFd, &ready, sizeof ready) != sizeof ready) _exit(12);
  for (long tx = firstTx;; ++tx) {
    TreeRowTag tag;
    tag.tx = tx;
    tag.rows = 1 + long(rng() % 4);
    tag.rolledBack = rng() % 6 == 0;
    if (!tag.rolledBack && victims.size() > 3 && rng() % 3 == 0) {
      auto victim = victims.begin();
      std::advance(victim, long(rng() % victims.size()));
      tag.deletes = victim->first;
      tag.deletedBlob = victim->second.blob;
    }
    if (rng() % 2) {
      static const uint32_t lengths[] = {0, 3000, 4001, 12000};
      tag.blobLength = lengths[rng() % 4];
      std::vector<uint8_t> value = TreeBlobOf(tx, tag.blobLength);
      if (!db->WriteBlob(value.data(), value.size(), tag.blob)) _exit(5);
    }
    Victim written;
    written.blob = tag.blob;
    for (long i = 0; i < tag.rows; ++i) {
      int32_t key = TreeKeyOf(tx, i);
      std::string payload = TreeTagText(tag) + std::string(100 + rng() % 1400, '.');
      if (!vqdbInsertRecord(*db, tree_script::kTable, tree_tables::Row(key, payload), tree_script::kKeyColumn, 1, true))
        _exit(6);
      written.keys.push_back(key);
    }
    if (tag.deletes) {
      for (int32_t key : victims[tag.deletes].keys) {
        auto cursor = db->OpenTableCursor(tree_script::kTable, nullptr, tree_script::kKeyColumn, 1);
        if (!cursor || !tree_script::SeekLive(*cursor, key) || !cursor->DeleteCurrent()) _exit(7);
      }
      if (tag.deletedBlob && !vqdbDeleteBlob(*db, tag.deletedBlob)) _exit(8);
    }
    if (tag.rolledBack) {
      if (!db->Rollback()) _exit(9);
      continue;
    }
    if (!db->Commit()) _exit(10);
    if (tag.deletes) victims.erase(tag.deletes);
    else victims[tx] = written;
    if (write(reportFd, &tx, sizeof tx) != sizeof tx) _exit(11);
  }
}

bool MakeTreeKillFile(const std::string& path) {
  unlink(path.c_str());
  State start;
  return tree_script::MakeStart(path, vqdbPosixFileSystem(), start);
}

int RootSplit(const std::string& path) {
  vqdbError error;
  auto db = vqdbFile::Open(path, error);
  return db && tree_tables::ViewPage(*db, tree_tables::RootOf(*db, tree_script::kTable)).type == kBranchPage;
}

class TreeKilledProcessTest : public kill_harness::KilledProcessFolderTest {};

TEST_F(TreeKilledProcessTest, EveryReportedCommitIsFoundWithItsBlobAndNoneIsThereInPart) {
  int runs = sizeof(void*) == 8 ? 60 : 30;
  if (getenv("VQ_DB_TREE_KILL_RUNS")) runs = atoi(getenv("VQ_DB_TREE_KILL_RUNS"));
  double budget = getenv("VQ_DB_TREE_KILL_SECONDS") ? atof(getenv("VQ_DB_TREE_KILL_SECONDS")) : 15.0;
  uint32_t seed = getenv("VQ_DB_TREE_KILL_SEED") ? uint32_t(atol(getenv("VQ_DB_TREE_KILL_SEED"))) : 1;
  std::cout << "tree killed-process seed " << seed << std::endl;
  std::mt19937 rng(seed);
  std::string path = Path("t.db");
  ASSERT_TRUE(MakeTreeKillFile(path));
  double perCommit = kill_harness::MicrosecondsPerCommit(RunTreeChild, path);
  ASSERT_GT(perCommit, 0) << "a child that never commits";
  std::set<long> reported;
  long nextTx = 1;
  size_t totalReported = 0;
  std::vector<std::string> checked;
  auto started = std::chrono::steady_clock::now();
  int run = 0, rootSplits = 0;
  for (; run < runs; ++run) {
    if (run >= 15 && std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > budget) break;
    SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed));
    if (run % 20 == 0) {
      // The file so far, reopened after its last kill, is kept for the checker,
      // which runs once at the end; the timing run's file was never reopened.
      if (run) {
        rootSplits += RootSplit(path);
        checked.push_back(Path("t" + std::to_string(run) + ".db"));
        ASSERT_EQ(rename(path.c_str(), checked.back().c_str()), 0);
      }
      ASSERT_TRUE(MakeTreeKillFile(path));
      reported.clear();
    }
    int reports = -1;
    pid_t child = kill_harness::StartChild(RunTreeChild, path, nextTx, uint32_t(rng()), reports);
    ASSERT_GT(child, 0) << "the child never opened the database";
    auto note = [&](long tx) {
      reported.insert(tx);
      ++totalReported;
      nextTx = std::max(nextTx, tx + 1);
    };
    // Killed anywhere within the first few transactions: after none to two
    // reported commits (so that the table grows to split its root whatever the
    // load), then within about two more.
    bool progressed = kill_harness::AwaitReports(reports, int(rng() % 3), note);
    if (progressed) usleep(useconds_t(rng() % uint32_t(2 * perCommit + 1)));
    ASSERT_TRUE(kill_harness::KillAndCollect(child, reports, note)) << "the child stopped by itself";
    ASSERT_TRUE(progressed) << "the child stopped reporting";
    nextTx += 1000;  // transactions after the last report may have started; never reuse their numbers

    vqdbError error;
    auto db = vqdbFile::Open(path, error);
    ASSERT_TRUE(db) << "reopen: " << error.message;
    State content;
    ASSERT_EQ(tree_script::Read(*db, {}, content), "");
    std::map<long, TreeRowTag> present;
    std::map<long, long> rowsPresent;
    for (auto& [key, payload] : content.rows) {
      TreeRowTag tag = ParseTreeTag(payload);
      if (!tag.tx) continue;  // the starting rows
      ASSERT_FALSE(tag.rolledBack) << "a rolled-back row: " << tag.tx;
      bool ours = false;
      for (long i = 0; i < tag.rows; ++i) ours = ours || TreeKeyOf(tag.tx, i) == key;
      ASSERT_TRUE(ours) << "a row under another transaction's key: " << tag.tx;
      ++rowsPresent[tag.tx];
      present[tag.tx] = tag;
    }
    std::set<long> deleted;
    for (auto& [tx, tag] : present) {
      ASSERT_EQ(rowsPresent[tx], tag.rows) << "transaction " << tx << " is there in part";
      if (tag.blob) {
        auto value = vqdbReadBlob(*db, tag.blob);
        ASSERT_TRUE(value) << "transaction " << tx << " lost its blob";
        ASSERT_TRUE(*value == TreeBlobOf(tx, tag.blobLength)) << "transaction " << tx << "'s blob differs";
      }
      if (tag.deletes) {
        ASSERT_EQ(present.count(tag.deletes), 0u) << "transaction " << tx << " is there without its delete";
        if (tag.deletedBlob) {
          ASSERT_FALSE(vqdbReadBlob(*db, tag.deletedBlob)) << "transaction " << tx << " without its blob delete";
        }
        deleted.insert(tag.deletes);
      }
    }
    for (long r : reported)
      ASSERT_TRUE(present.count(r) || deleted.count(r)) << "reported commit " << r << " is lost";
    ASSERT_TRUE(db->Close());
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << run << " kills of " << runs << ", " << totalReported << " commits reported, " << seconds << " s, "
            << perCommit << " us a transaction" << std::endl;
  EXPECT_GT(totalReported, 0u);
  rootSplits += RootSplit(path);
  EXPECT_GT(rootSplits, 0) << "no run split the table's root";
  checked.push_back(path);
  EXPECT_EQ(database_test_support::CheckFilesOfLoneLongValues(checked), "");
}

}  // namespace tree_killed_process_test
