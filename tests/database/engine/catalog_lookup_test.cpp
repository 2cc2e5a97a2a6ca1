// Tables found by name: a statement's lookup of its table, its columns and its
// rows costs the same with 2,000 tables as with 200, and opening the file at
// most ten times as much, counted as the file counts its trees' walks (pages
// entered, entries walked or stepped onto). The lookup keeps its rules: ASCII
// letters in either case name one table, other bytes only themselves; tables
// a rollback took away are gone, and everything reads the same after reopening.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/EngineTables.h"
#include "database/engine/Keys.h"
#include "database/engine/TableTree.h"
#include "database/engine/UserTables.h"
#include "database/interface/WorkCounts.h"

namespace catalog_lookup_test {

using namespace engine_tables;

class CatalogLookupTest : public database_test_support::DatabaseFolderTest {
 protected:
  void Make(const std::string& name) {
    vqdbError error;
    m_path = Path(name);
    m_db = vqdbCreateDatabase(m_path, error);
    ASSERT_TRUE(m_db) << error.message;
  }
  void Reopen() { engine_tables::Reopen(m_db, m_path); }
  uint64_t Work() {
    const vqdbFile::WalkCounts& counts = m_db->File()->Walked();
    return counts.pages + counts.entries + db_work::entriesStepped;
  }
  // The rows of a table's column n, through a cursor opened by name.
  std::vector<std::string> Values(const std::string& table) { return Select(*m_db, table, {"n"}); }

  std::string m_path;
  std::unique_ptr<vqdbDatabase> m_db;
};

// Per statement, the work of finding a table by a name in another case and
// reading its row by key, inserting a row, reading a table's columns, and
// opening the file, at 200 and 2,000 tables.
TEST_F(CatalogLookupTest, AStatementFindsItsTableInWorkThatDoesNotGrowWithTheTables) {
  struct Costs {
    double read, insert, schema, open;
  };
  auto measure = [&](int tables) {
    Make("c" + std::to_string(tables) + ".vdb");
    const int statements = 100;
    // The statements' tables, spread over the catalog.
    auto used = [tables](int s) { return std::to_string(s * 7919 % tables); };
    for (int i = 0; i < tables; ++i)
      m_db->CreateTable("Table" + std::to_string(i), {{"id", kTypeLong, false}, {"n", kTypeText}}, {0});
    for (int s = 0; s < statements; ++s) vqdbAddRecord(*m_db, "Table" + used(s), {{"id", "1"}, {"n", "x"}});
    EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
    Costs costs{};
    // The file opened again counts its walks from 0.
    const uint64_t stepped = db_work::entriesStepped;
    Reopen();
    costs.open = double(Work() - stepped);
    for (int round = 0; round < 3; ++round)
      for (int s = 0; s < statements; ++s) {
        const std::string name = "TABLE" + used(s);  // in another case
        const uint64_t start = Work();
        if (round == 0) {
          std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, name, {"n"}, Leaf(0, "id", "1"));
          EXPECT_TRUE(cursor && vqdbCursorStep(*cursor)) << name;
        } else if (round == 1) {
          vqdbAddRecord(*m_db, name, {{"id", std::to_string(2 + s)}, {"n", "x"}});
          EXPECT_EQ(m_db->LastErrorCode(), 0) << name << ": " << m_db->LastErrorText();
        } else {
          std::unique_ptr<vqdbCursor> cursor = vqdbOpenFieldSchema(*m_db, name);
          EXPECT_EQ(cursor ? Rows(*cursor).size() : 0u, 2u) << name;
        }
        (round == 0 ? costs.read : round == 1 ? costs.insert : costs.schema) += double(Work() - start) / statements;
      }
    m_db.reset();
    return costs;
  };
  const Costs small = measure(200), large = measure(2000);
  printf("per statement at 200 and 2000 tables: read %.1f and %.1f, insert %.1f and %.1f, columns %.1f and %.1f;"
         " open %.0f and %.0f\n",
         small.read, large.read, small.insert, large.insert, small.schema, large.schema, small.open, large.open);
  // A tree may grow one level between the sizes: a few pages and entries more.
  EXPECT_LE(large.read, small.read * 1.25 + 6);
  EXPECT_LE(large.insert, small.insert * 1.25 + 6);
  EXPECT_LE(large.schema, small.schema * 1.25 + 6);
  EXPECT_LE(large.open, small.open * 10 * 1.25);
}

