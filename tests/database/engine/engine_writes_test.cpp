// Writing rows through the built-in engine: texts per column type, the order of
// errors and what a refused insert leaves, updates through a cursor (carried
// values, moved keys, refused updates), deletes, and the row texts of updateKey.
#include <gtest/gtest.h>

#include <algorithm>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineTables.h"

namespace engine_writes_test {

using namespace engine_tables;
using database_test_support::CheckFiles;

class EngineWritesTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    vqdbError error;
    m_db = vqdbCreateDatabase(Path("w.vdb"), error);
    ASSERT_TRUE(m_db) << error.message;
  }
  std::unique_ptr<vqdbDatabase> m_db;
};

TEST_F(EngineWritesTest, TextsBecomeValuesOfTheColumnType) {
  m_db->CreateTable("v", {{"i16", kTypeShort}, {"i32", kTypeLong}, {"s", kTypeText}, {"f", kTypeSingle},
                          {"d", kTypeDouble}, {"day", kTypeDate}, {"at", kTypeTime}, {"b", kTypeBoolean},
                          {"bin", kTypeBinary}, {"memo", kTypeLongText}, {"blob", kTypeLongBinary}},
                    {});
  struct Case {
    const char* column;
    std::string text;
    std::string stored;
  };
  const Case cases[] = {
      {"i16", "  -12abc", "-12"},
      {"i16", "-32768", "-32768"},
      {"i32", "+2147483647", "2147483647"},
      {"i32", "x1", "0"},
      // A fraction or an exponent: the number, its fraction dropped toward zero.
      {"i16", "1e3", "1000"},
      {"i32", "-12.7e0", "-12"},
      {"i32", "1.0000000000000000000e+7", "10000000"},
      {"i32", "9.9999999999999995475e-8", "0"},
      {"i16", " -32768.99", "-32768"},
      {"s", "O'Neil", "O'Neil"},
      {"f", "1.5e1", "15"},
      {"f", "&h10", "16"},
      {"d", "0.1", "0.10000000000000001"},
      {"day", "2005-13-45", "2005-13-45"},
      {"day", " 2008-02-29 10:00 ", "2008-2-29"},
      {"at", "7:05", "7:5:0"},
      {"at", "2000-01-01 23:59:58", "23:59:58"},
      {"b", "tRuE", "true"},
      {"b", "1", "false"},
      {"bin", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"memo", std::string(9000, 'm'), std::string(9000, 'm')},
      {"blob", "", ""},
  };
  for (const Case& c : cases) {
    vqdbAddRecord(*m_db, "v", {{c.column, c.text}});
    ASSERT_EQ(m_db->LastErrorCode(), 0) << c.column << " from '" << c.text << "': " << m_db->LastErrorText();
    std::vector<std::string> rows = Select(*m_db, "v", {c.column}, Leaf(9, c.column));
    ASSERT_EQ(rows.size(), 1u) << c.column;
    EXPECT_EQ(rows[0], c.stored) << c.column << " from '" << c.text << "'";
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "v", {"*"}, nullptr);
    ASSERT_TRUE(cursor);
    while (vqdbCursorStep(*cursor)) ASSERT_TRUE(vqdbDeleteRow(*cursor));
  }
  const Case refused[] = {{"day", "2005/13/45", "Invalid date format"},
                          {"day", "2005-1", "Invalid date format"},
                          {"at", "12", "Invalid time format"},
                          {"at", "1:2:3:4", "Invalid time format"},
                          // A number the column cannot hold, not its low bits.
                          {"i16", "70000", "Value out of range for an integer column"},
                          {"i32", "-2147483649", "Value out of range for an integer column"},
                          {"i16", "7e4", "Value out of range for an integer column"},
                          {"i32", "2147483648.5", "Value out of range for an integer column"},
                          {"i32", "1e999", "Value out of range for an integer column"}};
  for (const Case& c : refused) {
    vqdbAddRecord(*m_db, "v", {{"s", "kept out"}, {c.column, c.text}});
    EXPECT_EQ(m_db->LastErrorCode(), 2003);
    EXPECT_EQ(m_db->LastErrorText(), c.stored);
  }
  EXPECT_TRUE(Select(*m_db, "v", {"s"}).empty());
  m_db->Close();
  EXPECT_EQ(CheckFiles({Path("w.vdb")}), "");
}

