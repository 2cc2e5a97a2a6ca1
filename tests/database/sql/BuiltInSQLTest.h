// A fixture for SQL on the built-in engine: a database in a fresh folder with
// the interpreter installed, statements that must succeed, and queries' rows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/engine/DatabaseTestSupport.h"
#include "database/engine/EngineSlots.h"
#include "database/interface/ShutdownContext.h"
#include "database/sql/SQLInterpreter.h"
#include "database/sql/SQLTestSupport.h"
#include "files/items/FolderItem.h"

namespace sql_test_support {

class BuiltInSQLTest : public database_test_support::DatabaseFolderTest {
 protected:
  void SetUp() override {
    DatabaseFolderTest::SetUp();
    InstallSQLInterpreter();
    m_db = NewDatabase("sql.vdb");
    ASSERT_NE(m_db, nullptr);
  }
  void TearDown() override {
    databaseClose(m_db);
    RuntimeUnlockObject(m_db);
    delete GetDBShutdownContext();
    DatabaseFolderTest::TearDown();
  }
  // A new, empty database of the built-in engine in the test's folder, or the
  // one there opened again.
  RuntimeObject* NewDatabase(const std::string& name) { return Database(name, newVORNDatabase); }
  RuntimeObject* OpenDatabase(const std::string& name) { return Database(name, openVORNDatabase); }
  RuntimeObject* Database(const std::string& name, RuntimeObject* (*make)(RuntimeObject*) noexcept) {
    RuntimeObject* item = NewFolderItem(string(Path(name).c_str()));
    RuntimeObject* db = make(item);
    RuntimeUnlockObject(item);
    return db;
  }
  // Commits, closes the database and opens its file again.
  void Reopen(const std::string& name = "sql.vdb") {
    Run("COMMIT");
    databaseClose(m_db);
    RuntimeUnlockObject(m_db);
    m_db = OpenDatabase(name);
    ASSERT_NE(m_db, nullptr);
  }
  void Run(const std::string& sql) {
    Execute(m_db, sql);
    ASSERT_EQ(ErrorCode(m_db), 0) << sql << ": " << ErrorText(m_db);
  }
  std::vector<std::string> Sel(const std::string& sql) {
    std::vector<std::string> rows = Select(m_db, sql);
    EXPECT_EQ(ErrorCode(m_db), 0) << sql << ": " << ErrorText(m_db);
    return rows;
  }

  RuntimeObject* m_db = nullptr;
};

}  // namespace sql_test_support
