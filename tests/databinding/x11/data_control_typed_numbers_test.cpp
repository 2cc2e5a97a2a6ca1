// Numbers typed into the controls bound to number columns of a built-in
// database, on every road a typed text takes to the engine (Update, Insert
// with the record set open, NewRecord then Insert, a second Insert), through an
// edit field and a combo box each bound to a Double and an Integer column, in
// the C locale, where the decimal point is a comma and where it takes two
// bytes: what the engine stores is the number typed, read as the language's
// CDbl reads it in that locale, or the write is refused with one database
// alert and nothing stored. Truths typed into a Boolean column are stored as a
// bound check box reads them, or refused alike.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <clocale>
#include <string>
#include <vector>

#include "controls/fields/EditFieldObject.h"
#include "controls/popups/PopupMenuObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/x11/DatabaseAlerts.h"
#include "files/items/FolderItem.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/DesignedWindow.h"
#include "support/StringText.h"
#include "runtime/loop/MainLoop.h"
#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"
#include "windows/panes/ControlObject.h"
#include "windows/views/WindowObject.h"

namespace data_control_typed_numbers_test {

using database_alerts::gAlerts;

RuntimeObject* gDatabase = nullptr;
RuntimeObject* gData = nullptr;
RuntimeObject* gTag = nullptr;
// The typed controls: an edit field and a combo box on a Double column each,
// and on an Integer column each.
struct Typed {
  const char* name;
  const char* column;
  bool combo;
  RuntimeObject* control;
};
Typed gTyped[] = {{"Ed", "ed", false, nullptr},
                  {"Ei", "ei", false, nullptr},
                  {"Cd", "cd", true, nullptr},
                  {"Ci", "ci", true, nullptr}};
// An edit field and a combo box on a Boolean column each.
Typed gTruths[] = {{"Eb", "eb", false, nullptr}, {"Cb", "cb", true, nullptr}};

extern "C" {
void NumbersLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 320, 400);
  w->visible = 1;
}
void NumbersCreateControls(RuntimeObject* window) {
  gData = designed::Place(GetDataControlDefinition(), window, "Numbers", 10);
  DataControlDBSetter(gData, 0, gDatabase);
  DataControlTableNameSetter(gData, 0, string("n").Storage());
  string source("Numbers");
  gTag = designed::Place(GetEditFieldDefinition(), window, "Tag", 50);
  EditDataSourceSetter(gTag, 0, source.Storage());
  EditDataFieldSetter(gTag, 0, string("tag").Storage());
  int left = 90;
  for (Typed* list : {gTyped + 0, gTyped + 1, gTyped + 2, gTyped + 3, gTruths + 0, gTruths + 1}) {
    Typed& t = *list;
    t.control = designed::Place(t.combo ? GetComboBoxDefinition() : GetEditFieldDefinition(), window, t.name, left);
    // A field of several lines keeps the line ends typed or pasted into it.
    if (!t.combo) reinterpret_cast<EditFieldObject*>(t.control)->multiLine = 1;
    if (t.combo) {
      PopupDataSourceSetter(t.control, 0, source.Storage());
      PopupDataFieldSetter(t.control, 0, string(t.column).Storage());
    } else {
      EditDataSourceSetter(t.control, 0, source.Storage());
      EditDataFieldSetter(t.control, 0, string(t.column).Storage());
    }
    left += 40;
  }
}
}

RuntimeClass* WindowDesign() {
  static RuntimeClass* design = designed::WindowDesign("TypedNumbersWindow", &NumbersLayout, &NumbersCreateControls);
  return design;
}

void SetText(RuntimeObject* control, bool combo, const std::string& text) {
  string s(text.c_str(), uint32_t(text.size()), kEncodingUTF8);
  if (combo)
    RuntimeComboBoxTextSetter(control, 0, s.Storage());
  else
    editTextSetter(control, 0, s.Storage());
}

