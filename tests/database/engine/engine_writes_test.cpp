// Writing rows through the built-in engine: texts per column type, the order of
// errors and what a refused insert leaves, updates through a cursor (carried
// values, moved keys, refused updates), deletes, and the row texts of updateKey.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <map>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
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
      {"i16", "  -12 ", "-12"},
      {"i16", "-32768", "-32768"},
      {"i32", "+2147483647", "2147483647"},
      {"i32", "", "0"},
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
      {"day", "65535-0-65535", "65535-0-65535"},
      {"at", "24:60:99", "24:60:99"},
      {"day", " 2008-02-29 10:00 ", "2008-2-29"},
      {"at", "7:05", "7:5:0"},
      {"at", "2000-01-01 23:59:58", "23:59:58"},
      // A Boolean: "true" or "false" in any case, a number True when not 0.
      {"b", "tRuE", "true"},
      {"b", "FALSE", "false"},
      {"b", "1", "true"},
      {"b", " -2.5 ", "true"},
      {"b", "0", "false"},
      {"b", "", "false"},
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
                          // A field past its range, not its low 16 bits.
                          {"day", "70000-01-01", "Date out of range: year 70000"},
                          {"day", "2005-65536-01", "Date out of range: month 65536"},
                          {"at", "-1:00", "Time out of range: hour -1"},
                          {"at", "12:00:65536", "Time out of range: second 65536"},
                          // A number the column cannot hold, not its low bits.
                          {"i16", "70000", "Value out of range for an integer column"},
                          {"i32", "-2147483649", "Value out of range for an integer column"},
                          {"i16", "7e4", "Value out of range for an integer column"},
                          {"i32", "2147483648.5", "Value out of range for an integer column"},
                          {"i32", "1e999", "Value out of range for an integer column"},
                          // A text that spells no number whole, not its leading number.
                          {"i16", "  -12abc", "Invalid number format"},
                          {"i32", "x1", "Invalid number format"},
                          {"f", "1e", "Invalid number format"},
                          {"d", "0x10", "Invalid number format"},
                          // A Boolean from a text that is neither a truth nor a number.
                          {"b", "yes", "Invalid Boolean value"},
                          {"b", " True", "Invalid Boolean value"},
                          {"b", "1x", "Invalid Boolean value"}};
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

// A transaction deletes row 599, on the last page, and row 1, on the first,
// under a file size limit that the last page lies past: its commit fails after
// writing the first page, and its rollback fails writing the last page's
// before-image back, leaving the file with half the transaction. Reads still
// show the state last committed, all the rows, until a rollback gets through.
TEST_F(EngineWritesTest, AfterAFailedRollbackReadsShowTheLastCommit) {
  m_db->CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
  std::vector<std::string> all;
  for (int id = 0; id < 600; ++id) {
    Insert(*m_db, "t", {{"id", std::to_string(id)}, {"s", std::string(100, 'a')}});
    all.push_back(std::to_string(id));
  }
  vqdbCommit(m_db.get());
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  const uint64_t length = database_test_support::ReadWhole(Path("w.vdb")).size();
  for (const char* id : {"599", "1"}) {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"id"}, Leaf(0, "id", id));
    ASSERT_TRUE(cursor && vqdbCursorStep(*cursor));
    ASSERT_TRUE(vqdbDeleteRow(*cursor)) << m_db->LastErrorText();
  }
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = rlim_t(length - kPageSize);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  vqdbCommit(m_db.get());
  const int commitError = m_db->LastErrorCode();
  vqdbRollback(m_db.get());
  const int rollbackError = m_db->LastErrorCode();
  const std::vector<std::string> afterFailure = Select(*m_db, "t", {"id"});
  // Writes stay refused: the transaction is failed until a rollback gets through.
  vqdbAddRecord(*m_db, "t", {{"id", "1000"}});
  const int insertError = m_db->LastErrorCode();
  vqdbRollback(m_db.get());
  const int secondRollbackError = m_db->LastErrorCode();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(commitError, 2001);
  EXPECT_EQ(rollbackError, 2001);
  EXPECT_EQ(afterFailure, all);
  EXPECT_EQ(insertError, 2001);
  EXPECT_EQ(secondRollbackError, 2001);
  EXPECT_EQ(Select(*m_db, "t", {"id"}), all);
  vqdbRollback(m_db.get());
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  EXPECT_EQ(Select(*m_db, "t", {"id"}), all);
  ASSERT_TRUE(m_db->Close());
  EXPECT_EQ(CheckFiles({Path("w.vdb")}), "");
  vqdbError error;
  m_db = vqdbOpenDatabase(Path("w.vdb"), error);
  ASSERT_TRUE(m_db) << error.message;
  EXPECT_EQ(Select(*m_db, "t", {"id"}), all);
}

