// Table trees: the three splits with their exact pages and separators' counts, new
// roots for a table and for the catalog, seeks at the edges and on separators, key filters, the key
// checks (including a twin past leaves of deleted entries), replacements with
// changed keys, and a model-based random run against a sorted reference.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/SplitCounts.h"
#include "database/engine/TreeTables.h"

namespace table_tree_test {

using namespace vqdb;
using namespace tree_tables;
using database_test_support::CheckFiles;
using split_counts::SplitCounts;

const uint8_t kIntKey[] = {0};

class TableTreeTest : public database_test_support::DatabaseFolderTest {
 protected:
  // A committed database with user table 57 keyed by its integer column 0.
  std::unique_ptr<vqdbFile> Make() {
    vqdbError error;
    auto db = page_tables::CreateDatabase(Db(), vqdbPosixFileSystem(), error);
    EXPECT_TRUE(db) << error.message;
    if (!db) return nullptr;
    EXPECT_TRUE(CreateUserTable(*db, 57, {kTypeLong, kTypeBinary}, 1)) << db->LastError().message;
    EXPECT_TRUE(db->Commit());
    m_root = RootOf(*db, "57");
    return db;
  }
  std::unique_ptr<vqdbFile> Reopen(std::unique_ptr<vqdbFile> db) {
    EXPECT_TRUE(db->Close()) << db->LastError().message;
    db.reset();
    vqdbError error;
    auto again = vqdbFile::Open(Db(), error);
    EXPECT_TRUE(again) << error.message;
    return again;
  }
  bool Add(vqdbFile& db, int32_t key, size_t payload, bool check = true) {
    return vqdbInsertRecord(db, "57", Row(key, payload), kIntKey, 1, check);
  }
  // The live keys of table 57 in scan order.
  std::vector<int32_t> Scan(vqdbFile& db) {
    std::vector<int32_t> keys;
    auto cursor = db.OpenTableCursor("57", nullptr, kIntKey, 1);
    EXPECT_TRUE(cursor);
    while (cursor && cursor->NextMatch()) keys.push_back(int32_t(GetU32(cursor->GetColumn(0).value)));
    return keys;
  }
  // The trees' tests write long values alone, named by no row.
  void ExpectChecked() {
    std::string report = database_test_support::CheckFilesOfLoneLongValues({Db()});
    EXPECT_EQ(report, "");
  }
  std::string Db() const { return Path(m_name); }
  std::string m_name = "tree.db";
  uint32_t m_root = kNoPage;
};

// 8 records of 1000 bytes (8000 used) with keys 0, 10, ... 70 in the table's root leaf.
void FillEightThousand(TableTreeTest& test, vqdbFile& db) {
  for (int32_t k = 0; k < 80; k += 10) ASSERT_TRUE(vqdbInsertRecord(db, "57", Row(k, 978), kIntKey, 1, true));
}

TEST_F(TableTreeTest, SplitsMoveOnlyTheBytesBehindTheInsertionPoint) {
  struct Case {
    const char* name;
    int32_t key;
    size_t payload;             // record = 22 + payload bytes
    std::vector<size_t> leaves;  // used bytes of the old leaf, then the new pages
    std::vector<std::vector<int32_t>> keys;
  };
  const Case cases[] = {
      // At offset 4000, 5000 bytes: neither half fits with them, two new pages.
      {"two new pages", 35, 4978, {4000, 5000, 4000}, {{0, 10, 20, 30}, {35}, {40, 50, 60, 70}}},
      // At offset 1000, 500 bytes: they stay, the tail moves out.
      {"tail moves", 5, 478, {1500, 7000}, {{0, 5}, {10, 20, 30, 40, 50, 60, 70}}},
      // At the end: a new page of the new record alone, the full page left behind.
      {"append", 90, 478, {8000, 500}, {{0, 10, 20, 30, 40, 50, 60, 70}, {90}}},
      // At offset 7000, 1200 bytes with the 1000-byte tail: one new page of both.
      {"new bytes and tail", 65, 1178, {7000, 2200}, {{0, 10, 20, 30, 40, 50, 60}, {65, 70}}},
  };
  std::vector<std::string> files;
  // Each record also comes as its head and the rest in two pieces (as a blob's
  // rows do): the pages must be the same.
  for (bool twoPieces : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (twoPieces ? ", in two pieces" : ""));
    m_name = std::string(c.name) + (twoPieces ? "-pieces.db" : ".db");
    files.push_back(Db());
    auto db = Make();
    ASSERT_TRUE(db);
    FillEightThousand(*this, *db);
    uint32_t leaf = m_root;
    ASSERT_EQ(ViewPage(*db, leaf).used, 8000u);
    SplitCounts counts(*db, "57");
    if (twoPieces) {
      std::vector<uint8_t> record = Row(c.key, c.payload);
      PutU16(record.data(), uint16_t(record.size()));
      record[2] = kLive;
      PutU24(record.data() + 3, db->Generation() & 0xFFFFFF);
      PutU32(record.data() + 6, db->NextRowID());
      auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
      ASSERT_TRUE(cursor);
      const Key key = cursor->KeyOf(kDataLeaf, record.data(), record.size());
      const size_t head = 20;
      ASSERT_TRUE(cursor->InsertChecked(record.data(), head, record.data() + head, record.size() - head, key, true))
          << db->LastError().message;
    } else {
      ASSERT_TRUE(Add(*db, c.key, c.payload)) << db->LastError().message;
    }
    EXPECT_EQ(counts.Faults(), "");

    // The full root leaf got a branch root: first entry 12 bytes, empty key, to the old leaf.
    uint32_t root = RootOf(*db, "57");
    ASSERT_NE(root, leaf);
    PageView top = ViewPage(*db, root);
    EXPECT_EQ(top.type, kBranchPage);
    EXPECT_EQ(top.tree, root);
    ASSERT_EQ(top.children.size(), c.leaves.size());
    EXPECT_EQ(top.children[0], leaf);
    EXPECT_TRUE(top.keys[0].empty());
    size_t separators = 12;
    for (size_t i = 1; i < top.keys.size(); ++i) {
      EXPECT_LT(vqdbCompareKeys(top.keys[i - 1], top.keys[i]), 0) << "separators in key order";
      separators += 12 + top.keys[i].size();
    }
    EXPECT_EQ(top.used, separators);
    for (size_t i = 0; i < c.leaves.size(); ++i) {
      PageView view = ViewPage(*db, top.children[i]);
      EXPECT_EQ(view.type, kDataLeaf);
      EXPECT_EQ(view.used, c.leaves[i]) << "leaf " << i;
      EXPECT_EQ(view.tree, leaf) << "new pages copy the split page's tree number";
      std::vector<Key> want;
      for (int32_t k : c.keys[i]) want.push_back(IntKey(k));
      EXPECT_EQ(view.keys, want) << "leaf " << i;
      if (i > 0) {
        EXPECT_EQ(top.keys[i], want[0]) << "a separator is its child's first key";
      }
    }
    db = Reopen(std::move(db));
    ASSERT_TRUE(db);
    std::vector<int32_t> all{0, 10, 20, 30, 40, 50, 60, 70, c.key};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Scan(*db), all);
    ASSERT_TRUE(db->Close());
  }
  EXPECT_EQ(CheckFiles(files), "");
}