TEST_F(EngineWritesTest, InsertErrorsComeInOrderAndLeaveTheTableUnchanged) {
  m_db->CreateTable("p", {{"id", kTypeLong, false}, {"name", kTypeText, false}, {"note", kTypeText, true}}, {0});
  Insert(*m_db, "p", {{"id", "1"}, {"name", "one"}});
  struct Case {
    const char* table;
    std::vector<vqdbTextValue> values;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"q", {{"id", "2"}, {"bogus", "x"}}, 2003, "Unknown table q"},
      {"p", {{"id", "2"}, {"bogus", "x"}}, 2003, "NotNull column violation"},
      {"P", {{"ID", "2"}, {"Name", "two"}, {"bogus", "x"}}, 2003, "Unknown column bogus"},
      {"p", {{"id", "1"}, {"name", "again"}}, 2005, "Insert failed: primary key violation"},
      {"p", {{"id", "3"}, {"name", std::string(9000, 'x').c_str()}}, 2006, "Insert failed: data too long"},
  };
  for (const Case& c : cases) {
    vqdbAddRecord(*m_db, c.table, c.values);
    EXPECT_EQ(m_db->LastErrorCode(), c.code) << c.text;
    EXPECT_EQ(m_db->LastErrorText(), c.text);
  }
  EXPECT_EQ(Select(*m_db, "p", {"*"}), std::vector<std::string>{"1|one|NULL"});
  Insert(*m_db, "p", {{"id", "2"}, {"name", "two"}, {"note", "n"}});
  EXPECT_EQ(m_db->LastErrorCode(), 0);
}

class EngineUpdatesTest : public EngineWritesTest {
 protected:
  void SetUp() override {
    EngineWritesTest::SetUp();
    m_db->CreateTable("T", {{"id", kTypeLong, false}, {"name", kTypeText, true}, {"born", kTypeDate, true},
                            {"memo", kTypeLongText, true}},
                      {0});
    Insert(*m_db, "T", {{"id", "7"}, {"name", "O'Neil"}, {"born", "1970-01-02"}, {"memo", "first"}});
    Insert(*m_db, "T", {{"id", "9"}, {"name", "Ann"}});
  }
  // A cursor over the result columns, standing on the row with the id.
  std::unique_ptr<vqdbCursor> At(const std::string& id, std::vector<std::string> columns = {"id", "name", "born"}) {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "T", columns, Leaf(0, "id", id));
    EXPECT_TRUE(cursor && vqdbCursorStep(*cursor));
    return cursor;
  }
};

TEST_F(EngineUpdatesTest, UpdatingOneColumnKeepsTheOthers) {
  std::unique_ptr<vqdbCursor> cursor = At("7");
  ASSERT_TRUE(vqdbUpdateRow(*cursor, {{1, "Nash"}}));
  EXPECT_FALSE(vqdbCursorStep(*cursor));
  cursor.reset();
  EXPECT_EQ(Select(*m_db, "T", {"*"}), (std::vector<std::string>{"1970-1-2|7|first|Nash", "NULL|9|NULL|Ann"}));
  // A blob replaced: the new value is read, a NULL edit empties a column.
  cursor = At("7", {"memo", "born"});
  ASSERT_TRUE(vqdbUpdateRow(*cursor, {{0, "second"}, {1, "", true}}));
  cursor.reset();
  EXPECT_EQ(Select(*m_db, "T", {"memo", "born"}, Leaf(0, "id", "7")), std::vector<std::string>{"second|NULL"});
  // A refused update changes nothing and says why.
  cursor = At("7");
  EXPECT_FALSE(vqdbUpdateRow(*cursor, {{1, "Never"}, {2, "1/2/3"}}));
  EXPECT_EQ(m_db->LastErrorCode(), 2003);
  EXPECT_EQ(m_db->LastErrorText(), "Invalid date format");
  cursor.reset();
  EXPECT_EQ(Select(*m_db, "T", {"name"}, Leaf(0, "id", "7")), std::vector<std::string>{"Nash"});
  m_db->Close();
  EXPECT_EQ(CheckFiles({Path("w.vdb")}), "");
}

