// Files the engine must not write through: tables whose trees share a root (refused
// at open) or a page further down (refused when a walk or an insert meets it,
// before anything is written), and the stamps of a recovery without a journal
// after the 24-bit generation stamp has wrapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "database/engine/DatabaseFile.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/PageTables.h"
#include "database/engine/TableTree.h"

namespace shared_pages_test {

using namespace vqdb;
using memory_files::MemoryFileSystem;

const char kPath[] = "/mem/s.db";

// The root named by a table's catalog record.
uint32_t RootOf(vqdbFile& db, const std::string& name) {
  vqdbTableCursor catalog(db, nullptr, nullptr, nullptr, 0);
  while (catalog.NextMatch()) {
    const uint8_t* entry = catalog.CurrentEntry();
    if (std::string(reinterpret_cast<const char*>(entry + 18), catalog.CurrentLength() - 18) == name)
      return GetU32(entry + 10);
  }
  return kNoPage;
}

// Tables a and b of keyless rows, enough for each root to be a branch page.
void MakeTwoTables(MemoryFileSystem& fs) {
  vqdbError error;
  auto db = page_tables::CreateDatabase(kPath, fs, error);
  ASSERT_TRUE(db) << error.message;
  for (const char* name : {"a", "b"}) {
    ASSERT_TRUE(db->CreateTable(name));
    for (int i = 0; i < 40; ++i) {
      Value value;
      std::string text(900, char('0' + i % 10));
      value.bytes = reinterpret_cast<const uint8_t*>(text.data());
      value.length = uint32_t(text.size());
      vqdbFieldDescriptor field{1, kTypeText, 0};
      ASSERT_TRUE(vqdbInsertRecord(*db, name, vqdbBuildRecord(&field, 1, &value), nullptr, 0, false));
    }
  }
  ASSERT_TRUE(db->Close());
}

// Rewrites a page of the closed file in place.
void Patch(MemoryFileSystem& fs, uint32_t page, const std::function<void(uint8_t* image)>& change) {
  std::vector<uint8_t>& bytes = fs.Bytes(kPath);
  change(bytes.data() + kHeaderSize + size_t(page) * kPageSize);
}

size_t CountRows(vqdbFile& db, const std::string& name, bool* failed = nullptr) {
  auto cursor = db.OpenTableCursor(name, nullptr, nullptr, 0);
  size_t rows = 0;
  while (cursor && cursor->NextMatch()) ++rows;
  if (failed) *failed = !cursor || cursor->Failed();
  return rows;
}

TEST(SharedPagesTest, TablesSharingARootAreRefusedAtOpen) {
  MemoryFileSystem fs;
  MakeTwoTables(fs);
  vqdbError error;
  uint32_t rootA, catalogRoot;
  {
    auto db = vqdbFile::Open(kPath, error, fs);
    ASSERT_TRUE(db) << error.message;
    rootA = RootOf(*db, "a");
    catalogRoot = db->CatalogRoot();
    ASSERT_TRUE(db->Close());
  }
  // b's catalog record names a's root.
  Patch(fs, catalogRoot, [&](uint8_t* image) {
    for (EntryWalk walk(image); !walk.AtEnd(); walk.Next())
      if (walk.Length() == 19 && walk.Entry()[18] == 'b') PutU32(image + kPageHeaderSize + walk.Offset() + 10, rootA);
  });
  std::vector<uint8_t> before = fs.Bytes(kPath);
  EXPECT_FALSE(vqdbFile::Open(kPath, error, fs));
  EXPECT_EQ(error.code, 2001);
  EXPECT_NE(error.message.find("share root page"), std::string::npos) << error.message;
  EXPECT_TRUE(fs.Bytes(kPath) == before);
}

TEST(SharedPagesTest, APageSharedFurtherDownIsRefusedWhenMetAndNeverWritten) {
  MemoryFileSystem fs;
  MakeTwoTables(fs);
  vqdbError error;
  uint32_t rootB, firstLeafA;
  {
    auto db = vqdbFile::Open(kPath, error, fs);
    ASSERT_TRUE(db) << error.message;
    uint32_t rootA = RootOf(*db, "a");
    rootB = RootOf(*db, "b");
    vqdbRecordTracking* page = db->GetPage(rootA);
    ASSERT_TRUE(page);
    ASSERT_EQ(GetU32(page->Image() + kPageType), kBranchPage);
    firstLeafA = GetU32(page->Image() + kPageHeaderSize + 8);
    db->ReleasePage(page);
    ASSERT_TRUE(db->Close());
  }
  // Every child of b's root is a's first leaf.
  Patch(fs, rootB, [&](uint8_t* image) {
    ASSERT_EQ(GetU32(image + kPageType), kBranchPage);
    for (EntryWalk walk(image); !walk.AtEnd(); walk.Next()) PutU32(image + kPageHeaderSize + walk.Offset() + 8, firstLeafA);
  });
  std::vector<uint8_t> before = fs.Bytes(kPath);
  {
    auto db = vqdbFile::Open(kPath, error, fs);
    ASSERT_TRUE(db) << error.message;
    EXPECT_EQ(CountRows(*db, "a"), 40u);
    bool failed = false;
    CountRows(*db, "b", &failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(db->LastError().code, 2001);
    EXPECT_NE(db->LastError().message.find("two trees"), std::string::npos) << db->LastError().message;
    db->ClearError();
    Value value;
    value.bytes = reinterpret_cast<const uint8_t*>("x");
    value.length = 1;
    vqdbFieldDescriptor field{1, kTypeText, 0};
    EXPECT_FALSE(vqdbInsertRecord(*db, "b", vqdbBuildRecord(&field, 1, &value), nullptr, 0, false));
    EXPECT_EQ(db->LastError().code, 2001);
    EXPECT_FALSE(db->InTransaction());
    EXPECT_TRUE(db->Close());
  }
  // No page changed (the header keeps the row id the refused insert used up).
  EXPECT_TRUE(std::equal(before.begin() + kHeaderSize, before.end(), fs.Bytes(kPath).begin() + kHeaderSize));
  EXPECT_EQ(fs.Bytes(kPath).size(), before.size());
}

// A row committed 2^24 generations before a transaction that was cut short (no
// journal: the header shows the transaction open) carries that transaction's
// 24-bit stamp; the recovery must not take it for the transaction's insert.
TEST(SharedPagesTest, RecoveryWithoutAJournalKeepsARowOfTheSameStampTwoToTheTwentyFourEarlier) {
  MemoryFileSystem fs;
  vqdbError error;
  uint32_t generation;
  {
    auto db = page_tables::CreateDatabase(kPath, fs, error);
    ASSERT_TRUE(db) << error.message;
    uint32_t leaf = page_tables::AddTable(*db, "t");
    generation = db->Generation();
    ASSERT_TRUE(page_tables::InsertRow(*db, leaf, db->NextRowID(), "kept"));
    ASSERT_TRUE(db->Close());
  }
  std::vector<uint8_t>& bytes = fs.Bytes(kPath);
  PutU32(bytes.data() + kHeaderGeneration, generation + (1u << 24));
  PutU32(bytes.data() + kHeaderFlag, 1);
  auto db = vqdbFile::Open(kPath, error, fs);
  ASSERT_TRUE(db) << error.message;
  page_tables::Content content;
  ASSERT_TRUE(page_tables::ReadContent(*db, content));
  ASSERT_EQ(content["t"].size(), 1u);
  EXPECT_EQ(content["t"].begin()->second, "kept");
}

}  // namespace shared_pages_test