class BoundTypedNumbers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mLocale = setlocale(LC_ALL, nullptr);
    char pattern[] = "/tmp/vq_typed_numbers_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    RuntimeObject* item = NewFolderItem(string((mFolder + "/n.vdb").c_str()));
    gDatabase = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(gDatabase, nullptr);
    Execute("CREATE TABLE n (tag VARCHAR, ed DOUBLE, ei INTEGER, cd DOUBLE, ci INTEGER, eb BOOLEAN, cb BOOLEAN)");
    mWindow = designed::OpenWindow(WindowDesign());
    SetMessageDialogRunner(&database_alerts::CaptureAlert);
    gAlerts.clear();
  }

  void TearDown() override {
    setlocale(LC_ALL, mLocale.c_str());
    SetMessageDialogRunner(nullptr);
    designed::CloseWindow(mWindow);
    for (RuntimeObject** o : {&gData, &gTag, &gDatabase}) {
      RuntimeUnlockObject(*o);
      *o = nullptr;
    }
    for (Typed* list : {gTyped + 0, gTyped + 1, gTyped + 2, gTyped + 3, gTruths + 0, gTruths + 1}) {
      RuntimeUnlockObject(list->control);
      list->control = nullptr;
    }
    system(("rm -rf " + mFolder).c_str());
  }

  static void Execute(const char* sql) {
    databaseSQLExecute(gDatabase, string(sql).Storage());
    ASSERT_EQ(databaseErrorCodeGetter(gDatabase, 0), 0) << sql;
  }

  // The columns ed, ei, cd, ci (or others) of the rows tagged so, "|" between rows.
  static std::string Stored(const char* tag, const char* columns = "ed, ei, cd, ci", int32_t count = 4) {
    databaseCommit(gDatabase);
    std::string rows;
    const std::string sql = std::string("SELECT ") + columns + " FROM n WHERE tag = '" + tag + "'";
    RuntimeObject* set = databaseSQLSelect(gDatabase, string(sql.c_str()).Storage());
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      std::string row;
      for (int32_t i = 1; i <= count; ++i) {
        RuntimeObject* field = cursorGetFieldByIndex(set, i);
        row += (i > 1 ? " " : "") + TakeText(cursorFieldStringValueGetter(field, 0));
        RuntimeUnlockObject(field);
      }
      rows += (rows.empty() ? "" : "|") + row;
    }
    RuntimeUnlockObject(set);
    return rows;
  }

  std::string mLocale;
  std::string mFolder;
  RuntimeObject* mWindow = nullptr;
};

struct Road {
  const char* what;
  const char* tag;  // the row the typed values go to
  void (*before)();  // from a query of the one row 'row'
  void (*write)();
};

void Query() {
  DataControlQuerySetter(gData, 0, string("SELECT * FROM n").Storage());
  DataControlRunQuery(gData);
}

const Road kRoads[] = {
    {"Update", "row", [] {}, [] { DataControlUpdateRecord(gData); }},
    {"Insert with the set open", "new", [] { SetText(gTag, false, "new"); },
     [] { DataControlAddNewRecord(gData); }},
    {"NewRecord then Insert", "new",
     [] {
       DataControlNewRecord(gData);
       SetText(gTag, false, "new");
     },
     [] { DataControlAddNewRecord(gData); }},
    {"a second Insert", "new",
     [] {
       DataControlNewRecord(gData);
       SetText(gTag, false, "first");
       for (const Typed& t : gTyped) SetText(t.control, t.combo, "1");
       DataControlAddNewRecord(gData);
       SetText(gTag, false, "new");
     },
     [] { DataControlAddNewRecord(gData); }},
};

// "@" in a text stands for the locale's decimal point; stored is what the
// Double and the Integer column hold then, nil when the write is refused.
struct Text {
  const char* typed;
  const char* stored[3];  // in C, de_DE, ps_AF
};
const char* const kLocales[] = {"C", "de_DE.UTF-8", "ps_AF.UTF-8"};
const char* const kPoints[] = {".", ",", "\xD9\xAB"};

