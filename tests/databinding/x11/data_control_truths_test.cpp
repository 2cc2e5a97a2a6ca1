// Truths written through controls bound to number and Boolean columns of a
// built-in database: a check box stores 1 or 0 in an Integer or Smallint
// column and True or False in a Boolean one, on Insert and on Update; a list
// box and a static text showing a truth ("t", "1", "-1", "f", "0") store it in
// a Boolean column as a check box reads it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <string>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/display/StaticTextObject.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListboxObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/datacontrol/TypedNumbers.h"
#include "databinding/x11/DatabaseAlerts.h"
#include "files/items/FolderItem.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/DesignedWindow.h"
#include "support/StringText.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/WindowObject.h"

namespace data_control_truths_test {

using database_alerts::gAlerts;

RuntimeObject* gDatabase = nullptr;
RuntimeObject* gData = nullptr;
RuntimeObject* gTag = nullptr;
// Check boxes on an Integer, a Smallint and a Boolean column; a list box and
// a static text on Boolean columns.
RuntimeObject* gBoxes[3] = {};
RuntimeObject* gList = nullptr;
RuntimeObject* gLabel = nullptr;
const char* const kListRows[] = {"t", "1", "-1", "f", "0"};

extern "C" {
void TruthsLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 320, 400);
  w->visible = 1;
}
void TruthsCreateControls(RuntimeObject* window) {
  gData = designed::Place(GetDataControlDefinition(), window, "Truths", 10);
  DataControlDBSetter(gData, 0, gDatabase);
  DataControlTableNameSetter(gData, 0, string("t").Storage());
  string source("Truths");
  gTag = designed::Place(GetEditFieldDefinition(), window, "Tag", 50);
  EditDataSourceSetter(gTag, 0, source.Storage());
  EditDataFieldSetter(gTag, 0, string("tag").Storage());
  const char* columns[] = {"i", "s", "b"};
  for (int k = 0; k < 3; ++k) {
    gBoxes[k] = designed::Place(GetCheckBoxDefinition(), window, (std::string("Box") + columns[k]).c_str(), 90 + 40 * k);
    CheckBoxDataSourceSetter(gBoxes[k], 0, source.Storage());
    CheckBoxDataFieldSetter(gBoxes[k], 0, string(columns[k]).Storage());
  }
  gList = designed::Place(GetListboxDefinition(), window, "List", 210);
  ListboxDataSourceSetter(gList, 0, source.Storage());
  ListboxDataFieldSetter(gList, 0, string("lb").Storage());
  gLabel = designed::Place(GetStaticTextDefinition(), window, "Label", 250);
  StaticTextDataSourceSetter(gLabel, 0, source.Storage());
  StaticTextDataFieldSetter(gLabel, 0, string("sb").Storage());
}
}

RuntimeClass* WindowDesign() {
  static RuntimeClass* design = designed::WindowDesign("TruthsWindow", &TruthsLayout, &TruthsCreateControls);
  return design;
}

class BoundTruths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    char pattern[] = "/tmp/vq_truths_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    RuntimeObject* item = NewFolderItem(string((mFolder + "/t.vdb").c_str()));
    gDatabase = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(gDatabase, nullptr);
    Execute("CREATE TABLE t (tag VARCHAR, i INTEGER, s SMALLINT, b BOOLEAN, lb BOOLEAN, sb BOOLEAN)");
    Execute("INSERT INTO t (tag, i, s, b, lb, sb) VALUES ('row', 0, 0, false, false, false)");
    mWindow = designed::OpenWindow(WindowDesign());
    for (const char* row : kListRows) RuntimeListAddRow(gList, string(row).Storage());
    SetMessageDialogRunner(&database_alerts::CaptureAlert);
    gAlerts.clear();
  }

  void TearDown() override {
    SetMessageDialogRunner(nullptr);
    designed::CloseWindow(mWindow);
    for (RuntimeObject** o : {&gData, &gTag, &gBoxes[0], &gBoxes[1], &gBoxes[2], &gList, &gLabel, &gDatabase}) {
      RuntimeUnlockObject(*o);
      *o = nullptr;
    }
    system(("rm -rf " + mFolder).c_str());
  }

  static void Execute(const char* sql) {
    databaseSQLExecute(gDatabase, string(sql).Storage());
    ASSERT_EQ(databaseErrorCodeGetter(gDatabase, 0), 0) << sql;
  }
  static void Query() {
    DataControlQuerySetter(gData, 0, string("SELECT * FROM t").Storage());
    DataControlRunQuery(gData);
  }
  // The row's columns i, s, b, lb and sb as the engine reads them back, with
  // Booleans as a check box reads them.
  static std::string Stored(const char* tag) {
    databaseCommit(gDatabase);
    std::string row;
    const std::string sql = std::string("SELECT i, s, b, lb, sb FROM t WHERE tag = '") + tag + "'";
    RuntimeObject* set = databaseSQLSelect(gDatabase, string(sql.c_str()).Storage());
    for (int32_t i = 1; set && !cursorEOFGetter(set, 0) && i <= 5; ++i) {
      RuntimeObject* field = cursorGetFieldByIndex(set, i);
      const std::string text = TakeText(cursorFieldStringValueGetter(field, 0));
      RuntimeUnlockObject(field);
      row += (i > 1 ? " " : "") + (i <= 2 ? text : std::string(FieldIsTrue(string(text.c_str())) ? "T" : "F"));
    }
    RuntimeUnlockObject(set);
    return row;
  }

  std::string mFolder;
  RuntimeObject* mWindow = nullptr;
};

