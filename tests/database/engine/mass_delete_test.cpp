// Writes after a long run of deleted rows in one transaction: the deleted
// versions stay in the leaves until the commit, so a key check, a key change
// going in at a walk's end and an insert beside an open cursor all meet them.
// Each must cost what it costs in a table without them (the per-row cost of
// re-inserting flat at two sizes), take every valid row and still refuse a key
// that a live row holds; a change refused at a walk's end keeps its old
// version, and the commit that follows reports the refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/MemoryFiles.h"
#include "database/engine/TreeTables.h"

namespace mass_delete_test {

using namespace engine_tables;
using database_test_support::CheckFiles;

// Rows enough for some hundred leaves of deleted versions.
constexpr int kRows = 10000;

// Where new keys go against the old ones, 2, 4, ..., 2 * kRows.
struct Shape {
  const char* name;
  std::function<int(int)> key;  // the new key of old key 2i (or of the i-th insert)
};
const Shape kShapes[] = {
    {"beyond", [](int old) { return old + 2 * kRows + 2; }},
    {"between", [](int old) { return old - 1; }},
    {"before", [](int old) { return old - 2 * kRows - 2; }},
    {"the same keys", [](int old) { return old; }},
};

class MassDeleteTest : public database_test_support::DatabaseFolderTest {
 protected:
  void Open(const std::string& name) {
    m_path = Path(name + ".vdb");
    vqdbError error;
    m_db = vqdbCreateDatabase(m_path, error);
    ASSERT_TRUE(m_db) << error.message;
  }
  // A table t (id key, text s) of the even ids 2 .. 2 * rows, committed.
  void MakeTable(int rows) {
    m_db->CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
    ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    for (int i = 1; i <= rows; ++i) Add(2 * i);
    Commit();
  }
  bool Add(int id) {
    vqdbAddRecord(*m_db, "t", {{"id", std::to_string(id)}, {"s", "row"}});
    return m_db->LastErrorCode() == 0;
  }
  void Commit() {
    vqdbCommit(m_db.get());
    EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  }
  // Deletes every row through one cursor; the cursor stays open (at its end)
  // when kept.
  std::unique_ptr<vqdbCursor> DeleteAll() {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
    EXPECT_TRUE(cursor);
    while (cursor && vqdbCursorStep(*cursor)) EXPECT_TRUE(vqdbDeleteRow(*cursor));
    return cursor;
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (const std::string& id : Select(*m_db, "t", {"id"})) ids.push_back(std::stoi(id));
    return ids;
  }
  // Inserts the id through the engine's insertion of a built record, without
  // resolving column names (whose cost would hide the tree's).
  bool AddRecord(int id) {
    Value value;
    value.i32 = id;
    const vqdbFieldDescriptor field{0, kTypeLong, 0};
    const uint8_t key = 0;
    return vqdbInsertRow(*m_db->File(), std::to_string(m_db->FindTableID("t")), &value, &field, 1, &key, 1, true);
  }
  // Closes the database; the checker reads its file at the test's end.
  void Close() {
    EXPECT_TRUE(m_db->Close()) << m_db->LastErrorText();
    m_db.reset();
    m_closed.push_back(m_path);
  }
  // Commits, closes the database and opens its file again.
  void Reopen() {
    Commit();
    Close();
    vqdbError error;
    m_db = vqdbOpenDatabase(m_path, error);
    EXPECT_TRUE(m_db) << error.message;
  }
  void TearDown() override {
    if (!m_closed.empty()) EXPECT_EQ(CheckFiles(m_closed), "");
    DatabaseFolderTest::TearDown();
  }
  std::string m_path;
  std::vector<std::string> m_closed;
  std::unique_ptr<vqdbDatabase> m_db;
};

// DELETE FROM t, then as many INSERTs in the same transaction: every one is
// taken, a key one of them holds is still refused, and the commit keeps them.
TEST_F(MassDeleteTest, InsertsAfterDeletingEveryRowAreTaken) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    Open(std::string("insert ") + shape.name);
    MakeTable(kRows);
    DeleteAll();
    int refused = 0;
    std::vector<int> want;
    for (int i = 1; i <= kRows; ++i) {
      want.push_back(shape.key(2 * i));
      if (!Add(want.back()) && refused++ == 0) ADD_FAILURE() << want.back() << ": " << m_db->LastErrorText();
    }
    EXPECT_EQ(refused, 0);
    for (int taken : {want.front(), want[kRows / 2], want.back()}) {
      EXPECT_FALSE(Add(taken));
      EXPECT_EQ(m_db->LastErrorCode(), 2005) << taken << ": " << m_db->LastErrorText();
    }
    Commit();
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Ids(), want);
    Close();
    if (HasFailure()) return;
  }
}