const Text kTexts[] = {
    // The database's form, which German reads as another number (its "." marks
    // groups: CDbl reads 275 there): refused there.
    {"2.75", {"2.75 2", nullptr, "2.75 2"}},
    {"-1.5e1", {"-15 -15", nullptr, "-15 -15"}},
    {" -1@5", {"-1.5 -1", "-1.5 -1", "-1.5 -1"}},
    {"12@7e1", {"127 127", "127 127", "127 127"}},
    {"1e3", {"1000 1000", "1000 1000", "1000 1000"}},
    // Line ends and white space after the number: a pasted line, a field of several lines.
    {"5\n", {"5 5", "5 5", "5 5"}},
    {"2.75\r\n", {"2.75 2", nullptr, "2.75 2"}},
    {"2@75\r\n", {"2.75 2", "2.75 2", "2.75 2"}},
    {"7\r", {"7 7", "7 7", "7 7"}},
    {"3 \t", {"3 3", "3 3", "3 3"}},
    // What the engine reads otherwise than the number shown, or cuts short.
    {"12abc", {}},
    {"0x10", {}},
    {"0X1A", {}},
    {"0x1p4", {}},
    {"\n5", {}},
    {"\v5", {}},
    {"inf", {}},
    {"1@5@2", {}},
    // Groups of the locale: read as another number than the database's form reads.
    {"1.500", {"1.5 1", nullptr, "1.5 1"}},
    {"1,500", {nullptr, "1.5 1", nullptr}},
};

std::string WithPoint(const char* text, const char* point) {
  std::string s;
  for (const char* p = text; *p; ++p) s += *p == '@' ? std::string(point) : std::string(1, *p);
  return s;
}

TEST_F(BoundTypedNumbers, StoreTheNumberTypedOrAreRefused) {
  for (size_t l = 0; l < 3; ++l) {
    ASSERT_NE(setlocale(LC_ALL, kLocales[l]), nullptr) << kLocales[l] << " is not installed (scripts/setup.sh makes it)";
    for (const Road& road : kRoads) {
      for (const Text& text : kTexts) {
        const std::string typed = WithPoint(text.typed, kPoints[l]);
        SCOPED_TRACE(std::string(kLocales[l]) + ", " + road.what + ", typed '" + typed + "'");
        Execute("DELETE FROM n");
        Execute("INSERT INTO n (tag, ed, ei, cd, ci) VALUES ('row', 9.5, 9, 9.5, 9)");
        Query();
        road.before();
        gAlerts.clear();
        for (const Typed& t : gTyped) SetText(t.control, t.combo, typed);
        road.write();
        const char* stored = text.stored[l];
        if (stored) {
          EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
          const std::string values = std::string(stored) + " " + stored;
          EXPECT_EQ(Stored(road.tag), values);
        } else {
          ASSERT_NO_FATAL_FAILURE(database_alerts::ExpectRefusals(1, 2003));
          EXPECT_EQ(Stored(road.tag), std::string(road.tag) == "row" ? "9.5 9 9.5 9" : "");
          for (const Typed& t : gTyped) {
            const std::string shown =
                TakeText(t.combo ? RuntimeComboBoxTextGetter(t.control, 0) : editTextGetter(t.control, 0));
            EXPECT_EQ(shown, typed) << t.name << " keeps what was typed";
          }
        }
        gAlerts.clear();
      }
    }
  }
}

// An infinity or NaN typed by its name into the Double columns is stored as
// the engine stores the same text written by a statement, on every road; the
// Integer columns take a number (they refuse the names, as their engine does).
TEST_F(BoundTypedNumbers, DoubleColumnsTakeInfinitiesByName) {
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
    for (const Road& road : kRoads) {
      for (const char* typed : {"inf", "-Infinity", "NaN\n"}) {
        SCOPED_TRACE(std::string(locale) + ", " + road.what + ", typed '" + typed + "'");
        Execute("DELETE FROM n");
        Execute("INSERT INTO n (tag, ed, ei, cd, ci) VALUES ('row', 9.5, 9, 9.5, 9)");
        const std::string reference =
            std::string("INSERT INTO n (tag, ed, ei, cd, ci) VALUES ('ref', '") + typed + "', 1, '" + typed + "', 1)";
        Execute(reference.c_str());
        const std::string expected = Stored("ref");
        Execute("DELETE FROM n WHERE tag = 'ref'");
        Query();
        road.before();
        gAlerts.clear();
        for (const Typed& t : gTyped) SetText(t.control, t.combo, std::string(t.column)[1] == 'd' ? typed : "1");
        road.write();
        EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
        EXPECT_EQ(Stored(road.tag), expected);
        gAlerts.clear();
      }
    }
  }
}

