// The VORNDatabaseOldFormat class and the built-in engine's slots as the Database
// and RecordSet classes call them: Connect and CreateDatabaseFile (without a file,
// over an old file, on an interrupted transaction, while record sets are open),
// errors read through the Database, and rollback right after a creation.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/classes/DatabaseEntryPoints.h"
#include "database/classes/DatabaseObjects.h"
#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/engine/UserTables.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLInterpreter.h"
#include "files/items/FolderItem.h"
#include "runtime/app/RuntimeErrorAlert.h"

ObjectDefinition* GetVORNDatabaseOldFormatDefinition();
extern "C" {
int32_t VORNDatabaseConnect(RuntimeObject* self) noexcept;
int32_t VORNDatabaseCreateDatabaseFile(RuntimeObject* self) noexcept;
RuntimeObject* VORNDatabaseFolderItemGetter(RuntimeObject* self, int32_t) noexcept;
void VORNDatabaseFolderItemSetter(RuntimeObject* self, int32_t, RuntimeObject* file) noexcept;
}

namespace vorn_database_test {

std::string Taken(stringStorage* s) {
  std::string text(stringStorage::CString(s), size_t(stringStorage::Length(s)));
  stringStorage::RemoveReference(s);
  return text;
}

// A text record the test owns.
struct Owned {
  explicit Owned(const std::string& text)
      : s(stringStorage::FromBytes(text.data(), uint32_t(text.size()), kEncodingASCII)) {}
  ~Owned() { stringStorage::RemoveReference(s); }
  stringStorage* s;
};

class VORNDatabaseTest : public database_test_support::DatabaseFolderTest {
 protected:
  void TearDown() override {
    RuntimeUnlockObject(m_db);
    DatabaseFolderTest::TearDown();
  }
  RuntimeObject* MakeDatabase(const std::string& file) {
    m_db = ObjectDefinition::NewInstance(GetVORNDatabaseOldFormatDefinition());
    if (!file.empty()) {
      RuntimeObject* item = NewFolderItem(string(Path(file).c_str()));
      VORNDatabaseFolderItemSetter(m_db, 0, item);
      RuntimeUnlockObject(item);
    }
    return m_db;
  }
  const VORNdbEngineDefinition* Engine() { return AsDatabase(m_db)->engine; }
  dbDatabase Handle() { return AsDatabase(m_db)->handle; }

  void CreatePeople() {
    Owned table("people"), id("id"), name("name");
    dbColumnDefinition columns[2] = {{&columns[1], id.s, kColumnInt32, 0}, {nullptr, name.s, kColumnText, 1}};
    const uint8_t key[] = {0};
    Engine()->createTable(Handle(), table.s, columns, key, 1);
    ASSERT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
  }
  void AddPerson(const char* idText, const char* nameText) {
    Owned table("People"), id("id"), name("name"), idValue(idText), nameValue(nameText);
    dbRecordColumn columns[2] = {{&columns[1], id.s, idValue.s, 0}, {nullptr, name.s, nameValue.s, 0}};
    Engine()->addTableRecord(Handle(), table.s, columns);
  }
  // The rows of a record set, columns joined by "|".
  std::vector<std::string> Rows(RuntimeObject* set) {
    std::vector<std::string> rows;
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      std::string row;
      for (int32_t i = 1; i <= cursorFieldCount(set, 0); ++i) {
        RuntimeObject* field = cursorGetFieldByIndex(set, i);
        row += (i > 1 ? "|" : "") + Taken(cursorFieldStringValueGetter(field, 0));
        RuntimeUnlockObject(field);
      }
      rows.push_back(row);
    }
    return rows;
  }
  RuntimeObject* Select(const char* tableName) {
    Owned table(tableName), star("*");
    dbColumnListItem item = {nullptr, star.s};
    dbColumnListItem* list = &item;
    return Engine()->getTableCursor(Handle(), table.s, &list, nullptr);
  }

  RuntimeObject* m_db = nullptr;
};