TEST_F(TableTreeTest, TooLongRecordIsRefusedBeforeAnyPageChanges) {
  auto db = Make();
  ASSERT_TRUE(db);
  FillEightThousand(*this, *db);
  ASSERT_TRUE(db->Commit());
  std::string before = database_test_support::ReadWhole(Db());
  uint32_t pages = db->PageCount();
  uint32_t row = db->PeekNextRowID();
  EXPECT_FALSE(Add(*db, 35, 8175 - 22));
  EXPECT_EQ(db->LastError().code, 2006);
  EXPECT_EQ(db->LastError().message, "Insert failed: data too long");
  EXPECT_EQ(db->PeekNextRowID(), row + 1) << "the row id is used up";
  EXPECT_EQ(db->PageCount(), pages);
  EXPECT_FALSE(db->InTransaction()) << "no page was marked dirty";
  // 8174 bytes is the most a record may be.
  EXPECT_TRUE(Add(*db, 35, 8174 - 22)) << db->LastError().message;
  ASSERT_TRUE(db->Close());
  EXPECT_NE(database_test_support::ReadWhole(Db()), before);
  ExpectChecked();
}

// Record insertions keep their table's cursor from one to the next: each must
// still reach the table its name finds, through other tables' insertions, new
// tables, a rollback that takes a table away, and root splits of the table.
TEST_F(TableTreeTest, InsertionsReachTheirTableThroughCatalogChangesAndRollbacks) {
  auto db = Make();
  ASSERT_TRUE(db);
  auto addTo = [&](const char* table, int32_t key, size_t payload = 10) {
    return vqdbInsertRecord(*db, table, Row(key, payload), kIntKey, 1, true);
  };
  auto scanOf = [&](const char* table) {
    std::vector<int32_t> keys;
    auto cursor = db->OpenTableCursor(table, nullptr, kIntKey, 1);
    while (cursor && cursor->NextMatch()) keys.push_back(int32_t(GetU32(cursor->GetColumn(0).value)));
    return keys;
  };
  ASSERT_TRUE(addTo("57", 1));
  ASSERT_TRUE(CreateUserTable(*db, 58, {kTypeLong, kTypeBinary}, 1));
  ASSERT_TRUE(addTo("58", 2));
  ASSERT_TRUE(addTo("57", 3));
  ASSERT_TRUE(db->Commit());

  ASSERT_TRUE(CreateUserTable(*db, 59, {kTypeLong, kTypeBinary}, 1));
  ASSERT_TRUE(addTo("59", 6));
  ASSERT_TRUE(addTo("59", 7));
  ASSERT_TRUE(db->Rollback());
  EXPECT_FALSE(addTo("59", 8)) << "the table went with the rollback";
  EXPECT_FALSE(db->InTransaction());
  ASSERT_TRUE(addTo("57", 9));
  ASSERT_TRUE(addTo("58", 10));
  EXPECT_FALSE(addTo("58", 10)) << "a duplicate key";
  EXPECT_EQ(db->LastError().code, kvqdbKeyViolation);
  // 200-byte rows split table 57's root leaf, then that root: its catalog record
  // takes the new root while the cursor is kept.
  std::vector<int32_t> want57 = {1, 3, 9};
  for (int32_t k = 100; k < 400; ++k) {
    ASSERT_TRUE(addTo("57", k, 200)) << k;
    want57.push_back(k);
  }
  EXPECT_NE(RootOf(*db, "57"), m_root);
  ASSERT_TRUE(addTo("58", 11));
  EXPECT_EQ(scanOf("57"), want57);
  EXPECT_EQ(scanOf("58"), (std::vector<int32_t>{2, 10, 11}));
  EXPECT_FALSE(db->OpenTableCursor("59", nullptr, kIntKey, 1));
  db = Reopen(std::move(db));
  ASSERT_TRUE(db);
  EXPECT_EQ(scanOf("57"), want57);
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

TEST_F(TableTreeTest, AscendingAppendsLeaveFullPages) {
  auto db = Make();
  ASSERT_TRUE(db);
  for (int32_t k = 0; k < 300; ++k) {  // 300-byte records
    SplitCounts counts(*db, "57");
    ASSERT_TRUE(Add(*db, k, 278)) << k;
    ASSERT_EQ(counts.Faults(), "") << k;
  }
  uint32_t root = RootOf(*db, "57");
  PageView top = ViewPage(*db, root);
  ASSERT_EQ(top.type, kBranchPage);
  ASSERT_GT(top.children.size(), 2u);
  for (size_t i = 0; i + 1 < top.children.size(); ++i)
    EXPECT_EQ(ViewPage(*db, top.children[i]).used, 27u * 300) << "leaf " << i << " is full";
  db = Reopen(std::move(db));
  std::vector<int32_t> want(300);
  for (int32_t k = 0; k < 300; ++k) want[size_t(k)] = k;
  EXPECT_EQ(Scan(*db), want);
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

TEST_F(TableTreeTest, CatalogRootSplitsIntoTheHeaderAndNamesAreFoundWhateverTheirCase) {
  auto db = Make();
  ASSERT_TRUE(db);
  // Long names fill the catalog leaf after a few dozen tables.
  std::vector<std::string> names;
  for (int i = 0; i < 120; ++i) {
    names.push_back("Table" + std::to_string(1000 + i) + std::string(180, 'q'));
    SplitCounts counts(*db);
    ASSERT_TRUE(db->CreateTable(names.back())) << i;
    EXPECT_EQ(counts.Faults(), "") << i;
  }
  EXPECT_NE(db->CatalogRoot(), 0u);
  EXPECT_EQ(ViewPage(*db, db->CatalogRoot()).type, kBranchPage);
  db = Reopen(std::move(db));
  ASSERT_TRUE(db);
  EXPECT_NE(db->CatalogRoot(), 0u) << "the new root is in the header";
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& ch : upper) ch = char(toupper(ch));
    EXPECT_TRUE(db->OpenTableCursor(upper, nullptr, nullptr, 0)) << name;
  }
  EXPECT_TRUE(db->OpenTableCursor("SYS$BLOB", nullptr, nullptr, 0));
  EXPECT_FALSE(db->OpenTableCursor("Table999", nullptr, nullptr, 0));
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

TEST_F(TableTreeTest, SeeksAtTheEdgesAndOnSeparators) {
  auto db = Make();
  ASSERT_TRUE(db);
  // Keys on both sides of zero, so separators and leaves order them across the sign.
  for (int32_t k = -150; k < 150; k += 2) ASSERT_TRUE(Add(*db, k, 478));  // 500 bytes: 16 a page
  PageView top = ViewPage(*db, RootOf(*db, "57"));
  ASSERT_EQ(top.type, kBranchPage);
  ASSERT_GE(top.children.size(), 3u);

  struct Seek {
    int32_t key;
    bool exact;
    int32_t next;  // the key Next then returns, or INT32_MIN for the end
  };
  std::vector<Seek> seeks = {{-155, false, -150}, {-150, true, -150}, {-7, false, -6}, {0, true, 0},
                             {7, false, 8},       {148, true, 148},     {1000, false, INT32_MIN}};
  // Separators: the search descends left of them and the next step finds the key.
  for (size_t i = 1; i < top.keys.size(); ++i) {
    int32_t k = int32_t(GetU32(top.keys[i].data() + 1) ^ 0x80000000u);
    seeks.push_back({k, false, k});
    seeks.push_back({k - 1, false, k});
  }
  for (const Seek& s : seeks) {
    SCOPED_TRACE(s.key);
    auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
    bool exact = true;
    ASSERT_TRUE(cursor->Seek(IntKey(s.key), &exact));
    EXPECT_EQ(exact, s.exact);
    if (s.next == INT32_MIN) {
      EXPECT_FALSE(cursor->Next());
    } else {
      ASSERT_TRUE(cursor->Next());
      EXPECT_EQ(int32_t(GetU32(cursor->GetColumn(0).value)), s.next);
    }
  }
  // Below every key: the first entry of the leftmost leaf.
  auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
  ASSERT_TRUE(cursor->Seek(IntKey(-1000)));
  EXPECT_TRUE(cursor->HasEntry());
  EXPECT_EQ(int32_t(GetU32(cursor->GetColumn(0).value)), -150);
  cursor.reset();  // cursors pin pages: they end before the file closes
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

TEST_F(TableTreeTest, KeyFiltersMatchByPrefix) {
  vqdbError error;
  auto db = page_tables::CreateDatabase(Db(), vqdbPosixFileSystem(), error);
  ASSERT_TRUE(db);
  ASSERT_TRUE(CreateUserTable(*db, 58, {kTypeLong, kTypeText}, 2));
  const uint8_t keys[] = {0, 1};
  for (int32_t group : {1, 2, 3})
    for (const char* text : {"a", "ab", "b", "B"}) {
      Value values[2];
      values[0].i32 = group;
      values[1].bytes = reinterpret_cast<const uint8_t*>(text);
      values[1].length = uint32_t(strlen(text));
      vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeText, 1}};
      ASSERT_TRUE(vqdbInsertRecord(*db, "58", vqdbBuildRecord(fields, 2, values), keys, 2, true));
    }
  Value group;
  group.i32 = 2;
  vqdbFieldDescriptor groupField{0, kTypeLong, 0};
  Key groupKey = vqdbBuildKeyPrefix(&group, &groupField, 1, keys, 1);
  struct Case {
    const char* name;
    Key filter;
    int op;
    std::vector<std::string> texts;
  };
  Key withA = groupKey;
  withA.insert(withA.end(), {0x01, kCollation[uint8_t('a')]});
  const Case cases[] = {
      {"group 2", groupKey, 0, {"a", "ab", "B", "b"}},
      {"group 2 and text from a", withA, 0, {"a", "ab"}},
      {"another operator", groupKey, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vqdbKeyFilter filter;
    filter.op = c.op;
    filter.bytes = c.filter;
    auto cursor = db->OpenTableCursor("58", &filter, keys, 2);
    ASSERT_TRUE(cursor);
    std::vector<std::string> texts;
    while (cursor->NextMatch()) {
      FoundColumn text = cursor->GetColumn(1);
      texts.emplace_back(reinterpret_cast<const char*>(text.value), text.length);
    }
    EXPECT_EQ(texts, c.texts);
  }
  // ScanMatching over the first key column: group 3's rows in key order.
  Value values[2];
  vqdbFieldDescriptor slots[] = {{0, kTypeLong, 0}, {1, kTypeText, 1}};
  group.i32 = 3;
  std::vector<std::string> seen;
  ASSERT_TRUE(db->ScanMatching(
      "58", vqdbBuildKeyPrefix(&group, &groupField, 1, keys, 1), values, slots, 2,
      [&](const Value* v) { seen.push_back(std::to_string(v[0].i32) + std::string(reinterpret_cast<const char*>(v[1].bytes), v[1].length)); },
      keys, 1));
  EXPECT_EQ(seen, (std::vector<std::string>{"3a", "3ab", "3B", "3b"}));
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

TEST_F(TableTreeTest, DuplicateKeysAreFoundAcrossLeaves) {
  auto db = Make();
  ASSERT_TRUE(db);
  for (int32_t k = 0; k < 64; ++k) ASSERT_TRUE(Add(*db, k, 478));  // 16 a page: 4 leaves
  PageView top = ViewPage(*db, RootOf(*db, "57"));
  ASSERT_EQ(top.children.size(), 4u);
  // Every leaf of the second empties: its twin of 32 lies past a leaf of deleted entries.
  for (int32_t k = 16; k < 32; ++k) {
    auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
    bool exact = false;
    ASSERT_TRUE(cursor->Seek(IntKey(k), &exact));
    if (!exact) {
      ASSERT_TRUE(cursor->NextMatch());
    }
    ASSERT_TRUE(cursor->DeleteCurrent());
  }
  for (int32_t k : {0, 15, 16, 31, 32, 48, 63}) {
    SCOPED_TRACE(k);
    bool live = k < 16 || k >= 32;
    EXPECT_EQ(Add(*db, k, 10), !live);
    if (live) {
      EXPECT_EQ(db->LastError().code, 2005);
      EXPECT_EQ(db->LastError().message, "Insert failed: primary key violation");
    }
  }
  db = Reopen(std::move(db));
  ASSERT_TRUE(db);
  ExpectChecked();
  // Without the check a duplicate goes in: two live rows of one key, which the
  // checker reports (they are in order, and distinct rows).
  EXPECT_TRUE(Add(*db, 40, 10, false));
  ASSERT_TRUE(db->Close());
  EXPECT_NE(CheckFiles({Db()}).find("table 57: two live rows of one key"), std::string::npos) << CheckFiles({Db()});
}

TEST_F(TableTreeTest, ReplacementsKeepTheScanAndChangedKeysWaitForTheCursorsEnd) {
  auto db = Make();
  ASSERT_TRUE(db);
  for (int32_t k = 0; k < 40; ++k) ASSERT_TRUE(Add(*db, k, 478));
  {
    // Every row's key goes up by 1000 (a changed key) or stays (odd keys); the scan
    // meets each original row once and no new version.
    auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
    std::vector<int32_t> met;
    while (cursor->NextMatch()) {
      int32_t k = int32_t(GetU32(cursor->GetColumn(0).value));
      met.push_back(k);
      int32_t to = k % 2 ? k : k + 1000;
      std::vector<uint8_t> record = Row(to, 300, 'n');
      ASSERT_TRUE(cursor->UpdateCurrent(record.data(), record.size(), IntKey(to)));
    }
    std::vector<int32_t> want(40);
    for (int32_t k = 0; k < 40; ++k) want[size_t(k)] = k;
    EXPECT_EQ(met, want);
    EXPECT_TRUE(cursor->Finish()) << db->LastError().message;
  }
  std::vector<int32_t> want;
  for (int32_t k = 1; k < 40; k += 2) want.push_back(k);
  for (int32_t k = 0; k < 40; k += 2) want.push_back(k + 1000);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Scan(*db), want);
  {
    // Onto an existing key: refused at once, the old row still live and current.
    auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
    ASSERT_TRUE(cursor->Seek(IntKey(3)));
    ASSERT_TRUE(cursor->NextMatch());
    std::vector<uint8_t> record = Row(5, 300);
    EXPECT_FALSE(cursor->UpdateCurrent(record.data(), record.size(), IntKey(5)));
    EXPECT_EQ(db->LastError().code, 2005);
    EXPECT_TRUE(cursor->IsMatch());
    EXPECT_EQ(int32_t(GetU32(cursor->GetColumn(0).value)), 3);
    EXPECT_TRUE(cursor->Finish());
  }
  EXPECT_EQ(Scan(*db), want);
  db = Reopen(std::move(db));
  EXPECT_EQ(Scan(*db), want);
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

// A waiting key change refused when it goes in brings its old row back only when
// no live row holds the old key by then: never two live rows of one key. The old
// key is free while the change waits; the new one is held, and only an insert
// without the key check takes it here. The row then keeps neither version, and
// the transaction cannot commit: its rollback brings the row back.
TEST_F(TableTreeTest, ARefusedKeyChangeNeverMakesTwoRowsOfOneKey) {
  auto db = Make();
  ASSERT_TRUE(db);
  for (int32_t k : {10, 20}) ASSERT_TRUE(Add(*db, k, 100));
  ASSERT_TRUE(db->Commit());
  {
    auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
    ASSERT_TRUE(cursor->Seek(IntKey(10)));
    ASSERT_TRUE(cursor->NextMatch());
    std::vector<uint8_t> record = Row(35, 100, 'n');
    ASSERT_TRUE(cursor->UpdateCurrent(record.data(), record.size(), IntKey(35)));
    EXPECT_FALSE(Add(*db, 35, 10));
    EXPECT_EQ(db->LastError().code, 2005);
    ASSERT_TRUE(Add(*db, 10, 10));
    ASSERT_TRUE(Add(*db, 35, 10, false));
    EXPECT_FALSE(cursor->Finish());
    EXPECT_EQ(db->LastError().code, 2005);
  }
  EXPECT_EQ(Scan(*db), (std::vector<int32_t>{10, 20, 35}));
  EXPECT_FALSE(db->Commit());
  EXPECT_EQ(db->LastError().code, kvqdbInternalError);
  ASSERT_TRUE(db->Rollback()) << db->LastError().message;
  EXPECT_EQ(Scan(*db), (std::vector<int32_t>{10, 20}));
  db = Reopen(std::move(db));
  ASSERT_TRUE(db);
  EXPECT_EQ(Scan(*db), (std::vector<int32_t>{10, 20}));
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

TEST_F(TableTreeTest, ACrashAfterSplitsWrittenBackLeavesTheCommittedTree) {
  auto db = Make();
  ASSERT_TRUE(db);
  std::mt19937 rng(11);
  std::vector<int32_t> committed;
  // 20 rows: the root is still a leaf.
  for (int i = 0; i < 20; ++i) {
    int32_t k = int32_t(rng() % 100000);
    if (Add(*db, k, 300)) committed.push_back(k);
  }
  std::vector<uint8_t> value(9000, 0x5A);
  uint32_t blob;
  ASSERT_TRUE(db->WriteBlob(value.data(), value.size(), blob));
  ASSERT_TRUE(db->Commit());
  uint32_t root = RootOf(*db, "57");
  // Random inserts split leaves and the root again; the split pages reach the file
  // before the process dies inside the transaction.
  for (int i = 0; i < 400; ++i) Add(*db, int32_t(rng() % 100000), 300);
  uint32_t other;
  ASSERT_TRUE(db->WriteBlob(value.data(), value.size(), other));
  ASSERT_TRUE(vqdbDeleteBlob(*db, blob));
  ASSERT_TRUE(db->FlushPages());
  ASSERT_NE(RootOf(*db, "57"), root) << "the root split in the lost transaction";
  db.reset();  // no Close: as a crash leaves it

  vqdbError error;
  db = vqdbFile::Open(Db(), error);
  ASSERT_TRUE(db) << error.message;
  std::sort(committed.begin(), committed.end());
  EXPECT_EQ(Scan(*db), committed);
  EXPECT_EQ(RootOf(*db, "57"), root);
  for (int32_t k : committed) {
    auto cursor = db->OpenTableCursor("57", nullptr, kIntKey, 1);
    bool exact = false;
    ASSERT_TRUE(cursor->Seek(IntKey(k), &exact));
    if (!exact) {
      ASSERT_TRUE(cursor->NextMatch()) << k;
      EXPECT_EQ(cursor->CurrentKey(), IntKey(k));
    }
  }
  auto read = vqdbReadBlob(*db, blob);
  ASSERT_TRUE(read);
  EXPECT_TRUE(*read == value);
  EXPECT_FALSE(vqdbReadBlob(*db, other));
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

// ---- model-based random run ----

struct ModelRow {
  std::vector<uint8_t> record;  // unstamped
};

// Random rows of key columns 0 (integer or NULL), 1 (text through the collation)
// and 2 (double), and a payload column 3 of random length.
std::vector<uint8_t> RandomRecord(std::mt19937& rng, int32_t* keyOut = nullptr) {
  static const char* const texts[] = {"", "a", "A", "ab", "B", "b", "\x80", "zz", "Zz", "a b"};
  Value values[4];
  values[0].i32 = int32_t(rng() % 200) - 100;
  const char* text = texts[rng() % 10];
  values[1].bytes = reinterpret_cast<const uint8_t*>(text);
  values[1].length = uint32_t(strlen(text));
  static const double doubles[] = {-2.5, -1, 0, 0.5, 1, 3e10};
  values[2].dbl = doubles[rng() % 6];
  size_t payload = rng() % 50 == 0 ? 2000 + rng() % 3000 : rng() % 200;
  std::string bytes(payload, char('a' + rng() % 26));
  values[3].bytes = reinterpret_cast<const uint8_t*>(bytes.data());
  values[3].length = uint32_t(bytes.size());
  std::vector<vqdbFieldDescriptor> fields;
  if (rng() % 10) fields.push_back({0, kTypeLong, 0});
  fields.push_back({1, kTypeText, 1});
  fields.push_back({2, kTypeDouble, 2});
  fields.push_back({3, kTypeBinary, 3});
  if (keyOut) *keyOut = values[0].i32;
  return vqdbBuildRecord(fields.data(), fields.size(), values);
}

TEST_F(TableTreeTest, RandomInsertsDeletesAndUpdatesMatchASortedReference) {
  const char* env = getenv("VQ_DB_TREE_RECORDS");
  const size_t total = env ? size_t(atol(env)) : 6000;
  const uint32_t seed = getenv("VQ_DB_TREE_SEED") ? uint32_t(strtoul(getenv("VQ_DB_TREE_SEED"), nullptr, 10)) : std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const uint8_t keys[] = {0, 1, 2};
  vqdbError error;
  auto db = page_tables::CreateDatabase(Db(), vqdbPosixFileSystem(), error);
  ASSERT_TRUE(db);
  ASSERT_TRUE(CreateUserTable(*db, 60, {kTypeLong, kTypeText, kTypeDouble, kTypeBinary}, 3));
  ASSERT_TRUE(db->Commit());
  std::map<Key, std::vector<uint8_t>> model;  // key → record payload column bytes
  auto payloadOf = [](const uint8_t* record, size_t length) {
    FoundColumn c;
    vqdbFindColumn(record, length, 3, c);
    return std::vector<uint8_t>(c.value, c.value + c.length);
  };
  auto findLive = [&](vqdbTableCursor& cursor, const Key& key) {
    if (!cursor.Seek(key)) return false;
    while (cursor.NextMatch()) {
      int c = vqdbCompareKeys(cursor.CurrentKey(), key);
      if (c == 0) return true;
      if (c > 0) return false;
    }
    return false;
  };
  auto verify = [&](vqdbFile& file) {
    auto cursor = file.OpenTableCursor("60", nullptr, keys, 3);
    ASSERT_TRUE(cursor);
    auto it = model.begin();
    size_t n = 0;
    while (cursor->NextMatch()) {
      ASSERT_NE(it, model.end()) << "more rows than the reference";
      ASSERT_EQ(cursor->CurrentKey(), it->first) << "row " << n;
      ASSERT_EQ(payloadOf(cursor->CurrentEntry(), cursor->CurrentLength()), it->second);
      ++it;
      ++n;
    }
    ASSERT_FALSE(cursor->Failed());
    ASSERT_EQ(it, model.end()) << "fewer rows than the reference";
    for (auto& [key, payload] : model) {
      auto seek = file.OpenTableCursor("60", nullptr, keys, 3);
      ASSERT_TRUE(findLive(*seek, key));
    }
  };

  const size_t batches = 4;
  for (size_t batch = 0; batch < batches; ++batch) {
    for (size_t i = 0; i < total / batches; ++i) {
      std::vector<uint8_t> record = RandomRecord(rng);
      Key key = RecordKey(record.data(), record.size(), keys, 3);
      bool present = model.count(key) != 0;
      unsigned action = rng() % 10;
      if (action < 7 || model.empty()) {
        SplitCounts counts(*db, "60");
        bool ok = vqdbInsertRecord(*db, "60", record, keys, 3, true);
        ASSERT_EQ(counts.Faults(), "") << "batch " << batch << " step " << i;
        ASSERT_EQ(ok, !present) << db->LastError().message << " batch " << batch << " step " << i << " rows " << model.size();
        if (!ok) {
          ASSERT_EQ(db->LastError().code, 2005);
        }
        if (ok) model[key] = payloadOf(record.data(), record.size());
        continue;
      }
      // A random live row, deleted or given the new record's key.
      auto victim = model.begin();
      std::advance(victim, long(rng() % model.size()));
      auto cursor = db->OpenTableCursor("60", nullptr, keys, 3);
      ASSERT_TRUE(findLive(*cursor, victim->first)) << "batch " << batch << " step " << i;
      if (action < 8) {
        ASSERT_TRUE(cursor->DeleteCurrent());
        model.erase(victim);
        continue;
      }
      SplitCounts counts(*db, "60");
      bool same = key == victim->first;
      // A key another row holds is refused at once, the row unchanged.
      bool updated = cursor->UpdateCurrent(record.data(), record.size(), key);
      ASSERT_EQ(updated, same || !present) << db->LastError().message;
      bool finished = cursor->Finish();
      cursor.reset();
      ASSERT_EQ(counts.Faults(), "") << "batch " << batch << " step " << i;
      ASSERT_TRUE(finished) << db->LastError().message;
      if (!updated) {
        ASSERT_EQ(db->LastError().code, 2005);
        continue;
      }
      model.erase(victim);
      model[key] = payloadOf(record.data(), record.size());
    }
    ASSERT_TRUE(db->Commit()) << db->LastError().message;
    verify(*db);
    // Every live key, and every separator equal to one, refuses a duplicate.
    for (int i = 0; i < 20 && !model.empty(); ++i) {
      auto it = model.begin();
      std::advance(it, long(rng() % model.size()));
      std::vector<uint8_t> twin = RandomRecord(rng);
      // The twin gets the live row's key columns by taking the row itself.
      auto cursor = db->OpenTableCursor("60", nullptr, keys, 3);
      ASSERT_TRUE(findLive(*cursor, it->first));
      twin.assign(cursor->CurrentEntry(), cursor->CurrentEntry() + cursor->CurrentLength());
      cursor.reset();
      EXPECT_FALSE(vqdbInsertRecord(*db, "60", twin, keys, 3, true));
      EXPECT_EQ(db->LastError().code, 2005);
    }
    ASSERT_TRUE(db->Commit() || !db->InTransaction());
  }
  db = Reopen(std::move(db));
  ASSERT_TRUE(db);
  verify(*db);
  ASSERT_TRUE(db->Close());
  ExpectChecked();
}

}  // namespace table_tree_test
