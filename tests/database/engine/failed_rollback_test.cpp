// A transaction whose commit and rollback both fail (the disk refuses every
// write from the commit on): reads then come from the journal's before-images,
// which show the last commit, table descriptions included, and cost a later
// page load no more than any other cached page does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"

namespace failed_rollback_test {

using namespace engine_tables;

constexpr const char* kPath = "/mem/r.vdb";

// A database in memory whose disk can be made to refuse every write.
struct FailingDatabase {
  FailingDatabase() {
    vqdbError error;
    std::unique_ptr<vqdbFile> file = page_tables::CreateDatabase(kPath, fs, error);
    EXPECT_TRUE(file) << error.message;
    if (!file) return;
    db = std::make_unique<vqdbDatabase>(std::move(file));
    EXPECT_TRUE(db->LoadTables()) << db->LastErrorText();
  }
  // From the commit on, every write and sync fails: the commit, then the
  // rollback's writing back of the before-images.
  void FailCommitAndRollback() {
    fs.failFrom = fs.events + 1;
    vqdbCommit(db.get());
    EXPECT_EQ(db->LastErrorCode(), 2001);
    vqdbRollback(db.get());
    EXPECT_EQ(db->LastErrorCode(), 2001);
    fs.failFrom = 0;
  }
  void Commit() {
    vqdbCommit(db.get());
    EXPECT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
  }

  memory_files::MemoryFileSystem fs;
  std::unique_ptr<vqdbDatabase> db;
};

TEST(FailedRollbackTest, AColumnAddedInTheTransactionIsGone) {
  FailingDatabase f;
  ASSERT_TRUE(f.db);
  vqdbDatabase& db = *f.db;
  db.CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
  for (const char* id : {"1", "2"}) Insert(db, "t", {{"id", id}, {"s", "a"}});
  f.Commit();
  db.AddTableColumn("t", {"x", kTypeText, true});
  ASSERT_EQ(db.LastErrorCode(), 0) << db.LastErrorText();
  ASSERT_EQ(Select(db, "t", {"*"}), (std::vector<std::string>{"1|a|NULL", "2|a|NULL"}));
  f.FailCommitAndRollback();
  EXPECT_EQ(Select(db, "t", {"*"}), (std::vector<std::string>{"1|a", "2|a"}));
  vqdbAddRecord(db, "t", {{"id", "3"}, {"x", "x"}});
  EXPECT_EQ(db.LastErrorText(), "Unknown column x");
}

// Five walks of a table the transaction never touched, through a cache of 16
// pages, after failed transactions of 100 and 1000 pages: the before-images
// kept from the journal never leave the cache, and the pages the eviction sweep
// looks at to make room are the same beside ten times as many of them.
TEST(FailedRollbackTest, PageLoadsCostTheSameWhateverTheBeforeImagesKept) {
  auto walks = [](size_t pages) -> uint64_t {
    FailingDatabase t;
    if (!t.db) return 0;
    vqdbDatabase& db = *t.db;
    db.CreateTable("u", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
    db.CreateTable("big", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
    for (int id = 0; id < 120; ++id) Insert(db, "u", {{"id", std::to_string(id)}, {"s", std::string(3900, 'u')}});
    // A row a page.
    for (size_t id = 0; id < pages; ++id)
      Insert(db, "big", {{"id", std::to_string(id)}, {"s", std::string(8000, 'b')}});
    t.Commit();
    {
      std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(db, "big", {"id"}, nullptr);
      while (vqdbCursorStep(*cursor)) EXPECT_TRUE(vqdbDeleteRow(*cursor)) << db.LastErrorText();
    }
    t.FailCommitAndRollback();
    db.File()->SetCacheBound(16);
    EXPECT_EQ(Select(db, "u", {"id"}).size(), 120u);  // the cache down to its bound
    const uint64_t before = db.File()->SweepSteps();
    for (int walk = 0; walk < 5; ++walk) EXPECT_EQ(Select(db, "u", {"id"}).size(), 120u);
    return db.File()->SweepSteps() - before;
  };
  const uint64_t small = walks(100), large = walks(1000);
  // Stepping over the kept images on every load looks at ten times as many
  // pages at ten times the images.
  EXPECT_GT(small, 0u);
  EXPECT_LE(large, small + small / 4) << "100 pages: " << small << " pages looked at, 1000 pages: " << large;
  printf("five walks after a failed rollback of 100 pages: %llu pages looked at, of 1000 pages: %llu\n",
         (unsigned long long)small, (unsigned long long)large);
}

}  // namespace failed_rollback_test