TEST_F(EngineUpdatesTest, ChangedKeysMoveAfterTheWalkAndRefuseDuplicates) {
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "T", {"id", "name"}, nullptr);
  ASSERT_TRUE(vqdbCursorStep(*cursor));
  ASSERT_TRUE(vqdbUpdateRow(*cursor, {{0, "20"}}));
  // The walk goes on to 9 and does not meet the moved row.
  std::vector<std::string> rest = Rows(*cursor);
  EXPECT_EQ(rest, std::vector<std::string>{"9|Ann"});
  cursor.reset();
  EXPECT_EQ(Select(*m_db, "T", {"id", "name"}), (std::vector<std::string>{"9|Ann", "20|O'Neil"}));

  // Onto a taken key: refused at once, the row as it was and still the cursor's.
  cursor = At("9");
  EXPECT_FALSE(vqdbUpdateRow(*cursor, {{0, "20"}}));
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  EXPECT_EQ(m_db->LastErrorText(), "Insert failed: primary key violation");
  EXPECT_EQ(Rows(*cursor), std::vector<std::string>{});
  EXPECT_EQ(m_db->LastErrorCode(), 2005);
  cursor.reset();
  EXPECT_EQ(Select(*m_db, "T", {"id", "name"}), (std::vector<std::string>{"9|Ann", "20|O'Neil"}));

  cursor = At("9");
  EXPECT_TRUE(vqdbDeleteRow(*cursor));
  cursor.reset();
  EXPECT_EQ(Select(*m_db, "T", {"id"}), std::vector<std::string>{"20"});
  m_db->Close();
  EXPECT_EQ(CheckFiles({Path("w.vdb")}), "");
}

TEST_F(EngineUpdatesTest, UpdateKeyTextsFindTheRowAgain) {
  m_db->CreateTable("k", {{"id", kTypeLong}, {"name", kTypeText}, {"f", kTypeSingle}, {"d", kTypeDouble},
                          {"day", kTypeDate}, {"at", kTypeTime}, {"flag", kTypeBoolean}},
                    {0, 1});
  Insert(*m_db, "k", {{"id", "7"}, {"name", "O'Neil"}, {"f", "0.1"}, {"d", "0.3"}});
  std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "k", {"id", "name"}, nullptr);
  ASSERT_TRUE(vqdbCursorStep(*cursor));
  ASSERT_TRUE(vqdbUpdateKey(*cursor, 1));
  EXPECT_EQ(cursor->tableAndColumn, "k!name");
  EXPECT_EQ(cursor->rowText, "id=7 and name='O''Neil'");
  EXPECT_FALSE(vqdbUpdateKey(*cursor, 2));

  struct Case {
    std::vector<uint8_t> key;
    const char* row;
  };
  const Case cases[] = {
      {{2}, "f=0.1"}, {{3}, "d=0.3"}, {{4, 5}, "day IS NULL and at IS NULL"}, {{6}, nullptr}, {{}, ""}};
  for (const Case& c : cases) {
    m_db->CreateTable("k" + std::to_string(c.key.size()) + (c.key.empty() ? "" : std::to_string(c.key[0])),
                      {{"id", kTypeLong}, {"name", kTypeText}, {"f", kTypeSingle}, {"d", kTypeDouble},
                       {"day", kTypeDate}, {"at", kTypeTime}, {"flag", kTypeBoolean}},
                      c.key);
    std::string table = "k" + std::to_string(c.key.size()) + (c.key.empty() ? "" : std::to_string(c.key[0]));
    Insert(*m_db, table, {{"id", "1"}, {"f", "0.1"}, {"d", "0.3"}, {"flag", "true"}});
    cursor = vqdbOpenTableCursor(*m_db, table, {"id"}, nullptr);
    ASSERT_TRUE(vqdbCursorStep(*cursor));
    EXPECT_EQ(vqdbUpdateKey(*cursor, 0), c.row != nullptr) << table;
    if (c.row) EXPECT_EQ(cursor->rowText, c.row);
  }
  // The float texts select the row they came from.
  EXPECT_EQ(Select(*m_db, "k12", {"id"}, Leaf(0, "f", "0.1")), std::vector<std::string>{"1"});
  EXPECT_EQ(Select(*m_db, "k13", {"id"}, Leaf(0, "d", "0.3")), std::vector<std::string>{"1"});
}

}  // namespace engine_writes_test