// One walk changes every key (2i to the shape's key): each change waits for
// the walk's end, whose inserts meet the deleted old versions of all the rows.
TEST_F(MassDeleteTest, AKeyChangeOfEveryRowKeepsEveryRow) {
  for (const Shape& shape : kShapes) {
    if (shape.key(2) == 2) continue;  // an unchanged key is no key change
    SCOPED_TRACE(shape.name);
    Open(std::string("walk ") + shape.name);
    MakeTable(kRows);
    std::vector<int> want;
    {
      std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
      ASSERT_TRUE(walk);
      while (vqdbCursorStep(*walk)) {
        want.push_back(shape.key(std::stoi(FirstColumn(*walk))));
        ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, std::to_string(want.back())}})) << m_db->LastErrorText();
      }
      EXPECT_EQ(m_db->LastErrorCode(), 0) << "at the walk's end: " << m_db->LastErrorText();
    }
    EXPECT_EQ(want.size(), size_t(kRows));
    Commit();
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Ids(), want);
    Close();
    if (HasFailure()) return;
  }
}

// A cursor open while it deletes, as a RecordSet does: inserts beside it, at
// any key, are taken while it stands on the last row it deleted and at its
// end; a key of a row still live past the run of deleted ones is refused; the
// walk goes on over the rows left and those inserted ahead of it.
TEST_F(MassDeleteTest, InsertsBesideACursorThatDeletesAreTaken) {
  Open("beside");
  MakeTable(kRows + 2);
  const int last = 2 * kRows;  // the last row deleted; two live ones follow
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
  ASSERT_TRUE(cursor);
  for (int i = 0; i < kRows && vqdbCursorStep(*cursor); ++i) ASSERT_TRUE(vqdbDeleteRow(*cursor));
  // Before every row, between deleted ones, at deleted keys (the cursor's own
  // among them), between the live ones and past them.
  std::vector<int> added = {-7, 3, kRows + 1, last - 1, 2, kRows, last, last + 3, 4 * kRows};
  for (int key : added) EXPECT_TRUE(Add(key)) << key << ": " << m_db->LastErrorText();
  for (int live : {last + 2, last + 4}) {
    EXPECT_FALSE(Add(live)) << live;
    EXPECT_EQ(m_db->LastErrorCode(), 2005) << live << ": " << m_db->LastErrorText();
  }
  std::vector<std::string> rest;
  while (vqdbCursorStep(*cursor)) rest.push_back(FirstColumn(*cursor));
  EXPECT_EQ(rest, (std::vector<std::string>{std::to_string(last + 2), std::to_string(last + 3),
                                            std::to_string(last + 4), std::to_string(4 * kRows)}));
  // At its end, still open: the same.
  for (int key : {-5 * kRows, 5}) {
    EXPECT_TRUE(Add(key)) << key << ": " << m_db->LastErrorText();
    added.push_back(key);
  }
  cursor.reset();
  Commit();
  added.push_back(last + 2);
  added.push_back(last + 4);
  std::sort(added.begin(), added.end());
  EXPECT_EQ(Ids(), added);
  Close();
}