// Names fold their ASCII letters and nothing else: "ÄRGER" is "Ärger", but
// "ärger" is another table. Tables created in a transaction that is rolled
// back are gone, their names free again; the others stay, in the file opened
// again too. The file's own catalog search folds alike.
TEST_F(CatalogLookupTest, NamesFoldTheirASCIILettersOnly) {
  Make("names.vdb");
  auto create = [&](const std::string& name, const std::string& n) {
    m_db->CreateTable(name, {{"n", kTypeText}}, {});
    EXPECT_EQ(m_db->LastErrorCode(), 0) << name << ": " << m_db->LastErrorText();
    vqdbAddRecord(*m_db, name, {{"n", n}});
  };
  create("Kept", "kept");
  create("\xC3\x84rger", "upper umlaut");  // Ärger
  create("\xC3\xA4rger", "lower umlaut");  // ärger
  vqdbCommit(m_db.get());
  create("Gone", "gone");
  create("Later", "later");
  EXPECT_EQ(Values("GONE"), std::vector<std::string>{"gone"});
  vqdbRollback(m_db.get());
  m_db->CreateTable("KEPT", {{"n", kTypeText}}, {});
  EXPECT_EQ(m_db->LastErrorCode(), 2000) << "a name in another case is the same table";
  const struct {
    const char* name;
    std::vector<std::string> values;  // {"nil"}: no such table
  } cases[] = {
      {"kept", {"kept"}},
      {"KePt", {"kept"}},
      {"\xC3\x84RGER", {"upper umlaut"}},
      {"\xC3\xA4rGeR", {"lower umlaut"}},
      {"\xC3\xA4rger ", {"nil"}},
      {"gone", {"nil"}},
      {"Later", {"nil"}},
  };
  auto check = [&](const char* when) {
    for (const auto& c : cases) {
      std::unique_ptr<vqdbCursor> cursor = vqdbOpenTableCursor(*m_db, c.name, {"n"}, nullptr);
      EXPECT_EQ(cursor ? Rows(*cursor) : std::vector<std::string>{"nil"}, c.values) << when << ": " << c.name;
    }
    for (const char* system : {"sys$tables", "SYS$Fields", "Sys$Blob"})
      EXPECT_TRUE(m_db->File()->OpenTableCursor(system, nullptr, nullptr, 0)) << when << ": " << system;
    EXPECT_FALSE(m_db->File()->OpenTableCursor("sys$gone", nullptr, nullptr, 0)) << when;
  };
  check("after the rollback");
  Reopen();
  check("reopened");
  create("Gone", "again");
  EXPECT_EQ(Values("gONE"), std::vector<std::string>{"again"});
  Reopen();
  EXPECT_EQ(Values("GONE"), std::vector<std::string>{"again"});
}