TEST_F(BoundTruths, CheckBoxesStoreNumbersInNumberColumns) {
  for (bool insert : {false, true}) {
    for (bool value : {true, false}) {
      SCOPED_TRACE(std::string(insert ? "Insert " : "Update ") + (value ? "checked" : "unchecked"));
      Query();
      const char* tag = insert ? (value ? "new1" : "new0") : "row";
      if (insert) {
        DataControlNewRecord(gData);
        editTextSetter(gTag, 0, string(tag).Storage());
      }
      // From the other value first, so that each box changes.
      for (RuntimeObject* box : gBoxes) checkBoxValueSetter(box, 0, !value);
      for (RuntimeObject* box : gBoxes) checkBoxValueSetter(box, 0, value);
      if (insert) DataControlAddNewRecord(gData);
      else DataControlUpdateRecord(gData);
      EXPECT_TRUE(gAlerts.empty());
      gAlerts.clear();
      const std::string stored = Stored(tag);
      EXPECT_EQ(stored.substr(0, 6), value ? "1 1 T " : "0 0 F ");
    }
  }
}

TEST_F(BoundTruths, AListBoxAndAStaticTextStoreTruthsInBooleanColumns) {
  for (const char* shown : kListRows) {
    for (bool insert : {false, true}) {
      SCOPED_TRACE(std::string(insert ? "Insert " : "Update ") + shown);
      Execute("UPDATE t SET lb = false, sb = false WHERE tag = 'row'");
      Query();
      const std::string tag = insert ? std::string("new") + shown : std::string("row");
      if (insert) {
        DataControlNewRecord(gData);
        editTextSetter(gTag, 0, string(tag.c_str()).Storage());
      }
      int32_t index = 0;
      while (std::string(kListRows[index]) != shown) ++index;
      listSelectionSetter(gList, 0, index);
      staticCaptionSetter(gLabel, 0, string(shown).Storage());
      if (insert) DataControlAddNewRecord(gData);
      else DataControlUpdateRecord(gData);
      EXPECT_TRUE(gAlerts.empty());
      gAlerts.clear();
      const std::string stored = Stored(tag.c_str());
      const bool truth = std::string(shown) != "f" && std::string(shown) != "0";
      ASSERT_GE(stored.size(), 3u);
      EXPECT_EQ(stored.substr(stored.size() - 3), truth ? "T T" : "F F");
    }
  }
}

}  // namespace data_control_truths_test

namespace data_control_truths_test {

// A field that shows the row's text otherwise than it is (a length limit cuts
// it) holds nothing the user typed: a write of another control leaves the
// row's text as it is. Typed back to what it showed, it is no change either;
// typed anew, it is written.
TEST_F(BoundTruths, AFieldShowingTheRowOtherwiseWritesOnlyWhatIsTyped) {
  auto tagStored = [] {
    databaseCommit(gDatabase);
    RuntimeObject* set = databaseSQLSelect(gDatabase, string("SELECT tag FROM t").Storage());
    RuntimeObject* field = set ? cursorGetFieldByIndex(set, 1) : nullptr;
    const std::string text = field ? TakeText(cursorFieldStringValueGetter(field, 0)) : std::string();
    RuntimeUnlockObject(field);
    RuntimeUnlockObject(set);
    return text;
  };
  editLimitTextSetter(gTag, 0, 2);
  const struct {
    const char* typed;  // nullptr: nothing typed
    const char* stored;
  } cases[] = {{nullptr, "row"}, {"xy", "xy"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "untyped");
    Execute("UPDATE t SET tag = 'row', i = 0");
    Query();
    ASSERT_EQ(TakeText(editTextGetter(gTag, 0)), "ro");
    if (c.typed) {
      editTextSetter(gTag, 0, string("zz").Storage());
      editTextSetter(gTag, 0, string("ro").Storage());
      DataControlUpdateRecord(gData);
      EXPECT_EQ(tagStored(), "row") << "typed back to what it showed";
      editTextSetter(gTag, 0, string(c.typed).Storage());
    }
    checkBoxValueSetter(gBoxes[0], 0, 1);
    DataControlUpdateRecord(gData);
    EXPECT_TRUE(gAlerts.empty());
    gAlerts.clear();
    EXPECT_EQ(tagStored(), c.stored);
  }
}

}  // namespace data_control_truths_test
