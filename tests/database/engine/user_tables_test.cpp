// User tables: the catalog rows a create leaves (and those a refused create does
// not), key orders, added columns, and the table and field schemas.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineTables.h"
#include "database/engine/TreeTables.h"

namespace user_tables_test {

using namespace engine_tables;
using database_test_support::CheckFiles;

// Creates tables, adds columns and inserts records through a vqdbDatabase, then compares what the
// schema cursors, selects and error fields give back. The database sits at one path, t.vdb in the
// test's folder: Make creates it there, and Reopen closes and opens it again so that later reads
// go through a fresh object. Outcomes of CreateTable and AddTableColumn are read from
// LastErrorCode and LastErrorText right after the call, so no other database call may come
// between. One test writes its catalog rows through the engine's lower-level calls, to get a
// column layout with a gap.
class UserTablesTest : public database_test_support::DatabaseFolderTest {
 protected:
  std::unique_ptr<vqdbDatabase> Make() {
    vqdbError error;
    auto db = vqdbCreateDatabase(Path("t.vdb"), error);
    EXPECT_TRUE(db) << error.message;
    return db;
  }
  // Takes the caller's pointer by reference because the old object must be gone before the same
  // path is opened again; callers assign the result back to that pointer. The checks are EXPECTs
  // since ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<vqdbDatabase> Reopen(std::unique_ptr<vqdbDatabase>& db) {
    EXPECT_TRUE(db->Close());
    db.reset();
    vqdbError error;
    auto again = vqdbOpenDatabase(Path("t.vdb"), error);
    EXPECT_TRUE(again) << error.message;
    return again;
  }
};

// The single string "nil" stands for a null cursor, which keeps an unknown table apart from one
// whose schema has no rows.
std::vector<std::string> FieldSchema(vqdbDatabase& db, const std::string& table) {
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenFieldSchema(db, table);
  return cursor ? Rows(*cursor) : std::vector<std::string>{"nil"};
}

TEST_F(UserTablesTest, FieldSchemaListsColumnsInNameOrderWithKeyAndNullFlags) {
  auto db = Make();
  // The key list holds positions in the column list, so {1} makes "a" the key. In
  // "a|5|true|true|0" the fields after the name are the type, whether the column is in the key,
  // and NOT NULL, the reverse of the flag passed here.
  db->CreateTable("People", {{"b", kTypeLong, true}, {"a", kTypeText, false}}, {1});
  ASSERT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
  const std::vector<std::string> expected = {"a|5|true|true|0", "b|3|false|false|0"};
  EXPECT_EQ(FieldSchema(*db, "people"), expected);
  db = Reopen(db);
  EXPECT_EQ(FieldSchema(*db, "PEOPLE"), expected);
  // An unknown table gives no cursor, yet is not an error: the code stays 0.
  EXPECT_EQ(FieldSchema(*db, "nobody"), std::vector<std::string>{"nil"});
  EXPECT_EQ(db->LastErrorCode(), 0);
  db->Close();
  EXPECT_EQ(CheckFiles({Path("t.vdb")}), "");
}

TEST_F(UserTablesTest, TableSchemaListsTablesByName) {
  auto db = Make();
  // The creation order differs from the name order, so a listing in creation order would fail.
  for (const char* name : {"zeta", "Alpha", "mid"}) db->CreateTable(name, {{"x", kTypeLong, true}}, {});
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableSchema(*db);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(Rows(*cursor), (std::vector<std::string>{"Alpha", "mid", "zeta"}));
}