// The checker finds every long value a row or a list names that is not there,
// and every long value nothing names.
TEST_F(EngineWritesTest, CheckerReportsDanglingAndUnnamedLongValues) {
  m_db->CreateTable("t", {{"id", kTypeLong, false}, {"memo", kTypeLongText}}, {0});
  Insert(*m_db, "t", {{"id", "1"}, {"memo", "short"}});
  Insert(*m_db, "t", {{"id", "2"}, {"memo", std::string(9000, 'm')}});  // a list of chunks
  Insert(*m_db, "t", {{"id", "3"}, {"memo", "kept"}});
  std::map<std::string, uint32_t> ids;  // row id text → its long value's id
  {
    std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"id", "memo"}, nullptr);
    ASSERT_TRUE(cursor);
    while (vqdbCursorStep(*cursor)) {
      const void* data;
      uint8_t type;
      int32_t length;
      vqdbCursorValue(*cursor, 0, &data, &type, &length);
      ids[Render(data, type, length)] = GetU32(cursor->table->GetColumn(1).value);
      vqdbCursorRelease(*cursor);
    }
  }
  ASSERT_EQ(ids.size(), 3u);
  vqdbFile& file = *m_db->File();
  ASSERT_TRUE(vqdbDeleteBlob(file, ids["1"]));
  // A chunk of row 2's list: any long value but the three rows name.
  uint32_t chunk = 0;
  {
    std::unique_ptr<vqdbTableCursor> blobs = file.OpenTableCursor("sys$blob", nullptr, nullptr, 0);
    ASSERT_TRUE(blobs);
    while (!chunk && blobs->NextMatch()) {
      const uint32_t id = GetU32(blobs->CurrentEntry() + 6);
      if (id != ids["1"] && id != ids["2"] && id != ids["3"]) {
        chunk = id;
        ASSERT_TRUE(blobs->DeleteCurrent());
      }
    }
  }
  ASSERT_NE(chunk, 0u);
  uint32_t lone = 0;
  ASSERT_TRUE(file.WriteBlob(reinterpret_cast<const uint8_t*>("lone"), 4, lone));
  vqdbCommit(m_db.get());
  ASSERT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  ASSERT_TRUE(m_db->Close());
  const std::string dangling = "a dangling long-value id " + std::to_string(ids["1"]) + " in table ";
  const std::string inList =
      "a dangling long-value id " + std::to_string(chunk) + " in the list of long value " + std::to_string(ids["2"]);
  const std::string unnamed = "long value " + std::to_string(lone) + " is named by no row";
  const std::string report = CheckFiles({Path("w.vdb")});
  for (const std::string& fault : {dangling, inList, unnamed})
    EXPECT_NE(report.find(fault), std::string::npos) << fault << " in " << report;
  EXPECT_EQ(report.find("long value " + std::to_string(ids["3"])), std::string::npos) << report;
  const std::string allowingLone = database_test_support::CheckFilesOfLoneLongValues({Path("w.vdb")});
  EXPECT_NE(allowingLone.find(dangling), std::string::npos) << allowingLone;
  EXPECT_EQ(allowingLone.find(unnamed), std::string::npos) << allowingLone;
}

// A row whose key a cursor changed waits, as its new version, for the cursor's
// end: a second write through the cursor before its next step is refused, and
// the refusal says the row was changed through this cursor, not by another.
TEST_F(EngineWritesTest, AWriteAfterAKeyChangeThroughTheSameCursorIsRefusedAsItsOwn) {
  m_db->CreateTable("t", {{"id", kTypeLong, false}, {"s", kTypeText}}, {0});
  vqdbCommit(m_db.get());
  const std::function<bool(vqdbCursor&)> seconds[] = {
      [](vqdbCursor& c) { return vqdbUpdateRow(c, {vqdbEdit{1, "again"}}); },
      [](vqdbCursor& c) { return vqdbUpdateRow(c, {vqdbEdit{0, "7"}}); },
      [](vqdbCursor& c) { return vqdbDeleteRow(c); },
  };
  for (const auto& second : seconds) {
    vqdbAddRecord(*m_db, "t", {{"id", "1"}, {"s", "one"}});
    {
      std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, "t", {"id", "s"}, nullptr);
      ASSERT_TRUE(cursor && vqdbCursorStep(*cursor));
      ASSERT_TRUE(vqdbUpdateRow(*cursor, {vqdbEdit{0, "5"}})) << m_db->LastErrorText();
      EXPECT_FALSE(second(*cursor));
      EXPECT_EQ(m_db->LastErrorCode(), 2001);
      EXPECT_NE(m_db->LastErrorText().find("through this cursor"), std::string::npos) << m_db->LastErrorText();
    }
    EXPECT_EQ(Select(*m_db, "t", {"id", "s"}), std::vector<std::string>{"5|one"});
    vqdbRollback(m_db.get());
  }
}

}  // namespace engine_writes_test
