// A DataControl pair window (DataControlPair.h) over a new built-in database
// per case whose table "people" (id, name, born) has the key id or none, for
// the DataControl's tests on the built-in engine.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/datacontrol/DataControlPane.h"
#include "databinding/x11/DataControlPair.h"
#include "files/items/FolderItem.h"

namespace people_table {

class PeopleTable : public data_control_pair::PairWindow {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PairWindow::SetUp());
    char pattern[] = "/tmp/vq_datacontrol_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    PairWindow::TearDown();
    CloseDatabase();
    system(("rm -rf " + mFolder).c_str());
  }

  void CloseDatabase() {
    if (mDatabase) RuntimeUnlockObject(mDatabase);
    mDatabase = nullptr;
  }
  // A new database whose table people has the key given (a column list) or none.
  void NewTable(const char* key) {
    CloseDatabase();
    RuntimeObject* item = NewFolderItem(string((mFolder + "/people" + std::to_string(++mFiles) + ".vdb").c_str()));
    mDatabase = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(mDatabase, nullptr);
    Execute(std::string("CREATE TABLE people (id INTEGER, name VARCHAR, born DATE") +
            (key ? std::string(", PRIMARY KEY (") + key + ")" : std::string()) + ")");
  }
  void Execute(const std::string& sql) {
    databaseSQLExecute(mDatabase, string(sql.c_str()).Storage());
    ASSERT_EQ(databaseErrorCodeGetter(mDatabase, 0), 0) << sql;
  }
  void Add(int id, const std::string& name) {
    Execute("INSERT INTO people (id, name, born) VALUES (" + std::to_string(id) + ", '" + name + "', '2000-01-01')");
  }
  // Side A walks the query.
  void Run(const char* query) { Open(data_control_pair::gA, mDatabase, query); }
  static std::string ShownName() { return TakeText(editTextGetter(data_control_pair::gA.nameField, 0)); }
  // The table's names in the order of a walk of it, once the changes made
  // through the control's record set are in.
  std::vector<std::string> Names() {
    databaseCommit(mDatabase);
    return TableOrder();
  }
  // The names of the table's rows in the order a walk of it meets them now.
  std::vector<std::string> TableOrder() { return Walk("SELECT name FROM people", 1); }
  // The rows of the query in the order a walk of it meets them now, each its
  // first columns' texts joined by spaces.
  std::vector<std::string> Walk(const char* query, int32_t columns) {
    std::vector<std::string> rows;
    RuntimeObject* set = databaseSQLSelect(mDatabase, string(query).Storage());
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      std::string row;
      for (int32_t i = 1; i <= columns; ++i) {
        RuntimeObject* field = cursorGetFieldByIndex(set, i);
        row += (i > 1 ? " " : "") + TakeText(cursorFieldStringValueGetter(field, 0));
        RuntimeUnlockObject(field);
      }
      rows.push_back(row);
    }
    RuntimeUnlockObject(set);
    return rows;
  }
  static DataControl* PaneOfA() { return dynamic_cast<DataControl*>(AsControl(data_control_pair::gA.data)->pane); }

  RuntimeObject* mDatabase = nullptr;
  std::string mFolder;
  int mFiles = 0;
};

}  // namespace people_table