TEST_F(VORNDatabaseTest, ConnectWithoutAFileSaysSo) {
  MakeDatabase("");
  EXPECT_EQ(Engine(), &vqdbEngineDefinition);
  EXPECT_EQ(VORNDatabaseFolderItemGetter(m_db, 0), nullptr);
  EXPECT_EQ(VORNDatabaseConnect(m_db), 0);
  EXPECT_TRUE(databaseErrorGetter(m_db, 0));
  EXPECT_EQ(Taken(databaseErrorStringGetter(m_db, 0)), "A Database file was not specified");
  EXPECT_EQ(VORNDatabaseCreateDatabaseFile(m_db), 0);
  // A file that is not a database does not connect and leaves the error as it was.
  database_test_support::WriteWhole(Path("junk"), std::string(100, 'j'));
  RuntimeObject* item = NewFolderItem(string(Path("junk").c_str()));
  VORNDatabaseFolderItemSetter(m_db, 0, item);
  RuntimeObject* got = VORNDatabaseFolderItemGetter(m_db, 0);
  EXPECT_EQ(got, item);
  RuntimeUnlockObject(got);
  RuntimeUnlockObject(item);
  EXPECT_EQ(VORNDatabaseConnect(m_db), 0);
  EXPECT_EQ(Taken(databaseErrorStringGetter(m_db, 0)), "A Database file was not specified");
}

TEST_F(VORNDatabaseTest, CreateOverAnOldFileWritesAndReadsThroughTheSlots) {
  database_test_support::WriteWhole(Path("d.vdb"), std::string(50000, 'x'));
  MakeDatabase("d.vdb");
  ASSERT_EQ(VORNDatabaseCreateDatabaseFile(m_db), 1);
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
  EXPECT_TRUE(Rows(databaseTableSchema(m_db)).empty());
  CreatePeople();
  AddPerson("1", "Ann");
  AddPerson("2", "");
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
  AddPerson("1", "Again");
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 2005);
  EXPECT_EQ(Taken(databaseErrorStringGetter(m_db, 0)), "Insert failed: primary key violation");
  Owned people("PEOPLE");
  RuntimeObject* schema = databaseFieldSchema(m_db, people.s);
  EXPECT_EQ(Rows(schema), (std::vector<std::string>{"id|3|true|true|0", "name|5|false|false|0"}));
  RuntimeUnlockObject(schema);
  RuntimeObject* set = Select("people");
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1|Ann", "2|"}));
  RuntimeUnlockObject(set);
  RuntimeObject* tables = databaseTableSchema(m_db);
  EXPECT_EQ(Rows(tables), std::vector<std::string>{"people"});
  RuntimeUnlockObject(tables);
  // Unknown names give nil with the engine's error.
  EXPECT_EQ(Select("nobody"), nullptr);
  EXPECT_EQ(Taken(databaseErrorStringGetter(m_db, 0)), "Unknown table nobody");
  databaseCommit(m_db);
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
  databaseClose(m_db);
  EXPECT_EQ(Handle(), nullptr);
  EXPECT_EQ(database_test_support::CheckFiles({Path("d.vdb")}), "");

  ASSERT_EQ(VORNDatabaseConnect(m_db), 1);
  set = Select("people");
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1|Ann", "2|"}));
  RuntimeUnlockObject(set);
}

// Rows inserted without an error, then Close on a disk that takes no more: the
// close's commit fails, and the Database says why (at quit, the alert does).
TEST_F(VORNDatabaseTest, CloseReportsACommitThatCannotBeWritten) {
  static std::vector<std::string> alerts;
  alerts.clear();
  RuntimeErrorAlertHook oldHook = SetRuntimeErrorAlertHook([](const RuntimeErrorReport& report) {
    alerts.push_back(report.message);
    return true;
  });
  for (bool atQuit : {false, true}) {
    SCOPED_TRACE(atQuit ? "at quit" : "Close");
    std::string file = atQuit ? "quit.vdb" : "full.vdb";
    RuntimeUnlockObject(m_db);
    MakeDatabase(file);
    ASSERT_EQ(VORNDatabaseCreateDatabaseFile(m_db), 1);
    CreatePeople();
    databaseCommit(m_db);
    for (int i = 0; i < 400; ++i) AddPerson(std::to_string(i).c_str(), std::string(100, 'p').c_str());
    ASSERT_EQ(databaseErrorCodeGetter(m_db, 0), 0);
    // The file may not grow past its first pages: the commit's page writes fail.
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    full.rlim_cur = 16 * 1024;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    if (atQuit)
      GetDBShutdownContext()->CloseAll();
    else
      databaseClose(m_db);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Handle(), nullptr);
    EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 2001);
    EXPECT_NE(Taken(databaseErrorStringGetter(m_db, 0)).find("failed"), std::string::npos);
    if (atQuit) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_NE(alerts[0].find("could not be saved"), std::string::npos) << alerts[0];
    } else {
      EXPECT_TRUE(alerts.empty());
    }
    // What the failed commit left is a file that opens and holds no half of it.
    ASSERT_EQ(VORNDatabaseConnect(m_db), 1);
    RuntimeObject* set = Select("people");
    EXPECT_TRUE(Rows(set).empty());
    RuntimeUnlockObject(set);
    databaseClose(m_db);
    EXPECT_EQ(database_test_support::CheckFiles({Path(file)}), "");
  }
  SetRuntimeErrorAlertHook(oldHook);
}

