// A write or sync that fails, at every position over a transaction: the engine
// reports an error (never a success before its commit point), and a rollback or a
// reopen then finds the last committed state.
#include <gtest/gtest.h>

#include "database/engine/DatabaseFile.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"
#include "database/engine/TransactionScript.h"

namespace failed_writes_test {

using namespace vqdb;
using database_test_support::CheckFiles;
using database_test_support::WriteWhole;
using memory_files::MemoryFileSystem;
using page_tables::Content;

class FailedWritesTest : public database_test_support::DatabaseFolderTest {};

const char kFailDb[] = "/mem/f.db";

MemoryFileSystem FailureBase(Content& content) {
  MemoryFileSystem fs;
  vqdbError error;
  auto db = page_tables::CreateDatabase(kFailDb, fs, error);
  EXPECT_TRUE(db) << error.message;
  uint32_t t = page_tables::AddTable(*db, "t");
  for (int i = 0; i < 4; ++i) page_tables::InsertRow(*db, t, db->NextRowID(), "base" + std::to_string(i));
  EXPECT_TRUE(db->Close());
  EXPECT_TRUE(page_tables::ReadContent(*vqdbFile::Open(kFailDb, error, fs), content));
  return fs;
}

MemoryFileSystem FailureCopy(const MemoryFileSystem& fs) {
  MemoryFileSystem copy;
  for (auto& [path, file] : fs.names) copy.Put(path, file->current);
  return copy;
}

TEST_F(FailedWritesTest, EachFailureIsReportedAndUndone) {
  Content start;
  MemoryFileSystem base = FailureBase(start);
  // One transaction of several operations (seed 11 gives inserts, a delete, a new
  // table and an early write-back) and its commit.
  const uint32_t kSeed = 11;
  long events;
  {
    MemoryFileSystem clean = FailureCopy(base);
    vqdbError error;
    auto db = vqdbFile::Open(kFailDb, error, clean);
    long before = clean.events;
    auto outcome = transaction_script::Run(*db, start, kSeed, 1);
    ASSERT_FALSE(outcome.failed);
    ASSERT_EQ(outcome.commits, 1);
    events = clean.events - before;
  }
  ASSERT_GT(events, 8);
  std::vector<std::string> files;
  for (int reopen = 0; reopen < 2; ++reopen) {
    for (long n = 1; n <= events; ++n) {
      SCOPED_TRACE((reopen ? "reopen, failure at " : "rollback, failure at ") + std::to_string(n));
      MemoryFileSystem fs = FailureCopy(base);
      vqdbError error;
      auto db = vqdbFile::Open(kFailDb, error, fs);
      ASSERT_TRUE(db);
      fs.failAt = fs.events + n;
      auto outcome = transaction_script::Run(*db, start, kSeed, 1);
      Content found;
      if (!outcome.failed) {
        // Only a failure after the commit point (removing the spent journal)
        // leaves the commit a success.
        EXPECT_EQ(n, events);
        ASSERT_TRUE(page_tables::ReadContent(*db, found));
        EXPECT_EQ(found, outcome.committed);
        continue;
      }
      EXPECT_EQ(db->LastError().code, kvqdbInternalError);
      EXPECT_FALSE(db->LastError().message.empty());
      if (db->InTransaction()) {
        EXPECT_FALSE(db->Commit()) << "a failed transaction never commits";
      }
      if (reopen) {
        db.reset();
        db = vqdbFile::Open(kFailDb, error, fs);
        ASSERT_TRUE(db) << error.message;
      } else {
        ASSERT_TRUE(db->Rollback()) << db->LastError().message;
      }
      ASSERT_TRUE(page_tables::ReadContent(*db, found)) << db->LastError().message;
      EXPECT_EQ(found, start);
      ASSERT_TRUE(db->Close()) << db->LastError().message;
      if (n % 4 == 0) {
        files.push_back(Path("failed" + std::to_string(files.size()) + ".db"));
        WriteWhole(files.back(), fs.Bytes(kFailDb));
      }
    }
  }
  EXPECT_EQ(CheckFiles(files), "");
}

}  // namespace failed_writes_test