// A refused create stores nothing, whatever check refuses it; the table id is used up.
TEST_F(UserTablesTest, RefusedCreatesStoreNothing) {
  struct Case {
    const char* name;
    std::vector<vqdbNewColumn> fields;
    std::vector<uint8_t> key;
    int code;
    const char* text;
  };
  // "T" clashes with the existing "t" because case is ignored. The first bad type follows a good
  // column, x and X collide as one column name, and key position 3 lies past the single column 0.
  // Reusing "u" also relies on each refusal leaving no table behind, or the next case would get
  // 2000.
  const Case cases[] = {
      {"T", {{"x", kTypeLong, true}}, {}, 2000, "Unable to create T because it already exists"},
      {"u", {{"x", kTypeLong, true}, {"y", 10, true}}, {}, 2002,
       "Unable to create u because an unsupported column type was used"},
      {"u", {{"x", 11, true}}, {}, 2002, "Unable to create u because an unsupported column type was used"},
      {"u", {{"x", 19, true}}, {}, 2002, "Unable to create u because an unsupported column type was used"},
      {"u", {{"x", kTypeLong, true}, {"X", kTypeText, true}}, {}, 2005, "Insert failed: primary key violation"},
      {"u", {{"x", kTypeLong, true}}, {3}, 2001, "Unable to create u due to an internal error"},
  };
  auto db = Make();
  db->CreateTable("t", {{"a", kTypeLong, true}}, {});
  for (const Case& c : cases) {
    // Read before the call, as this is the id the refused table would take; the table's storage
    // would carry that number in decimal as its name.
    uint32_t nextID = db->File()->PeekNextRowID();
    db->CreateTable(c.name, c.fields, c.key);
    EXPECT_EQ(db->LastErrorCode(), c.code) << c.text;
    EXPECT_EQ(db->LastErrorText(), c.text);
    EXPECT_EQ(db->FindTableID("u"), -1);
    if (c.code != 2000) {
      EXPECT_EQ(db->File()->PeekNextRowID(), nextID + 1) << c.text;
      EXPECT_FALSE(db->File()->OpenTableCursor(std::to_string(nextID), nullptr, nullptr, 0)) << c.text;
    }
  }
  db = Reopen(db);
  std::unique_ptr<vqdbCursor> fields = vqdbOpenFieldSchema(*db, "t");
  ASSERT_TRUE(fields);
  // Still the one column "a": the refused "T" did not add its x to "t".
  EXPECT_EQ(Rows(*fields), std::vector<std::string>{"a|3|false|false|0"});
  // Every accepted type makes a table.
  db->CreateTable("all", {{"a", 2}, {"b", 3}, {"c", 5}, {"d", 6}, {"e", 7}, {"f", 8}, {"g", 9}, {"h", 12}, {"i", 14},
                          {"j", 15}, {"k", 16}},
                  {});
  EXPECT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
}

TEST_F(UserTablesTest, KeyListOrdersRecordsByItsFields) {
  auto db = Make();
  db->CreateTable("k", {{"first", kTypeLong, true}, {"second", kTypeLong, true}}, {1, 0});
  ASSERT_EQ(db->LastErrorCode(), 0);
  // The schema flags both key columns but does not tell their order, so the order is checked
  // through the records below.
  EXPECT_EQ(FieldSchema(*db, "k"), (std::vector<std::string>{"first|3|true|false|0", "second|3|true|false|0"}));
  const int rows[][2] = {{1, 2}, {2, 1}, {3, 1}, {0, 2}, {5, 0}};
  for (const auto& r : rows) Insert(*db, "k", {{"first", std::to_string(r[0])}, {"second", std::to_string(r[1])}});
  // Select's order is compared unsorted. {5, 0} comes first because its second is 0; {2, 1} and
  // {3, 1} tie on second and are ordered by first.
  EXPECT_EQ(Select(*db, "k", {"second", "first"}), (std::vector<std::string>{"0|5", "1|2", "1|3", "2|0", "2|1"}));
  // The key is (second, first): the same pair again is refused.
  vqdbAddRecord(*db, "k", {{"first", "3"}, {"second", "1"}});
  EXPECT_EQ(db->LastErrorCode(), 2005);
}