// A change refused when it goes in at the walk's end (its new key taken by a
// row put in without the key check) gives the row its old version back, found
// among the deleted old versions of all the rows; the walk's end reports the
// refusal, and so does the commit after it, which keeps the rest.
TEST_F(MassDeleteTest, AChangeRefusedAtTheWalksEndKeepsItsOldVersion) {
  for (int rows : {2, kRows}) {
    SCOPED_TRACE(rows);
    Open("refused " + std::to_string(rows));
    MakeTable(rows);
    std::vector<int> want = {1};
    {
      std::unique_ptr<vqdbCursor> walk = vqdbOpenTableCursor(*m_db, "t", {"id"}, nullptr);
      ASSERT_TRUE(walk);
      while (vqdbCursorStep(*walk)) {
        const int id = std::stoi(FirstColumn(*walk));
        ASSERT_TRUE(vqdbUpdateRow(*walk, {{0, std::to_string(id - 1)}})) << m_db->LastErrorText();
        want.push_back(id == 2 ? 2 : id - 1);
        if (id != 2) continue;
        // Key 1, held for the change, put in past the check.
        Value value;
        value.i32 = 1;
        const vqdbFieldDescriptor field{0, kTypeLong, 0};
        const uint8_t key = 0;
        ASSERT_TRUE(vqdbInsertRow(*m_db->File(), std::to_string(m_db->FindTableID("t")), &value, &field, 1, &key, 1,
                                  false))
            << m_db->File()->LastError().message;
      }
      EXPECT_EQ(m_db->LastErrorCode(), 2005) << "at the walk's end: " << m_db->LastErrorText();
    }
    vqdbCommit(m_db.get());
    EXPECT_EQ(m_db->LastErrorCode(), 2005) << "the commit: " << m_db->LastErrorText();
    EXPECT_EQ(Ids(), want);
    Close();
    if (HasFailure()) return;
  }
}

// A change refused by a failed read when it goes in at the walk's end keeps
// neither version in the tree when its old version cannot be read again either,
// or when a live row took the old key while the change waited (the old version
// then stays deleted: never two live rows of one key). The transaction then
// cannot commit, and its rollback brings the row back.
TEST_F(MassDeleteTest, AChangeThatKeepsNeitherVersionCannotCommit) {
  struct Case {
    const char* name;
    bool oldKeyTaken;  // a row of the old key put in while the change waits
    bool readsFail;    // every read of the walk's end fails, else only its first
  };
  const Case cases[] = {
      {"the old version unread", false, true},
      {"the old key taken", true, false},
  };
  const uint8_t key[] = {0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory_files::MemoryFileSystem fs;
    vqdbError error;
    auto db = page_tables::CreateDatabase("/mem/n.db", fs, error);
    ASSERT_TRUE(db) << error.message;
    // Table 57 and table 58 of some twenty leaves each, more than the cache keeps.
    for (int32_t table : {57, 58}) {
      ASSERT_TRUE(tree_tables::CreateUserTable(*db, table, {kTypeLong, kTypeBinary}, 1)) << db->LastError().message;
      for (int32_t k = 0; k < 1500; ++k)
        ASSERT_TRUE(vqdbInsertRecord(*db, std::to_string(table), tree_tables::Row(k, 100), key, 1, true));
    }
    ASSERT_TRUE(db->Close());
    db = vqdbFile::Open("/mem/n.db", error, fs);
    ASSERT_TRUE(db) << error.message;
    db->SetCacheBound(8);
    auto scan = [&](const char* table) {
      std::vector<int32_t> keys;
      auto cursor = db->OpenTableCursor(table, nullptr, key, 1);
      while (cursor && cursor->NextMatch()) keys.push_back(int32_t(GetU32(cursor->GetColumn(0).value)));
      return keys;
    };
    const std::vector<int32_t> all = scan("57");
    ASSERT_EQ(all.size(), 1500u);
    {
      auto walk = db->OpenTableCursor("57", nullptr, key, 1);
      ASSERT_TRUE(walk && walk->NextMatch());
      std::vector<uint8_t> record = tree_tables::Row(5000, 100);
      ASSERT_TRUE(walk->UpdateCurrent(record.data(), record.size(), tree_tables::IntKey(5000)));
      while (walk->NextMatch()) {
      }
      if (c.oldKeyTaken)
        ASSERT_TRUE(vqdbInsertRecord(*db, "57", tree_tables::Row(0, 10), key, 1, true)) << db->LastError().message;
      // Table 58 read whole: table 57's clean pages leave the cache.
      ASSERT_EQ(scan("58").size(), 1500u);
      fs.failReads = c.readsFail;
      fs.failReadAt = c.readsFail ? 0 : fs.reads + 1;
      EXPECT_FALSE(walk->Finish());
      EXPECT_EQ(db->LastError().code, kvqdbInternalError) << db->LastError().message;
      fs.failReads = false;
      EXPECT_GT(fs.reads, fs.failReadAt);
    }
    EXPECT_FALSE(db->Commit());
    EXPECT_EQ(db->LastError().code, kvqdbInternalError);
    ASSERT_TRUE(db->Rollback()) << db->LastError().message;
    EXPECT_EQ(scan("57"), all);
    EXPECT_TRUE(db->Close());
    if (HasFailure()) return;
  }
}

