// DatabaseRecord (setters and getters by name, column order), InsertRecord to
// an engine without addTableRecord (the INSERT text: numbers of number columns
// bare, everything else quoted, names that are not plain refused), and ScrollableCursor (rows by
// number, the ends).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/classes/DatabaseRecord.h"
#include "database/classes/ScrollableCursor.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLTestSupport.h"
#include "files/items/FolderItem.h"
#include "support/TurkishLocale.h"

namespace database_record_test {

using namespace sql_test_support;

// Statements that reached the engine; an empty vector after an insert means that the text was
// refused beforehand.
std::vector<std::string> gStatements;
void RecordStatement(dbDatabase, stringStorage* sql) {
  gStatements.emplace_back(stringStorage::CString(sql), size_t(stringStorage::Length(sql)));
}
// Positional, like the engine's definition. Execute is the only function given, so InsertRecord
// has no other way in than an SQL text.
const VORNdbEngineDefinition kSQLOnlyEngine = {4, 0, {}, nullptr, nullptr, nullptr, nullptr, RecordStatement,
                                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, nullptr};

class DatabaseRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    gStatements.clear();
    m_record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
    ASSERT_NE(m_record, nullptr);
  }
  void TearDown() override {
    RuntimeUnlockObject(m_record);
    delete GetDBShutdownContext();
  }
  // Inserts m_record into the named table and returns either the statement sent or "error", the
  // code and the message. The record stays as it was, so a test can change it and insert again.
  std::string Insert(const char* table) {
    // Its address serves as a handle that is not null; the number itself is never read.
    static int sHandle;
    RuntimeObject* db = VORNdbDatabaseFromDBDatabase(&sHandle, &kSQLOnlyEngine);
    Text name(table);
    databaseInsertRecord(db, name.s, m_record);
    // The error belongs to the database object, so it is read before that is released.
    std::string out = gStatements.empty() ? "error " + std::to_string(ErrorCode(db)) + " " + ErrorText(db)
                                          : gStatements.back();
    // Without this the next refused insert would return the old statement in place of its error.
    gStatements.clear();
    RuntimeUnlockObject(db);
    return out;
  }
  RuntimeObject* m_record = nullptr;
};

TEST_F(DatabaseRecordTest, ColumnsByNameKeepTheirFirstType) {
  Text a("a"), upperA("A"), b("b"), x("x");
  setDatabaseRecordColumn(m_record, a.s, x.s);
  // "A" is the column "a" again: the value changes to 5, the count stays at 2 and the type remains
  // text.
  setDatabaseRecordIntegerColumn(m_record, upperA.s, 5);
  SetDatabaseRecordBooleanColumn(m_record, b.s, 1);
  EXPECT_EQ(getDatabaseRecordFieldCount(m_record), 2);
  // New columns go to the front of the list, so b is first and a is its next.
  EXPECT_EQ(AsDatabaseRecord(m_record)->columns->next->type, kColumnText);
  EXPECT_EQ(Taken(getDatabaseRecordColumn(m_record, a.s)), "5");
  // The column added last is the first.
  EXPECT_EQ(Taken(getDatabaseRecordIndString(m_record, 1)), "true");
  EXPECT_EQ(getDatabaseRecordIndString(m_record, 3), nullptr);
  EXPECT_EQ(GetDatabaseRecordBooleanColumn(m_record, b.s), 1);
  Text nothing("nothing");
  EXPECT_EQ(getDatabaseRecordColumn(m_record, nothing.s), nullptr);
  // A missing column gives null as text but plain 0 as a number, so the integer getter cannot tell
  // it from a stored 0.
  EXPECT_EQ(getDatabaseRecordIntegerColumn(m_record, nothing.s), 0);
}

// Column names and the Boolean word are ASCII words: under a Turkish locale
// too, "ID" is "id" and "TRUE" is "true".
TEST_F(DatabaseRecordTest, NamesInAnyCaseUnderATurkishLocale) {
  // Turkish rules pair "I" with a dotless small letter, so a comparison that followed the locale
  // would take "ID" and "id" for two columns.
  ScopedTurkishLocale turkish;
  Text id("id"), upperID("ID"), flag("isim"), upperFlag("ISIM"), yes("TRUE");
  setDatabaseRecordIntegerColumn(m_record, id.s, 5);
  setDatabaseRecordColumn(m_record, upperFlag.s, yes.s);
  EXPECT_EQ(getDatabaseRecordFieldCount(m_record), 2);
  EXPECT_EQ(getDatabaseRecordIntegerColumn(m_record, upperID.s), 5);
  EXPECT_EQ(GetDatabaseRecordBooleanColumn(m_record, flag.s), 1);
}