// A RecordSet on a row that an SQL UPDATE replaced since: DeleteRecord is
// refused, the Database says why, and the row stays with its new values.
TEST_F(VORNDatabaseTest, DeleteRecordOfARowReplacedMeanwhileIsRefused) {
  InstallSQLInterpreter();
  MakeDatabase("replaced.vdb");
  ASSERT_EQ(VORNDatabaseCreateDatabaseFile(m_db), 1);
  CreatePeople();
  AddPerson("1", "Ann");
  AddPerson("2", "Bob");
  RuntimeObject* set = Select("people");
  ASSERT_TRUE(set);
  cursorMoveNext(set);
  Owned update("UPDATE people SET name = 'Bea' WHERE id = 2");
  databaseSQLExecute(m_db, update.s);
  ASSERT_EQ(databaseErrorCodeGetter(m_db, 0), 0) << Taken(databaseErrorStringGetter(m_db, 0));
  cursorDeleteRecord(set);
  EXPECT_EQ(databaseErrorCodeGetter(m_db, 0), 2001);
  EXPECT_EQ(Taken(databaseErrorStringGetter(m_db, 0)), "The current row was changed or deleted by another cursor");
  RuntimeUnlockObject(set);
  set = Select("people");
  EXPECT_EQ(Rows(set), (std::vector<std::string>{"1|Ann", "2|Bea"}));
  RuntimeUnlockObject(set);
}

TEST_F(VORNDatabaseTest, RollbackRightAfterCreationLeavesAnOpenableFile) {
  MakeDatabase("r.vdb");
  ASSERT_EQ(VORNDatabaseCreateDatabaseFile(m_db), 1);
  CreatePeople();
  databaseRollback(m_db);
  // The table went with the rollback, and the engine forgot it too.
  RuntimeObject* tables = databaseTableSchema(m_db);
  EXPECT_TRUE(Rows(tables).empty());
  RuntimeUnlockObject(tables);
  CreatePeople();
  databaseClose(m_db);
  ASSERT_EQ(VORNDatabaseConnect(m_db), 1);
  tables = databaseTableSchema(m_db);
  EXPECT_EQ(Rows(tables), std::vector<std::string>{"people"});
  RuntimeUnlockObject(tables);
}

TEST_F(VORNDatabaseTest, ConnectRecoversAnInterruptedTransactionAndClosesOldSets) {
  {
    vqdbError error;
    auto db = vqdbCreateDatabase(Path("i.vdb"), error);
    ASSERT_TRUE(db) << error.message;
    db->CreateTable("kept", {{"x", 3}}, {});
    ASSERT_TRUE(db->Close());
    std::unique_ptr<vqdbFile> file = vqdbFile::Open(Path("i.vdb"), error);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->CreateTable("999"));
    ASSERT_TRUE(file->InTransaction());
    // Dropped without Close: the file is left as a crash leaves it.
  }
  MakeDatabase("i.vdb");
  ASSERT_EQ(VORNDatabaseConnect(m_db), 1);
  // A set of the database, as SQLSelect makes them, and one the engine made alone.
  RuntimeObject* set = Select("kept");
  ASSERT_TRUE(set);
  KeepResultStatement(set, m_db, nullptr);
  RuntimeObject* tables = databaseTableSchema(m_db);
  ASSERT_TRUE(tables);
  EXPECT_FALSE(cursorEOFGetter(tables, 0));
  // Connecting again closes the first set: it held the old connection's table.
  // The other one's rows end with the old connection.
  ASSERT_EQ(VORNDatabaseConnect(m_db), 1);
  EXPECT_EQ(AsRecordSet(set)->handle, nullptr);
  EXPECT_TRUE(Rows(set).empty());
  RuntimeUnlockObject(set);
  cursorMoveNext(tables);
  EXPECT_TRUE(cursorEOFGetter(tables, 0));
  RuntimeUnlockObject(tables);
  ASSERT_EQ(VORNDatabaseCreateDatabaseFile(m_db), 1);
  tables = databaseTableSchema(m_db);
  EXPECT_TRUE(Rows(tables).empty());
  RuntimeUnlockObject(tables);
}

}  // namespace vorn_database_test