// Truths typed into the edit field and the combo box on the Boolean columns,
// on every road: stored as a bound check box reads them ("1", "-1", "t",
// "True " and "true" with a line end are true), or refused with the alert.
TEST_F(BoundTypedNumbers, TruthsTypedIntoABooleanColumn) {
  const struct {
    const char* typed;
    const char* stored;  // both columns; nil: refused
  } truths[] = {
      {"1", "true true"},      {"t", "true true"},       {"-1", "true true"},   {"True ", "true true"},
      {"true\n", "true true"}, {"0", "false false"},     {"F", "false false"}, {"false\r\n", "false false"},
      {"yes", nullptr},        {"2 apples", nullptr},
  };
  for (const Road& road : kRoads) {
    for (const auto& truth : truths) {
      SCOPED_TRACE(std::string(road.what) + ", typed '" + truth.typed + "'");
      Execute("DELETE FROM n");
      Execute("INSERT INTO n (tag, ed, ei, cd, ci, eb, cb) VALUES ('row', 9.5, 9, 9.5, 9, 'false', 'false')");
      Query();
      road.before();
      for (const Typed& t : gTyped) SetText(t.control, t.combo, "1");
      gAlerts.clear();
      for (const Typed& t : gTruths) SetText(t.control, t.combo, truth.typed);
      road.write();
      if (truth.stored) {
        EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
        EXPECT_EQ(Stored(road.tag, "eb, cb", 2), truth.stored);
      } else {
        ASSERT_NO_FATAL_FAILURE(database_alerts::ExpectRefusals(1, 2003));
        EXPECT_EQ(Stored(road.tag, "eb, cb", 2), std::string(road.tag) == "row" ? "false false" : "");
      }
      gAlerts.clear();
    }
  }
}

// Edit fields with a display format on the number columns: the value the
// user typed is written, on every road and whether the field still has the
// focus or not, while the field shows (and Text answers) the formatted form;
// a row loaded and left unchanged writes nothing.
TEST_F(BoundTypedNumbers, FormattedFieldsWriteTheValueTyped) {
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  RuntimeObject* edits[] = {gTyped[0].control, gTyped[1].control};
  for (RuntimeObject* o : edits)
    stringSetter(o, int32_t(offsetof(EditFieldObject, format)), string("#,##0.00").Storage());
  for (bool focused : {false, true}) {
    for (const Road& road : kRoads) {
      SCOPED_TRACE(std::string(road.what) + (focused ? ", typed in the focus" : ", then left"));
      Execute("DELETE FROM n");
      Execute("INSERT INTO n (tag, ed, ei, cd, ci) VALUES ('row', 9.5, 9, 9.5, 9)");
      Query();
      EXPECT_EQ(TakeText(editTextGetter(edits[0], 0)), "9.50") << "a loaded row shows formatted";
      gAlerts.clear();
      DataControlUpdateRecord(gData);
      EXPECT_TRUE(gAlerts.empty()) << "nothing changed, nothing written";
      road.before();
      for (const Typed& t : gTyped) SetText(t.control, t.combo, "2500");
      if (focused) {
        SetFocusPane(AsControl(edits[0])->pane);
        SetText(edits[0], false, "2500");
      }
      if (!focused) EXPECT_EQ(TakeText(editTextGetter(edits[0], 0)), "2,500.00");
      road.write();
      EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
      EXPECT_EQ(Stored(road.tag), "2500 2500 2500 2500");
      SetFocusPane(nullptr);
      gAlerts.clear();
    }
  }
}

}  // namespace data_control_typed_numbers_test