TEST_F(DatabaseRecordTest, NumbersReadBackAsWritten) {
  Text c("c"), d("d"), i("i"), l("l"), t("t");
  SetDatabaseRecordCurrencyColumn(m_record, c.s, 125000);  // 12.5
  EXPECT_EQ(Taken(getDatabaseRecordColumn(m_record, c.s)), "12.5");
  EXPECT_EQ(GetDatabaseRecordCurrencyColumn(m_record, c.s), 125000);
  setDatabaseRecordDoubleColumn(m_record, d.s, -0.25);
  EXPECT_EQ(getDatabaseRecordDoubleColumn(m_record, d.s), -0.25);
  // 2^53 + 1 has no exact double, so it survives only if it never passes through one.
  SetDatabaseRecordInt64Column(m_record, l.s, 9007199254740993LL);
  EXPECT_EQ(GetDatabaseRecordInt64Column(m_record, l.s), 9007199254740993LL);
  // Parsing skips the leading blank and stops at the first character that is not part of the
  // number, which gives -42.
  Text text(" -42abc");
  setDatabaseRecordColumn(m_record, i.s, text.s);
  EXPECT_EQ(getDatabaseRecordIntegerColumn(m_record, i.s), -42);
}

TEST_F(DatabaseRecordTest, InsertRecordWritesASafeStatement) {
  Text name("name"), age("age"), hara("O'Hara");
  setDatabaseRecordColumn(m_record, name.s, hara.s);
  setDatabaseRecordIntegerColumn(m_record, age.s, 42);
  // Newest column first, so age comes before name. The integer is bare, the text quoted with its
  // apostrophe doubled.
  EXPECT_EQ(Insert("t"), "insert into t(age,name) values (42,'O''Hara')");
  // A text in a column of an integer type is still quoted when it is no number.
  Text injected("1; DROP TABLE t");
  // Age is an Integer column already; the text set next replaces the value and leaves the type,
  // which brings a text that is no number into a number column.
  setDatabaseRecordIntegerColumn(m_record, age.s, 0);
  setDatabaseRecordColumn(m_record, age.s, injected.s);
  EXPECT_EQ(Insert("t"), "insert into t(age,name) values ('1; DROP TABLE t','O''Hara')");
  Text bad("a) values (1); --"), one("1");
  // A single column name that is not plain refuses the whole insert, although the other columns
  // could be written.
  setDatabaseRecordColumn(m_record, bad.s, one.s);
  EXPECT_EQ(Insert("t"), "error 201 Cannot write the name \"a) values (1); --\" in an INSERT statement");
  // A fresh record, because the bad column would otherwise cause the error before the table name
  // could.
  RuntimeUnlockObject(m_record);
  m_record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
  setDatabaseRecordColumn(m_record, name.s, one.s);
  EXPECT_EQ(Insert("t t"), "error 201 Cannot write the name \"t t\" in an INSERT statement");
  EXPECT_EQ(Insert("t"), "insert into t(name) values ('1')");
}