// The work the trees' walks do (pages entered and entries walked, as the file
// counts them) per row re-inserted after every row was deleted, at two sizes
// ten times apart: flat, the key check meeting no more than the deleted
// versions of its own key, whether the delete waits in the same transaction
// or was committed (its pages then come back shed of the deleted rows, leaves
// left empty). Every key is taken again, and the table keeps them.
TEST_F(MassDeleteTest, ReinsertingAfterAMassDeleteCostsTheSamePerRow) {
  constexpr int kSmall = 300;
  const std::string filler(100, 'f');  // some seventy rows a leaf
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "the delete committed" : "the delete in the same transaction");
    // Into the table whose rows were deleted, or into an empty one beside it.
    auto perRow = [&](int rows, bool fresh) {
      const std::string name =
          "reinsert " + std::to_string(rows) + (committed ? " committed" : "") + (fresh ? " fresh" : "");
      Open(name);
      m_db->CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
      for (int i = 1; i <= rows; ++i) vqdbAddRecord(*m_db, "t", {{"id", std::to_string(2 * i)}, {"s", filler}});
      Commit();
      if (fresh) {
        m_db->CreateTable("u", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
        Commit();
      } else {
        DeleteAll();
      }
      if (committed) {
        Reopen();
      }
      const char* table = fresh ? "u" : "t";
      const vqdbFile::WalkCounts before = m_db->File()->Walked();
      int refused = 0;
      for (int i = 1; i <= rows; ++i) {
        vqdbAddRecord(*m_db, table, {{"id", std::to_string(2 * i)}, {"s", filler}});
        refused += m_db->LastErrorCode() != 0;
      }
      const vqdbFile::WalkCounts& after = m_db->File()->Walked();
      const double work = double(after.pages - before.pages + after.entries - before.entries) / rows;
      EXPECT_EQ(refused, 0) << rows << " rows: " << m_db->LastErrorText();
      if (!fresh) {
        EXPECT_FALSE(Add(2 * rows)) << "a key taken again is refused";
        Commit();
        EXPECT_EQ(Ids().size(), size_t(rows));
      }
      Close();
      return work;
    };
    const double small = perRow(kSmall, false), large = perRow(10 * kSmall, false);
    const double without = perRow(kSmall, true);
    printf("re-inserting after a mass delete%s: %.1f pages and entries per row at %d rows, %.1f at %d; %.1f into an "
           "empty table\n",
           committed ? " committed" : "", small, kSmall, large, 10 * kSmall, without);
    // A walk over the deleted entries, or over the leaves they left empty,
    // grows the work with the rows; a walk over a leaf's deleted entries
    // costs tens of entries a row more than an insert into an empty table.
    EXPECT_LT(large, 2 * small) << "per row at " << kSmall << " rows and ten times as many";
    EXPECT_LT(small, without + 5) << "per row at " << kSmall << " rows, against an empty table";
  }
}