// A file an older build wrote may list two tables whose names differ only in
// the case of their ASCII letters. Every spelling names the one listed last in
// the catalog's order, as when a lookup walked the list; the other table's rows
// stay in the file, untouched by writes through that name.
TEST_F(CatalogLookupTest, NamesAlikeInAnOlderCatalogNameTheTableListedLast) {
  Make("alike.vdb");
  // A table listed as an older build listed it: its tree, its name and its column.
  auto list = [&](const std::string& name, const std::string& row) {
    vqdbFile& file = *m_db->File();
    const int32_t id = int32_t(file.NextRowID());
    ASSERT_TRUE(file.CreateTable(std::to_string(id)));
    Value table[2], column[5], value[1];
    table[0].i32 = column[0].i32 = id;
    table[1].bytes = reinterpret_cast<const uint8_t*>(name.data());
    table[1].length = uint32_t(name.size());
    column[1].i32 = 0;
    column[2].bytes = reinterpret_cast<const uint8_t*>("n");
    column[2].length = 1;
    column[3].i16 = 1;
    column[4].i16 = kTypeText;
    value[0].bytes = reinterpret_cast<const uint8_t*>(row.data());
    value[0].length = uint32_t(row.size());
    const uint8_t tablesKey[] = {1}, fieldsKey[] = {0, 2};
    const vqdbFieldDescriptor tableFields[] = {{0, kTypeLong, 0}, {1, kTypeText, 1}};
    const vqdbFieldDescriptor columnFields[] = {
        {0, kTypeLong, 0}, {1, kTypeLong, 1}, {2, kTypeText, 2}, {3, kTypeShort, 3}, {4, kTypeShort, 4}};
    const vqdbFieldDescriptor rowFields[] = {{0, kTypeText, 0}};
    ASSERT_TRUE(vqdbInsertRow(file, "sys$tables", table, tableFields, 2, tablesKey, 1, true));
    ASSERT_TRUE(vqdbInsertRow(file, "sys$fields", column, columnFields, 5, fieldsKey, 2, true));
    ASSERT_TRUE(vqdbInsertRow(file, std::to_string(id), value, rowFields, 1, nullptr, 0, false));
  };
  // The catalog lists names in their keys' order: "LOG" before "Log" before "log".
  list("Log", "middle");
  list("log", "last");
  list("LOG", "first");
  Reopen();
  for (const char* name : {"log", "Log", "LOG", "lOg"})
    EXPECT_EQ(Values(name), std::vector<std::string>{"last"}) << name;
  vqdbAddRecord(*m_db, "LOG", {{"n", "added"}});
  EXPECT_EQ(m_db->LastErrorCode(), 0) << m_db->LastErrorText();
  Reopen();
  EXPECT_EQ(Values("Log"), (std::vector<std::string>{"last", "added"}));
  std::unique_ptr<vqdbCursor> tables = vqdbOpenTableSchema(*m_db);
  ASSERT_TRUE(tables);
  EXPECT_EQ(Rows(*tables), (std::vector<std::string>{"LOG", "Log", "log"}));
}

// A name's catalog records lie together, versions the transaction deleted among
// them: the file finds a table by its live record only, whether the deleted one
// lies before or after it, and none when every record of the name is deleted.
TEST_F(CatalogLookupTest, TheFileFindsATableByItsLiveCatalogRecordOnly) {
  Make("versions.vdb");
  vqdbFile& file = *m_db->File();
  // The row ids of the name's records in the catalog's order.
  auto records = [&](const std::string& name) {
    std::vector<uint32_t> ids;
    vqdbTableCursor catalog(file, nullptr, nullptr, nullptr, 0);
    const Key key = CatalogKey(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    EXPECT_TRUE(catalog.Seek(key));
    while (catalog.Next()) {
      const uint8_t* record = catalog.CurrentEntry();
      if (catalog.CurrentLength() < 18 || CatalogKey(record + 18, catalog.CurrentLength() - 18) != key) break;
      ids.push_back(GetU32(record + 6));
    }
    return ids;
  };
  auto remove = [&](const std::string& name, size_t at) {
    vqdbTableCursor catalog(file, nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(catalog.Seek(CatalogKey(reinterpret_cast<const uint8_t*>(name.data()), name.size())));
    for (size_t i = 0; i <= at; ++i) ASSERT_TRUE(catalog.Next());
    ASSERT_TRUE(catalog.DeleteCurrent());
  };
  for (size_t deleted = 0; deleted < 2; ++deleted) {
    const std::string name = "tree" + std::to_string(deleted);
    ASSERT_TRUE(file.CreateTable(name));
    ASSERT_TRUE(file.CreateTable(name));
    const std::vector<uint32_t> ids = records(name);
    ASSERT_EQ(ids.size(), 2u) << name;
    remove(name, deleted);
    std::unique_ptr<vqdbTableCursor> found = file.OpenTableCursor(name, nullptr, nullptr, 0);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->Tree(), ids[1 - deleted]) << name;
    found.reset();
    remove(name, 1 - deleted);
    EXPECT_FALSE(file.OpenTableCursor(name, nullptr, nullptr, 0)) << name;
  }
}

}  // namespace catalog_lookup_test