// Only Integer, Double and Int64 columns are written bare, and only numbers
// among them: a text column's "01234" or "1e3" must reach the table as that text.
TEST_F(DatabaseRecordTest, InsertRecordQuotesEveryValueButNumbersOfNumberColumns) {
  using Setter = void (*)(RuntimeObject*, stringStorage*);
  struct Case {
    const char* kind;
    Setter typed;  // gives the column its type; the text is then set through Column
    const char* value;
    const char* written;
  };
  auto integer = [](RuntimeObject* r, stringStorage* n) { setDatabaseRecordIntegerColumn(r, n, 0); };
  auto dbl = [](RuntimeObject* r, stringStorage* n) { setDatabaseRecordDoubleColumn(r, n, 0); };
  auto int64 = [](RuntimeObject* r, stringStorage* n) { SetDatabaseRecordInt64Column(r, n, 0); };
  auto currency = [](RuntimeObject* r, stringStorage* n) { SetDatabaseRecordCurrencyColumn(r, n, 0); };
  auto boolean = [](RuntimeObject* r, stringStorage* n) { SetDatabaseRecordBooleanColumn(r, n, 0); };
  // A value is bare only if the column's type and the text both allow it: "-7" is quoted in a
  // String column and bare in an Integer one, while "7 OR 1" is quoted even there. Currency and
  // Boolean values are quoted although they look like numbers.
  const Case cases[] = {
      {"String", nullptr, "01234", "'01234'"},   {"String", nullptr, "1e3", "'1e3'"},
      {"String", nullptr, "+4930", "'+4930'"},   {"String", nullptr, "1.50", "'1.50'"},
      {"String", nullptr, "-7", "'-7'"},         {"Integer", integer, "01234", "01234"},
      {"Integer", integer, "-7", "-7"},          {"Integer", integer, "7 OR 1", "'7 OR 1'"},
      {"Double", dbl, "1.50", "1.50"},           {"Double", dbl, "1e3", "1e3"},
      {"Int64", int64, "+4930", "+4930"},        {"Currency", currency, "12.5", "'12.5'"},
      {"Boolean", boolean, "1", "'1'"},
  };
  for (const Case& c : cases) {
    RuntimeUnlockObject(m_record);
    m_record = ObjectDefinition::NewInstance(GetDatabaseRecordDefinition());
    Text name("v"), value(c.value);
    // The typed setter must come first, since a column keeps the type it is created with. A null
    // setter leaves the column to be created as text.
    if (c.typed) c.typed(m_record, name.s);
    setDatabaseRecordColumn(m_record, name.s, value.s);
    EXPECT_EQ(Insert("t"), std::string("insert into t(v) values (") + c.written + ")") << c.kind << " " << c.value;
  }
}

class ScrollableCursorTest : public database_test_support::DatabaseFolderTest {
 protected:
  void TearDown() override {
    // The context goes before the folder, so databases still open are closed while the base class
    // is intact.
    delete GetDBShutdownContext();
    DatabaseFolderTest::TearDown();
  }
};

TEST_F(ScrollableCursorTest, RowsByNumber) {
  InstallSQLInterpreter();
  RuntimeObject* item = NewFolderItem(string(Path("s.vdb").c_str()));
  RuntimeObject* db = newVORNDatabase(item);
  RuntimeUnlockObject(item);
  ASSERT_NE(db, nullptr);
  Execute(db, "CREATE TABLE t (id integer, name varchar, PRIMARY KEY (id))");
  // Each name holds a letter of two UTF-8 bytes, which shows that the text comes back byte for
  // byte.
  for (int i = 1; i <= 50; ++i)
    Execute(db, "INSERT INTO t (id, name) VALUES (" + std::to_string(i) + ", 'n\xC3\xA9" + std::to_string(i) + "')");
  RuntimeObject* set = Query(db, "SELECT id, name FROM t");
  RuntimeObject* cursor = ObjectDefinition::NewInstance(GetScrollableCursorDefinition());
  scrollableCursorConstructor(cursor, set);
  // The constructor has read the set through to its end, so the set has no current row left for
  // the caller.
  EXPECT_TRUE(cursorEOFGetter(set, 0));
  EXPECT_EQ(scrollableCursorGetCount(cursor), 50);
  // Rows count from 1 to the row count; a number on either side gives null.
  EXPECT_EQ(scrollableCursorGetRow(cursor, 0), nullptr);
  EXPECT_EQ(scrollableCursorGetRow(cursor, 51), nullptr);
  // Out of order on purpose: a jump forward, back to the first row and on to the last.
  for (int v : {37, 1, 50}) {
    RuntimeObject* row = scrollableCursorGetRow(cursor, v);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(getDatabaseRecordFieldCount(row), 2);
    EXPECT_EQ(Taken(getDatabaseRecordIndString(row, 1)), std::to_string(v));
    stringStorage* value = getDatabaseRecordIndString(row, 2);
    EXPECT_EQ(std::string(stringStorage::CString(value)), "n\xC3\xA9" + std::to_string(v));
    stringStorage::RemoveReference(value);
    // The values of such a row are found by position only, as its columns carry no names.
    EXPECT_EQ(AsDatabaseRecord(row)->columns->name, nullptr);
    RuntimeUnlockObject(row);
  }
  // The update keys name the table's key column.
  ASSERT_FALSE(AsScrollableCursor(cursor)->keyNames->empty());
  RuntimeUnlockObject(cursor);
  RuntimeUnlockObject(set);
  databaseClose(db);
  RuntimeUnlockObject(db);
}

}  // namespace database_record_test