// The work of a lookup of one key (WHERE id = k), per lookup, at two sizes ten
// times apart: flat, whether the rows past the key were all deleted (a mass
// delete, in the same transaction or committed, one live row at the table's
// end) or the row itself was updated again and again in the transaction (a
// deleted version per update), as an UPDATE statement looks its row up each
// time, for keys of one, two and three columns pinned whole. The lookups still
// find the live row, nothing of a deleted one, and every row of a key's
// leading columns when the condition pins only those.
TEST_F(MassDeleteTest, ALookupOfOneKeyCostsTheSameAfterManyDeletes) {
  auto work = [&](const vqdbFile::WalkCounts& before) {
    const vqdbFile::WalkCounts& after = m_db->File()->Walked();
    return double(after.pages - before.pages + after.entries - before.entries);
  };
  auto lookup = [&](int id) { return Select(*m_db, "t", {"s"}, Leaf(0, "id", std::to_string(id))); };
  constexpr int kSmall = 300, kUpdates = 30;
  const std::string filler(100, 'f');
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "the delete committed" : "the delete in the same transaction");
    auto afterMassDelete = [&](int rows) {
      Open("lookup " + std::to_string(rows) + (committed ? " committed" : ""));
      m_db->CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
      for (int i = 1; i <= rows; ++i) vqdbAddRecord(*m_db, "t", {{"id", std::to_string(2 * i)}, {"s", filler}});
      EXPECT_TRUE(Add(2 * rows + 2));
      Commit();
      DeleteAll();
      EXPECT_TRUE(Add(2 * rows + 4));
      if (committed) {
        Reopen();
        // A write begins a transaction, in which a walk loads every leaf and
        // sheds its deleted rows: the leaves are left empty.
        EXPECT_TRUE(Add(2 * rows + 6));
        EXPECT_EQ(Ids().size(), 2u);
      }
      const vqdbFile::WalkCounts before = m_db->File()->Walked();
      size_t found = 0;
      for (int i = 0; i < 100; ++i) found += lookup(2 * (1 + i * (rows / 100))).size();
      const double perLookup = work(before) / 100;
      EXPECT_EQ(found, 0u);
      EXPECT_EQ(lookup(2 * rows + 4), std::vector<std::string>{"row"});
      Close();
      return perLookup;
    };
    const double small = afterMassDelete(kSmall), large = afterMassDelete(10 * kSmall);
    printf("a lookup after a mass delete%s: %.1f pages and entries at %d rows, %.1f at %d\n",
           committed ? " committed" : "", small, kSmall, large, 10 * kSmall);
    EXPECT_LT(large, 2 * small) << "at " << kSmall << " rows and ten times as many";
  }
  // Keys of one, two and three columns, ten values of each column but the
  // last: one row updated again and again, looked up by its whole key.
  struct Key {
    std::vector<std::string> columns;
    std::vector<std::string> row;  // the updated row's key values
  };
  const Key keys[] = {
      {{"a"}, {"50"}},
      {{"a", "b"}, {"5", "3"}},
      {{"a", "b", "c"}, {"5", "3", "1"}},
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(std::to_string(key.columns.size()) + " key columns");
    auto condition = [&] {
      std::unique_ptr<vqdbConditionNode> node;
      for (size_t i = key.columns.size(); i-- > 0;) {
        auto leaf = Leaf(0, key.columns[i], key.row[i]);
        node = node ? Join(64, std::move(leaf), std::move(node)) : std::move(leaf);
      }
      return node;
    };
    auto afterUpdates = [&](int updates) {
      Open("updated " + std::to_string(key.columns.size()) + " " + std::to_string(updates));
      std::vector<vqdbNewColumn> fields;
      std::vector<uint8_t> keyNumbers;
      for (const std::string& column : key.columns) {
        keyNumbers.push_back(uint8_t(fields.size()));
        fields.push_back({column, kTypeLong, false});
      }
      fields.push_back({"s", kTypeText, true});
      m_db->CreateTable("k", fields, keyNumbers);
      EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
      // a = 1 .. 100 alone; with b, a = 1 .. 10 and b = 1 .. 10; c = 1.
      for (int i = 0; i < 100; ++i) {
        const std::vector<std::string> parts = {std::to_string(key.columns.size() == 1 ? i + 1 : i / 10 + 1),
                                                std::to_string(i % 10 + 1), "1"};
        std::vector<vqdbTextValue> values;
        for (size_t c = 0; c < key.columns.size(); ++c) values.push_back({key.columns[c], parts[c]});
        values.push_back({"s", "row"});
        vqdbAddRecord(*m_db, "k", values);
        EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
      }
      Commit();
      double last = 0;
      for (int i = 0; i < updates; ++i) {
        const vqdbFile::WalkCounts before = m_db->File()->Walked();
        std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "k", {"s"}, condition());
        int met = 0;
        while (cursor && vqdbCursorStep(*cursor)) {
          ++met;
          EXPECT_TRUE(vqdbUpdateRow(*cursor, {{0, std::to_string(i)}})) << m_db->LastErrorText();
        }
        cursor.reset();
        last = work(before);
        EXPECT_EQ(met, 1);
      }
      EXPECT_EQ(Select(*m_db, "k", {"s"}, condition()), std::vector<std::string>{std::to_string(updates - 1)});
      Commit();
      Close();
      return last;
    };
    const double few = afterUpdates(kUpdates), many = afterUpdates(10 * kUpdates);
    printf("a lookup and update of one row of a key of %zu columns: %.0f pages and entries after %d updates, %.0f "
           "after %d\n",
           key.columns.size(), few, kUpdates, many, 10 * kUpdates);
    EXPECT_LT(many, 2 * few) << "after " << kUpdates << " updates and ten times as many";
  }
  // A key of two columns: the lookup of its first walks every row of it.
  Open("two columns");
  m_db->CreateTable("k", {{"a", kTypeLong, false}, {"b", kTypeLong, false}}, {0, 1});
  for (const char* b : {"1", "2", "3", "4"}) vqdbAddRecord(*m_db, "k", {{"a", "1"}, {"b", b}});
  vqdbAddRecord(*m_db, "k", {{"a", "2"}, {"b", "1"}});
  {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "k", {"b"}, Leaf(0, "a", "1"));
    ASSERT_TRUE(cursor && vqdbCursorStep(*cursor) && vqdbCursorStep(*cursor));
    EXPECT_TRUE(vqdbDeleteRow(*cursor));
  }
  EXPECT_EQ(Select(*m_db, "k", {"b"}, Leaf(0, "a", "1")), (std::vector<std::string>{"1", "3", "4"}));
  Commit();
  Close();
}

