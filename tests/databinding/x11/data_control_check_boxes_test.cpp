// Check boxes bound to number, Boolean and text columns of a built-in database:
// the truth a box holds is written by the column's type (1 or 0 to a number
// column, true or false to a Boolean one, the text "true" or "false" to a text
// one) on Update from a row whose columns are NULL or hold a value, and on
// Insert; no write is refused.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <string>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/fields/EditFieldObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/x11/DatabaseAlerts.h"
#include "files/items/FolderItem.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/DesignedWindow.h"
#include "support/StringText.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/WindowObject.h"

namespace data_control_check_boxes_test {

using database_alerts::gAlerts;

RuntimeObject* gDatabase = nullptr;
RuntimeObject* gData = nullptr;
RuntimeObject* gTag = nullptr;
// The columns the boxes are bound to, in the order Stored reads them.
const char* const kColumns[] = {"bs", "bi", "bd", "bf", "bb", "bt"};
RuntimeObject* gBoxes[6] = {};

extern "C" {
void BoxesLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 320, 400);
  w->visible = 1;
}
void BoxesCreateControls(RuntimeObject* window) {
  gData = designed::Place(GetDataControlDefinition(), window, "Boxes", 10);
  DataControlDBSetter(gData, 0, gDatabase);
  DataControlTableNameSetter(gData, 0, string("b").Storage());
  string source("Boxes");
  gTag = designed::Place(GetEditFieldDefinition(), window, "Tag", 50);
  EditDataSourceSetter(gTag, 0, source.Storage());
  EditDataFieldSetter(gTag, 0, string("tag").Storage());
  for (int i = 0; i < 6; ++i) {
    gBoxes[i] = designed::Place(GetCheckBoxDefinition(), window, kColumns[i], 90 + 30 * i);
    CheckBoxDataSourceSetter(gBoxes[i], 0, source.Storage());
    CheckBoxDataFieldSetter(gBoxes[i], 0, string(kColumns[i]).Storage());
  }
}
}

RuntimeClass* WindowDesign() {
  static RuntimeClass* design = designed::WindowDesign("CheckBoxesWindow", &BoxesLayout, &BoxesCreateControls);
  return design;
}

class BoundCheckBoxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    char pattern[] = "/tmp/vq_check_boxes_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    RuntimeObject* item = NewFolderItem(string((mFolder + "/b.vdb").c_str()));
    gDatabase = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(gDatabase, nullptr);
    Execute("CREATE TABLE b (tag VARCHAR, bs SMALLINT, bi INTEGER, bd DOUBLE, bf FLOAT, bb BOOLEAN, bt VARCHAR)");
    mWindow = designed::OpenWindow(WindowDesign());
    SetMessageDialogRunner(&database_alerts::CaptureAlert);
    gAlerts.clear();
  }

  void TearDown() override {
    SetMessageDialogRunner(nullptr);
    designed::CloseWindow(mWindow);
    for (RuntimeObject** o : {&gData, &gTag, &gDatabase}) {
      RuntimeUnlockObject(*o);
      *o = nullptr;
    }
    for (RuntimeObject*& box : gBoxes) {
      RuntimeUnlockObject(box);
      box = nullptr;
    }
    system(("rm -rf " + mFolder).c_str());
  }

  static void Execute(const char* sql) {
    databaseSQLExecute(gDatabase, string(sql).Storage());
    ASSERT_EQ(databaseErrorCodeGetter(gDatabase, 0), 0) << sql;
  }

  // The bound columns of the rows tagged so, "|" between rows.
  static std::string Stored(const char* tag) {
    databaseCommit(gDatabase);
    std::string rows;
    const std::string sql = std::string("SELECT bs, bi, bd, bf, bb, bt FROM b WHERE tag = '") + tag + "'";
    RuntimeObject* set = databaseSQLSelect(gDatabase, string(sql.c_str()).Storage());
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      std::string row;
      for (int32_t i = 1; i <= 6; ++i) {
        RuntimeObject* field = cursorGetFieldByIndex(set, i);
        row += (i > 1 ? " " : "") + TakeText(cursorFieldStringValueGetter(field, 0));
        RuntimeUnlockObject(field);
      }
      rows += (rows.empty() ? "" : "|") + row;
    }
    RuntimeUnlockObject(set);
    return rows;
  }

  static void Query() {
    DataControlQuerySetter(gData, 0, string("SELECT * FROM b").Storage());
    DataControlRunQuery(gData);
  }

  static void Check(bool value) {
    for (RuntimeObject* box : gBoxes) checkBoxValueSetter(box, 0, value ? 1 : 0);
  }

  std::string mFolder;
  RuntimeObject* mWindow = nullptr;
};

const char kChecked[] = "1 1 1 1 true true";
const char kCleared[] = "0 0 0 0 false false";

// Update from a row whose bound columns are NULL, then from the row the first
// Update wrote, back and forth.
TEST_F(BoundCheckBoxes, UpdateWritesTheBoxesTruthByTheColumnsType) {
  Execute("INSERT INTO b (tag) VALUES ('row')");
  for (const bool value : {true, false, true}) {
    SCOPED_TRACE(value ? "checked" : "cleared");
    Query();
    Check(value);
    DataControlUpdateRecord(gData);
    EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
    gAlerts.clear();
    EXPECT_EQ(Stored("row"), value ? kChecked : kCleared);
  }
}

// Insert of a new record, the boxes checked and cleared.
TEST_F(BoundCheckBoxes, InsertWritesTheBoxesTruthByTheColumnsType) {
  for (const bool value : {true, false}) {
    SCOPED_TRACE(value ? "checked" : "cleared");
    Query();
    DataControlNewRecord(gData);
    editTextSetter(gTag, 0, string(value ? "on" : "off").Storage());
    Check(value);
    DataControlAddNewRecord(gData);
    EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
    gAlerts.clear();
    EXPECT_EQ(Stored(value ? "on" : "off"), value ? kChecked : kCleared);
  }
}

}  // namespace data_control_check_boxes_test