TEST_F(UserTablesTest, AddedColumnTakesTheFirstFreeIndex) {
  {
    vqdbError error;
    auto db = vqdbCreateDatabase(Path("t.vdb"), error);
    ASSERT_TRUE(db);
    vqdbFile& file = *db->File();
    // Columns 0, 1 and 3, as a file whose column 2 was never described.
    ASSERT_TRUE(file.CreateTable("40"));
    for (int index : {0, 1, 3}) ASSERT_TRUE(tree_tables::DescribeColumn(file, 40, index, kTypeLong, 0));
    std::string name = "holes";
    // Ties the name "holes" to id 40, the number the storage table above is named by. The text
    // value points into name's own buffer, so name must outlive the insert.
    Value row[2];
    row[0].i32 = 40;
    row[1].bytes = reinterpret_cast<const uint8_t*>(name.data());
    row[1].length = uint32_t(name.size());
    const vqdbFieldDescriptor fields[] = {{0, kTypeLong, 0}, {1, kTypeText, 1}};
    const uint8_t key[] = {1};
    ASSERT_TRUE(vqdbInsertRow(file, "sys$tables", row, fields, 2, key, 1, true));
    ASSERT_TRUE(db->Close());
  }
  vqdbError error;
  auto db = vqdbOpenDatabase(Path("t.vdb"), error);
  ASSERT_TRUE(db) << error.message;
  // (Their rows carry no allows-NULL flag: every one is NOT NULL.)
  Insert(*db, "holes", {{"c0", "1"}, {"c1", "1"}, {"c3", "3"}});
  db->AddTableColumn("Holes", {"added", kTypeText, true});
  ASSERT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
  vqdbTableInfo* info = db->AcquireTableInfo(40);
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->Column("added"));
  // Indexes 0, 1 and 3 are taken, so the new column fills the gap at 2 instead of going to 4, one
  // past the highest.
  EXPECT_EQ(info->Column("added")->index, 2);
  info->Release();
  // The existing row has no value in the new column; a new row can have one.
  Insert(*db, "holes", {{"c0", "2"}, {"c1", "1"}, {"c3", "3"}, {"added", "here"}});
  std::vector<std::string> rows = Select(*db, "holes", {"c0", "added"});
  // Sorted here because this table was given no key, so the test does not depend on the order of
  // its records.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1|NULL", "2|here"}));

  struct Case {
    const char* table;
    vqdbNewColumn column;
    int code;
    const char* text;
  };
  // "ADDED" differs from the existing column by case alone and is refused as a duplicate key.
  // Texts are compared whole, including the two spaces in the unsupported type message.
  const Case refused[] = {
      {"nothing", {"z", kTypeLong, true}, 2003, "Unable to add column z because table 'nothing' doesn't exist"},
      {"holes", {"z", 10, true}, 2002, "Unable to add z because an unsupported  type was used"},
      {"holes", {"ADDED", kTypeLong, true}, 2005, "Insert failed: primary key violation"},
  };
  for (const Case& c : refused) {
    db->AddTableColumn(c.table, c.column);
    EXPECT_EQ(db->LastErrorCode(), c.code) << c.text;
    EXPECT_EQ(db->LastErrorText(), c.text);
  }
  // c0, c1, c3 and added: the refused columns left no rows in the schema.
  EXPECT_EQ(FieldSchema(*db, "holes").size(), 4u);
  db->Close();
  EXPECT_EQ(CheckFiles({Path("t.vdb")}), "");
}

// Columns found by name once are remembered; an added column that sorts first
// moves every column of the description up one place.
TEST_F(UserTablesTest, ColumnsFoundByNameFollowAnAddedColumn) {
  auto db = Make();
  db->CreateTable("t", {{"b", kTypeLong, true}, {"c", kTypeLong, true}, {"d", kTypeLong, true}}, {0});
  ASSERT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
  Insert(*db, "t", {{"b", "1"}, {"c", "2"}, {"d", "3"}});
  // This select has to run before the column is added, and on the same open database, so that the
  // places of c and d are already remembered.
  EXPECT_EQ(Select(*db, "t", {"c", "D"}), (std::vector<std::string>{"2|3"}));
  db->AddTableColumn("t", {"a", kTypeLong, true});
  ASSERT_EQ(db->LastErrorCode(), 0) << db->LastErrorText();
  // With "a" in front, c moves from place 1 to 2 and d from 2 to 3. Places kept from the first
  // select would now point at b and c and give 1|2.
  EXPECT_EQ(Select(*db, "t", {"c", "D", "a"}), (std::vector<std::string>{"2|3|NULL"}));
  db->Close();
}

}  // namespace user_tables_test