// The work of one step out of a narrowed walk's run (WHERE a = 2 over the key
// a, b): back from its first row past the rows of a = 1, at 2,000, 20,000 and
// 200,000 of them, and on from its last row past those of a = 3, a tenth as
// many, that a mass delete took. Back it stays the same at every size, on it
// walks no further than the rest of the run's leaf, whether the delete waits
// in the transaction, was committed, or was committed and a later write
// transaction's walk shed the deleted rows (their leaves then stay in the
// tree, empty), with a live row beyond the deleted ones on each side (a = 0
// and a = 4) or none. The steps still end outside the run, and steps forward
// and back from there meet the run's rows.
TEST_F(MassDeleteTest, AStepOutOfARunCostsTheSameAfterAMassDelete) {
  auto work = [&](const vqdbFile::WalkCounts& before) {
    const vqdbFile::WalkCounts& after = m_db->File()->Walked();
    return double(after.pages - before.pages + after.entries - before.entries);
  };
  auto add = [&](int a, int b) {
    Value values[2];
    values[0].i32 = a;
    values[1].i32 = b;
    const vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeLong, 1}};
    const uint8_t keys[] = {0, 1};
    EXPECT_TRUE(vqdbInsertRow(*m_db->File(), std::to_string(m_db->FindTableID("k")), values, fields, 2, keys, 2, true))
        << m_db->LastErrorText();
  };
  auto remove = [&](int a) {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "k", {"b"}, Leaf(0, "a", std::to_string(a)));
    while (cursor && vqdbCursorStep(*cursor)) EXPECT_TRUE(vqdbDeleteRow(*cursor));
  };
  // The state the rows are in and its work, one step back and one step on.
  struct Cost {
    std::string state;
    double back, on;
  };
  auto measure = [&](const std::string& state) {
    Cost cost{state, 0, 0};
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "k", {"b"}, Leaf(0, "a", "2"));
    EXPECT_TRUE(cursor && vqdbCursorStep(*cursor)) << state;
    vqdbFile::WalkCounts before = m_db->File()->Walked();
    EXPECT_FALSE(vqdbCursorStepBack(*cursor)) << state;
    cost.back = work(before);
    // Forward, back, forward: each step meets the row it should, or none.
    std::string met;
    for (const bool forward : {true, true, false, false, true, true, true, false})
      met += (forward ? vqdbCursorStep(*cursor) : vqdbCursorStepBack(*cursor)) ? FirstColumn(*cursor) : "-";
    EXPECT_EQ(met, "121-1232") << state;
    cursor = vqdbOpenTableCursor(*m_db, "k", {"b"}, Leaf(0, "a", "2"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cursor && vqdbCursorStep(*cursor)) << state;
    before = m_db->File()->Walked();
    EXPECT_FALSE(vqdbCursorStep(*cursor)) << state;
    cost.on = work(before);
    return cost;
  };
  auto costs = [&](int rows) {
    std::vector<Cost> out;
    Open("step out " + std::to_string(rows));
    m_db->CreateTable("k", {{"a", kTypeLong, false}, {"b", kTypeLong, false}}, {0, 1});
    for (int b = 1; b <= rows; ++b) add(1, b);
    for (int b = 1; b <= 3; ++b) add(2, b);
    for (int b = 1; b <= rows / 10; ++b) add(3, b);
    Commit();
    remove(1);
    remove(3);
    out.push_back(measure("the delete waiting"));
    add(0, 1);
    add(4, 1);
    out.push_back(measure("the delete waiting, live rows beyond"));
    // Right after the commit, then once a later transaction shed the deleted rows.
    auto committedAndShed = [&](const std::string& beyond, size_t live) {
      Commit();
      out.push_back(measure("the delete committed" + beyond));
      Reopen();
      // A write begins a transaction, in which a walk sheds the deleted rows.
      add(5, 1);
      EXPECT_EQ(Select(*m_db, "k", {"b"}).size(), live);
      out.push_back(measure("the deleted rows shed" + beyond));
    };
    committedAndShed(", live rows beyond", 6);
    remove(0);
    remove(4);
    remove(5);
    committedAndShed("", 4);
    Commit();
    // The checker reads the files of the smaller sizes (the largest would take seconds).
    if (rows <= 20000) {
      Close();
    } else {
      EXPECT_TRUE(m_db->Close()) << m_db->LastErrorText();
      m_db.reset();
    }
    return out;
  };
  // A step on passes at most the deleted entries left in the run's last leaf.
  const double kOneLeaf = double(vqdb::kPageSize / vqdb::kEntryHeadSize);
  const int kSizes[] = {2000, 20000, 200000};
  std::vector<std::vector<Cost>> bySize;
  for (int rows : kSizes) bySize.push_back(costs(rows));
  for (size_t s = 0; s < bySize[0].size(); ++s) {
    const Cost& small = bySize[0][s];
    printf("a step out of a run, %s: back %.0f, on %.0f pages and entries at %d rows; back %.0f, on %.0f at %d; "
           "back %.0f, on %.0f at %d\n",
           small.state.c_str(), small.back, small.on, kSizes[0], bySize[1][s].back, bySize[1][s].on, kSizes[1],
           bySize[2][s].back, bySize[2][s].on, kSizes[2]);
    EXPECT_LT(small.back, 10) << small.state;
    for (size_t size = 0; size < bySize.size(); ++size) {
      // A tree one level deeper may add a page on the way.
      EXPECT_LE(bySize[size][s].back, small.back + 2) << small.state << " at " << kSizes[size] << " rows";
      EXPECT_LE(bySize[size][s].on, kOneLeaf + 4) << small.state << " at " << kSizes[size] << " rows";
    }
  }
}

}  // namespace mass_delete_test
