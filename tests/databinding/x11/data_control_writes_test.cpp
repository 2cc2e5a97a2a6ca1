// The DataControl's writes that the built-in engine refuses, on a real window
// with two bound edit fields: a changed row (a date the engine cannot read)
// with the moves and Update that write it, a new record, and a delete on a
// sorted query. Each refusal is one message alert with one OK button that
// tells the engine's code; nothing happens as if the write succeeded (no
// event, no move, row and count kept), the fields keep what the user typed,
// and the rows shown next are editable. The mended writes then go through.
// A field's handler that closes the window ends the walk that fills the fields.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObject.h"
#include "windows/window/Window.h"

namespace data_control_writes_test {

using designed::Place;
using Log = std::vector<std::string>;

Log gLog;
using database_alerts::gAlerts;

// What a handler of the DataControl does besides logging, once, when the
// event named happens (nullptr: none).
const char* gActOn = nullptr;
void (*gAct)() = nullptr;
void ActOn(const char* event) {
  if (!gActOn || std::string(gActOn) != event) return;
  gActOn = nullptr;
  gAct();
}

extern "C" {
void (*gOnValidate)() = nullptr;  // what the Validate handler does besides logging
void WritesOnReposition(RuntimeObject*, int32_t index) {
  gLog.push_back("Reposition " + std::to_string(index));
  ActOn("Reposition");
}
int32_t WritesOnValidate(RuntimeObject*, int32_t action) {
  gLog.push_back("Validate " + std::to_string(action));
  ActOn("Validate");
  if (void (*also)() = gOnValidate) {
    gOnValidate = nullptr;
    also();
  }
  return 0;
}
int32_t WritesOnInsert(RuntimeObject*) {
  gLog.push_back("Insert");
  ActOn("Insert");
  return 0;
}
void WritesOnUpdate(RuntimeObject*) {
  gLog.push_back("Update");
  ActOn("Update");
}
void WritesOnDelete(RuntimeObject*) {
  gLog.push_back("Delete");
  ActOn("Delete");
}
}

// The window's design: the DataControl and the two fields bound to it.
RuntimeObject* gDatabase = nullptr;
RuntimeObject* gData = nullptr;
RuntimeObject* gName = nullptr;
RuntimeObject* gBorn = nullptr;

void Install(RuntimeObject* o, const char* event, void* handler) {
  RuntimeInstallInstanceEventHandler(o, string(event).Storage(), handler);
}

extern "C" {
void WritesLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 220, 360);
  w->visible = 1;
}
void WritesCreateControls(RuntimeObject* window) {
  gData = Place(GetDataControlDefinition(), window, "People", 10);
  Install(gData, "Reposition", reinterpret_cast<void*>(&WritesOnReposition));
  Install(gData, "Validate", reinterpret_cast<void*>(&WritesOnValidate));
  Install(gData, "Insert", reinterpret_cast<void*>(&WritesOnInsert));
  Install(gData, "Update", reinterpret_cast<void*>(&WritesOnUpdate));
  Install(gData, "Delete", reinterpret_cast<void*>(&WritesOnDelete));
  DataControlDBSetter(gData, 0, gDatabase);
  DataControlTableNameSetter(gData, 0, string("people").Storage());
  string source("People");
  gName = Place(GetEditFieldDefinition(), window, "Name", 50);
  EditDataSourceSetter(gName, 0, source.Storage());
  EditDataFieldSetter(gName, 0, string("name").Storage());
  gBorn = Place(GetEditFieldDefinition(), window, "Born", 90);
  EditDataSourceSetter(gBorn, 0, source.Storage());
  EditDataFieldSetter(gBorn, 0, string("born").Storage());
}
}

RuntimeClass* WindowDesign() {
  static RuntimeClass* design = designed::WindowDesign("WritesWindow", &WritesLayout, &WritesCreateControls);
  return design;
}

class DataControlWrites : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallSQLInterpreter(); }

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    char pattern[] = "/tmp/vq_datacontrol_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    RuntimeObject* item = NewFolderItem(string((mFolder + "/people.vdb").c_str()));
    gDatabase = newVORNDatabase(item);
    RuntimeUnlockObject(item);
    ASSERT_NE(gDatabase, nullptr);
    Execute("CREATE TABLE people (id INTEGER, name VARCHAR, born DATE)");
    Fill();
    mWindow = designed::OpenWindow(WindowDesign());
    // After the window layer's own runner, which it installs as it starts.
    SetMessageDialogRunner(&database_alerts::CaptureAlert);
    gLog.clear();
    gAlerts.clear();
  }

  void TearDown() override {
    SetMessageDialogRunner(nullptr);
    designed::CloseWindow(mWindow);
    for (RuntimeObject** o : {&gData, &gName, &gBorn, &gDatabase}) {
      RuntimeUnlockObject(*o);
      *o = nullptr;
    }
    system(("rm -rf " + mFolder).c_str());
  }

  static void Execute(const char* sql) {
    databaseSQLExecute(gDatabase, string(sql).Storage());
    ASSERT_EQ(databaseErrorCodeGetter(gDatabase, 0), 0)
        << sql << ": " << TakeText(databaseErrorStringGetter(gDatabase, 0));
  }

  // The three people, stored in the order of their ids (a changed row moves to the end).
  static void Fill() {
    Execute("DELETE FROM people");
    Execute("INSERT INTO people (id, name, born) VALUES (1, 'Ann', '2001-02-03')");
    Execute("INSERT INTO people (id, name, born) VALUES (2, 'Bob', '1999-12-31')");
    Execute("INSERT INTO people (id, name, born) VALUES (3, 'Al', '1980-05-05')");
  }

  // Runs the query and forgets what that logged.
  static void Query(const char* sql) {
    DataControlQuerySetter(gData, 0, string(sql).Storage());
    DataControlRunQuery(gData);
    gLog.clear();
  }

  static void Type(const char* name, const char* born) {
    editTextSetter(gName, 0, string(name).Storage());
    editTextSetter(gBorn, 0, string(born).Storage());
  }
  static std::string Shown() { return TakeText(editTextGetter(gName, 0)) + " " + TakeText(editTextGetter(gBorn, 0)); }

  // The table's names in the order of their ids, once the rows changed through
  // the control's record set are in (they go in at the latest on commit).
  static std::string Names() {
    databaseCommit(gDatabase);
    std::string names;
    RuntimeObject* set = databaseSQLSelect(gDatabase, string("SELECT name FROM people ORDER BY id").Storage());
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set)) {
      RuntimeObject* field = cursorGetFieldByName(set, string("name").Storage());
      names += (names.empty() ? "" : " ") + TakeText(cursorFieldStringValueGetter(field, 0));
      RuntimeUnlockObject(field);
    }
    RuntimeUnlockObject(set);
    return names;
  }

  static void ExpectOneRefusal(int32_t code) { database_alerts::ExpectRefusals(1, code); }

  // Whether the fields let the user edit the row shown.
  static void ExpectEditable() {
    EXPECT_EQ(editReadOnlyGetter(gName, 0), 0);
    EXPECT_EQ(editReadOnlyGetter(gBorn, 0), 0);
    EXPECT_EQ(DataControlRecordLockedGetter(gData, 0), 0);
  }

  std::string mFolder;
  RuntimeObject* mWindow = nullptr;
};

// Each move writes the changed row first: refused, the control stays on the
// row; mended, the row is written and the move is made.
TEST_F(DataControlWrites, ARefusedRowChangeKeepsTheRowAndTheMoveWaitsForTheMendedOne) {
  const struct {
    const char* what;
    int32_t from;  // the row the change is made on, from 1
    void (*write)();
    int32_t to;  // the row after the mended write
    const char* shownThen;
  } cases[] = {
      {"MoveNext", 1, [] { DataControlMoveNext(gData); }, 2, "Bob 1999-12-31"},
      {"MoveLast", 1, [] { DataControlMoveLast(gData); }, 3, "Al 1980-05-05"},
      {"MoveTo", 2, [] { DataControlMoveTo(gData, 1); }, 1, "Ann 2001-02-03"},
      {"MovePrevious", 2, [] { DataControlMovePrev(gData); }, 1, "Ann 2001-02-03"},
      {"MoveFirst", 2, [] { DataControlMoveFirst(gData); }, 1, "Ann 2001-02-03"},
      {"Update", 1, [] { DataControlUpdateRecord(gData); }, 1, "Anna 2001-02-04"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill();
    Query("SELECT * FROM people");
    if (c.from == 2) DataControlMoveNext(gData);
    gLog.clear();
    std::string original = Names();

    Type(c.from == 1 ? "Anna" : "Bobby", "not a date");
    c.write();
    ASSERT_NO_FATAL_FAILURE(ExpectOneRefusal(2003));
    EXPECT_EQ(gLog, Log{"Validate 1"}) << "no Update, no Reposition";
    EXPECT_EQ(DataControlRow(gData), c.from);
    EXPECT_EQ(Shown(), std::string(c.from == 1 ? "Anna" : "Bobby") + " not a date");
    EXPECT_EQ(Names(), original);

    gLog.clear();
    Type(c.from == 1 ? "Anna" : "Bobby", "2001-02-04");
    c.write();
    EXPECT_TRUE(gAlerts.empty());
    EXPECT_EQ(gLog.at(0), "Validate 1");
    EXPECT_EQ(gLog.at(1), "Update");
    EXPECT_EQ(DataControlRow(gData), c.to);
    EXPECT_EQ(Shown(), c.shownThen);
    EXPECT_EQ(Names(), c.from == 1 ? "Anna Bob Al" : "Ann Bobby Al");
    ExpectEditable();
  }
}

TEST_F(DataControlWrites, ARefusedNewRecordKeepsTheFieldsAndFiresNoInsert) {
  Query("SELECT * FROM people");
  DataControlNewRecord(gData);
  Type("Cy", "bad");
  DataControlAddNewRecord(gData);
  ASSERT_NO_FATAL_FAILURE(ExpectOneRefusal(2003));
  EXPECT_EQ(gLog, Log{"Validate 0"});
  EXPECT_EQ(Shown(), "Cy bad");
  EXPECT_EQ(Names(), "Ann Bob Al");

  gLog.clear();
  Type("Cy", "2002-01-01");
  DataControlAddNewRecord(gData);
  EXPECT_TRUE(gAlerts.empty());
  EXPECT_EQ(gLog, (Log{"Validate 0", "Insert"}));
  EXPECT_EQ(Shown(), " ") << "the Insert event answered False: the fields are cleared";
  EXPECT_EQ(Names(), "Cy Ann Bob Al");
}

// An Insert the engine refuses, typed over the row shown or after
// ClearBoundControls emptied the fields over it, leaves the control on that
// row with its count: the Update or Delete pressed next acts on the row.
TEST_F(DataControlWrites, ARefusedInsertKeepsTheRowShown) {
  const struct {
    const char* what;
    void (*act)();
    Log events;
    const char* names;
  } nexts[] = {
      {"Update", [] { Type("Zed", "2001-02-03"), DataControlUpdateRecord(gData); }, {"Validate 1", "Update"},
       "Zed Bob Al"},
      {"Delete", [] { DataControlDeleteRecord(gData); }, {"Validate 2", "Reposition 1", "Delete"}, "Bob Al"},
      {"MoveNext", [] { Type("Ann", "2001-02-03"), DataControlMoveNext(gData); }, {"Reposition 2"}, "Ann Bob Al"},
  };
  for (bool cleared : {false, true}) {
    for (const auto& n : nexts) {
      SCOPED_TRACE(std::string(cleared ? "after ClearBoundControls, " : "typed over the row, ") + n.what);
      Fill();
      Query("SELECT * FROM people");
      if (cleared) DataControlClearBoundControls(gData);
      Type("Cy", "bad");
      DataControlAddNewRecord(gData);
      ASSERT_NO_FATAL_FAILURE(ExpectOneRefusal(2003));
      EXPECT_EQ(gLog, Log{"Validate 0"});
      EXPECT_EQ(Shown(), "Cy bad");
      EXPECT_EQ(DataControlRow(gData), 1);
      EXPECT_EQ(DataControlRowCount(gData), 3);
      gLog.clear();
      n.act();
      EXPECT_EQ(gLog, n.events);
      EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
      gAlerts.clear();
      EXPECT_EQ(Names(), n.names);
    }
  }
}

// The rows of a sorted query are copies the engine will not delete: the
// control keeps its row and its count, so the last row is still where it was.
// A second Delete of the row is refused as the first was.
TEST_F(DataControlWrites, ARefusedDeleteKeepsTheRowAndTheCount) {
  Query("SELECT * FROM people ORDER BY name");
  DataControlMoveNext(gData);
  ASSERT_EQ(Shown(), "Ann 2001-02-03");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    gLog.clear();
    DataControlDeleteRecord(gData);
    ASSERT_NO_FATAL_FAILURE(ExpectOneRefusal(201));
    EXPECT_EQ(gLog, Log{"Validate 2"}) << "no Reposition, no Delete";
    EXPECT_EQ(DataControlRow(gData), 2);
    EXPECT_EQ(DataControlRowCount(gData), 3);
    EXPECT_EQ(Shown(), "Ann 2001-02-03");
    EXPECT_EQ(Names(), "Ann Bob Al");
  }
  DataControlMoveLast(gData);
  EXPECT_EQ(DataControlRow(gData), 3);
  EXPECT_EQ(Shown(), "Bob 1999-12-31");
  ExpectEditable();
}

// A delete the engine makes goes through even while the engine still holds
// the error of a write it refused before.
TEST_F(DataControlWrites, ADeleteAfterARefusedWriteGoesThrough) {
  Query("SELECT * FROM people");
  Type("Anna", "not a date");
  DataControlUpdateRecord(gData);
  ASSERT_NO_FATAL_FAILURE(ExpectOneRefusal(2003));
  Type("Ann", "2001-02-03");
  gLog.clear();
  DataControlDeleteRecord(gData);
  EXPECT_TRUE(gAlerts.empty());
  EXPECT_EQ(gLog, (Log{"Validate 2", "Reposition 1", "Delete"}));
  EXPECT_EQ(DataControlRowCount(gData), 2);
  EXPECT_EQ(Shown(), "Bob 1999-12-31");
  EXPECT_EQ(Names(), "Bob Al");
}

// Another statement changed the row shown: the Delete finds the row as the
// table holds it now and deletes it.
TEST_F(DataControlWrites, ADeleteOfARowAnotherStatementChangedDeletesIt) {
  Query("SELECT * FROM people");
  ASSERT_EQ(Shown(), "Ann 2001-02-03");
  Execute("UPDATE people SET name = 'Anne' WHERE id = 1");
  gLog.clear();
  DataControlDeleteRecord(gData);
  EXPECT_TRUE(gAlerts.empty());
  EXPECT_EQ(gLog, (Log{"Validate 2", "Reposition 1", "Delete"}));
  EXPECT_EQ(DataControlRow(gData), 1);
  EXPECT_EQ(DataControlRowCount(gData), 2);
  EXPECT_EQ(Names(), "Bob Al");
}

// The engine keeps the error of a refused write until its next write; the
// rows shown after the refusal are not locked for it.
TEST_F(DataControlWrites, TheRowsShownAfterARefusalAreEditable) {
  const struct {
    const char* what;
    const char* query;
    void (*refuse)();
    int32_t code;
    void (*goOn)();
  } cases[] = {
      {"changed row, put back, then a move", "SELECT * FROM people",
       [] {
         Type("Anna", "not a date");
         DataControlUpdateRecord(gData);
       },
       2003,
       [] {
         Type("Ann", "2001-02-03");
         DataControlMoveNext(gData);
       }},
      {"new record, then the query again", "SELECT * FROM people",
       [] {
         DataControlNewRecord(gData);
         Type("Cy", "bad");
         DataControlAddNewRecord(gData);
       },
       2003, [] { DataControlRunQuery(gData); }},
      {"delete, then a move", "SELECT * FROM people ORDER BY name", [] { DataControlDeleteRecord(gData); }, 201,
       [] { DataControlMoveNext(gData); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Query(c.query);
    c.refuse();
    ASSERT_NO_FATAL_FAILURE(ExpectOneRefusal(c.code));
    c.goOn();
    ExpectEditable();
    DataControlMoveNext(gData);
    ExpectEditable();
    EXPECT_TRUE(gAlerts.empty());
  }
}

// Moving back on a query of one table comes to the table's own rows, not to
// copies the query kept: an edit made there is written by Update, by the next
// move, or deleted by Delete.
TEST_F(DataControlWrites, EditsAfterMovingBackAreWritten) {
  const struct {
    const char* what;
    void (*back)();
    int32_t row;  // the row it comes to, from 1
  } backs[] = {
      {"MovePrevious", [] { DataControlMoveNext(gData), DataControlMovePrev(gData); }, 1},
      {"MoveFirst", [] { DataControlMoveTo(gData, 3), DataControlMoveFirst(gData); }, 1},
      {"MoveLast then MovePrevious", [] { DataControlMoveLast(gData), DataControlMovePrev(gData); }, 2},
  };
  const struct {
    const char* what;
    void (*write)();
    const char* event;
    const char* names[2];  // after the write on row 1 and on row 2
  } writes[] = {
      {"Update", [] { DataControlUpdateRecord(gData); }, "Update", {"Zed Bob Al", "Ann Zed Al"}},
      {"MoveNext", [] { DataControlMoveNext(gData); }, "Update", {"Zed Bob Al", "Ann Zed Al"}},
      {"Delete", [] { DataControlDeleteRecord(gData); }, "Delete", {"Bob Al", "Ann Al"}},
  };
  for (const auto& b : backs) {
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(b.what) + ", then " + w.what);
      Fill();
      Query("SELECT * FROM people");
      b.back();
      ASSERT_EQ(DataControlRow(gData), b.row);
      ExpectEditable();
      Type("Zed", b.row == 1 ? "2001-02-03" : "1999-12-31");
      gLog.clear();
      w.write();
      EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
      gAlerts.clear();
      EXPECT_NE(std::find(gLog.begin(), gLog.end(), w.event), gLog.end());
      EXPECT_EQ(Names(), w.names[b.row - 1]);
    }
  }
}

RuntimeObject* gClosedByBorn = nullptr;  // the window the Born field's TextChange closes
RuntimeObject* gWindowOpen = nullptr;    // the window a handler of the DataControl closes

extern "C" {
void WritesOnBornChange(RuntimeObject*) {
  gLog.push_back("Born TextChange");
  if (RuntimeObject* w = gClosedByBorn) {
    gClosedByBorn = nullptr;
    TryCloseWindow(w, false);
  }
}
void WritesOnNameChange(RuntimeObject*) { gLog.push_back("Name TextChange"); }
}

// The fields are filled newest first: Born's handler closes the window, whose
// panes then count as closed, and Name is left as it was, hearing nothing.
struct Walk {
  const char* what;
  void (*walk)();
};
void PrintTo(const Walk& w, std::ostream* os) { *os << w.what; }
class FieldHandlerClosingTheWindow : public DataControlWrites, public ::testing::WithParamInterface<Walk> {};

TEST_P(FieldHandlerClosingTheWindow, EndsTheWalk) {
  Query("SELECT * FROM people");
  Install(gBorn, "TextChange", reinterpret_cast<void*>(&WritesOnBornChange));
  Install(gName, "TextChange", reinterpret_cast<void*>(&WritesOnNameChange));
  gClosedByBorn = mWindow;
  GetParam().walk();
  EXPECT_EQ(gLog, Log{"Born TextChange"});
  EXPECT_EQ(AsWindowObject(mWindow)->imp, nullptr) << "the window closed";
}

const Walk kWalks[] = {
    {"AMoveLoadingTheFields", [] { DataControlMoveNext(gData); }},
    {"ANewRecordEmptyingThem", [] { DataControlNewRecord(gData); }},
};
INSTANTIATE_TEST_SUITE_P(DataControlWrites, FieldHandlerClosingTheWindow, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.what); });


// A handler that writes the row as a field is loaded (an Update on each text
// change) finds the fields loaded after it still showing the row left: it
// writes nothing of them into the row come to, whichever move loads it.
bool gUpdatesOnBornChange = false;
extern "C" void UpdatesOnBornChange(RuntimeObject*) {
  if (gUpdatesOnBornChange) DataControlUpdateRecord(gData);
}

TEST_F(DataControlWrites, AnUpdateWhileTheFieldsLoadWritesNothingOfTheRowLeft) {
  const Walk walks[] = {
      {"MoveNext", [] { DataControlMoveNext(gData); }},     {"MoveLast", [] { DataControlMoveLast(gData); }},
      {"MovePrevious", [] { DataControlMovePrev(gData); }}, {"MoveFirst", [] { DataControlMoveFirst(gData); }},
      {"MoveTo", [] { DataControlMoveTo(gData, 2); }},      {"RunQuery", [] { DataControlRunQuery(gData); }},
  };
  Install(gBorn, "TextChange", reinterpret_cast<void*>(&UpdatesOnBornChange));
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    Fill();
    Query("SELECT * FROM people");
    if (std::string(w.what) == "MovePrevious" || std::string(w.what) == "MoveFirst") DataControlMoveLast(gData);
    gUpdatesOnBornChange = true;
    w.walk();
    gUpdatesOnBornChange = false;
    EXPECT_EQ(Names(), "Ann Bob Al");
    EXPECT_TRUE(gAlerts.empty());
    gAlerts.clear();
  }
}

// A Validate handler that changes the table with a statement before the write
// it validates: the typed row goes to the row shown as the table holds it
// then, or, that row gone, the write is refused and told with the typing kept;
// the next move then leaves the row gone instead of refusing again, and the
// row it comes to takes edits.
TEST_F(DataControlWrites, AValidateHandlerChangingTheTableBeforeTheWrite) {
  const struct {
    const char* what;
    void (*statement)();
    const char* names;  // after the write, or its refusal
    bool told;
    bool moves = true;  // the move after it leaves the row
  } cases[] = {
      {"deletes the row shown", [] { Execute("DELETE FROM people WHERE id = 2"); }, "Ann Al", true},
      {"deletes the row before", [] { Execute("DELETE FROM people WHERE id = 1"); }, "Zed Al", false},
      // The table has no key: the row shown is still there, under the id 9.
      {"changes the row's id", [] { Execute("UPDATE people SET id = 9 WHERE id = 2"); }, "Ann Al Zed", false},
      {"inserts a row before", [] { Execute("INSERT INTO people (id, name, born) VALUES (0, 'Cy', '2002-01-01')"); },
       "Cy Ann Zed Al", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill();
    Query("SELECT * FROM people");
    DataControlMoveNext(gData);
    Type("Zed", "1999-12-31");
    gOnValidate = c.statement;
    DataControlUpdateRecord(gData);
    gOnValidate = nullptr;
    EXPECT_EQ(Names(), c.names);
    ASSERT_EQ(gAlerts.size(), c.told ? 1u : 0u);
    EXPECT_EQ(Shown(), "Zed 1999-12-31");
    gAlerts.clear();
    if (!c.moves) continue;
    DataControlMoveFirst(gData);
    EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
    gAlerts.clear();
    EXPECT_EQ(DataControlRow(gData), 1);
    Type("Ann2", TakeText(editTextGetter(gBorn, 0)).c_str());
    DataControlUpdateRecord(gData);
    EXPECT_TRUE(gAlerts.empty());
    gAlerts.clear();
    EXPECT_NE(Names().find("Ann2"), std::string::npos) << Names();
  }
}

// A handler of the DataControl that closes its window, or deletes every row
// with a statement, inside each operation: the operation ends without
// touching what went, and the control (if its window is open) goes on.
TEST_F(DataControlWrites, HandlersClosingTheWindowOrDeletingRowsInsideEachOperation) {
  const struct {
    const char* what;
    void (*operation)();
  } operations[] = {
      {"Update", [] { DataControlUpdateRecord(gData); }},
      {"key change", [] {
         Execute("UPDATE people SET id = 9 WHERE name = 'Ann'");
         DataControlUpdateRecord(gData);
       }},
      {"MoveNext", [] { DataControlMoveNext(gData); }},
      {"MovePrevious", [] { DataControlMovePrev(gData); }},
      {"Delete", [] { DataControlDeleteRecord(gData); }},
      {"Insert", [] { DataControlAddNewRecord(gData); }},
  };
  const struct {
    const char* what;
    void (*act)();
    bool closes;
  } acts[] = {
      {"closes the window", [] { TryCloseWindow(gWindowOpen, false); }, true},
      {"deletes every row", [] { databaseSQLExecute(gDatabase, string("DELETE FROM people").Storage()); }, false},
  };
  for (const auto& o : operations) {
    for (const char* event : {"Validate", "Reposition", "Update", "Delete", "Insert"}) {
      for (const auto& a : acts) {
        SCOPED_TRACE(std::string(o.what) + ", " + event + " " + a.what);
        if (!AsWindowObject(mWindow)->imp) {
          designed::CloseWindow(mWindow);
          for (RuntimeObject** c : {&gData, &gName, &gBorn}) {
            RuntimeUnlockObject(*c);
            *c = nullptr;
          }
          mWindow = designed::OpenWindow(WindowDesign());
        }
        gWindowOpen = mWindow;
        Fill();
        Query("SELECT * FROM people");
        DataControlMoveNext(gData);
        Type("Zed", "2000-01-01");
        gActOn = event;
        gAct = a.act;
        o.operation();
        const bool acted = gActOn == nullptr;
        gActOn = nullptr;
        if (acted && a.closes) {
          EXPECT_EQ(AsWindowObject(mWindow)->imp, nullptr);
          DataControlMoveNext(gData);
          DataControlUpdateRecord(gData);
        } else {
          DataControlMoveFirst(gData);
          DataControlMoveLast(gData);
        }
        gAlerts.clear();
      }
    }
  }
}

// Another statement deletes rows while the control stands on a row: a move
// that finds fewer rows than the control counted lands on the last row left,
// counting the rows anew, with that row shown and written by the next Update.
TEST_F(DataControlWrites, AMoveAfterRowsWentElsewhereLandsOnARowLeft) {
  const struct {
    const char* what;
    int32_t from;      // the row the control stands on, from 1
    const char* gone;  // what the other statement deletes
    void (*move)();
    int32_t row, count;  // where the control lands, from 1
    const char* shown;
    const char* names;  // after "Zed" was typed there and Update
  } cases[] = {
      {"MovePrevious", 3, "id < 3", [] { DataControlMovePrev(gData); }, 1, 1, "Al 1980-05-05", "Zed"},
      {"MoveTo", 3, "id < 3", [] { DataControlMoveTo(gData, 2); }, 1, 1, "Al 1980-05-05", "Zed"},
      {"MoveNext", 2, "id = 3", [] { DataControlMoveNext(gData); }, 2, 2, "Bob 1999-12-31", "Ann Zed"},
      {"MoveLast", 1, "id > 1", [] { DataControlMoveLast(gData); }, 1, 1, "Ann 2001-02-03", "Zed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill();
    Query("SELECT * FROM people");
    DataControlMoveTo(gData, c.from);
    Execute((std::string("DELETE FROM people WHERE ") + c.gone).c_str());
    c.move();
    EXPECT_EQ(DataControlRow(gData), c.row);
    EXPECT_EQ(DataControlRowCount(gData), c.count);
    EXPECT_EQ(Shown(), c.shown);
    ExpectEditable();
    Type("Zed", strchr(c.shown, ' ') + 1);
    DataControlUpdateRecord(gData);
    EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
    gAlerts.clear();
    EXPECT_EQ(Names(), c.names);
  }
}

// With no row to delete (a query that found none, or rows another statement
// deleted meanwhile) a Delete deletes nothing and fires nothing.
TEST_F(DataControlWrites, ADeleteWithNoRowFiresNothing) {
  const struct {
    const char* what;
    const char* query;
    void (*before)();
  } cases[] = {
      {"no row found", "SELECT * FROM people WHERE id > 99", [] {}},
      {"every row gone", "SELECT * FROM people",
       [] {
         DataControlMoveLast(gData);
         Execute("DELETE FROM people");
         DataControlMovePrev(gData);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill();
    Query(c.query);
    c.before();
    gLog.clear();
    DataControlDeleteRecord(gData);
    EXPECT_EQ(gLog, Log{});
    EXPECT_TRUE(gAlerts.empty());
    gAlerts.clear();
    EXPECT_EQ(DataControlRowCount(gData), 0);
  }
}



// The query found no row; another statement then inserts one. The fields
// never showed a row: a move or Update writes nothing of theirs back, neither
// their empty values (which would blank the new row, its id too) nor what was
// typed into them; no Validate, no Update, no alert. Without the insert the
// same holds.
TEST_F(DataControlWrites, FieldsThatShowedNoRowWriteNothingBack) {
  const struct {
    const char* what;
    void (*act)();
  } acts[] = {
      {"MoveNext", [] { DataControlMoveNext(gData); }},
      {"MoveLast", [] { DataControlMoveLast(gData); }},
      {"MoveTo 1", [] { DataControlMoveTo(gData, 1); }},
      {"Update", [] { DataControlUpdateRecord(gData); }},
  };
  for (bool inserted : {true, false}) {
    for (bool typed : {false, true}) {
      for (const auto& a : acts) {
        SCOPED_TRACE(std::string(a.what) + (inserted ? ", a row inserted" : "") + (typed ? ", typed" : ""));
        Execute("DELETE FROM people");
        Query("SELECT * FROM people");
        ASSERT_EQ(Shown(), " ");
        if (inserted) Execute("INSERT INTO people (id, name, born) VALUES (4, 'Dee', '1970-01-01')");
        if (typed) Type("Zed", "2001-02-03");
        gLog.clear();
        a.act();
        EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(),
                                [](const std::string& e) { return e == "Validate 1" || e == "Update"; }),
                  0);
        EXPECT_TRUE(gAlerts.empty()) << (gAlerts.empty() ? "" : gAlerts[0].explanation);
        gAlerts.clear();
        EXPECT_EQ(Names(), inserted ? "Dee" : "");
        if (inserted) {
          DataControlRunQuery(gData);
          EXPECT_EQ(Shown(), "Dee 1970-01-01");
          RuntimeObject* set = databaseSQLSelect(gDatabase, string("SELECT id FROM people").Storage());
          RuntimeObject* id = set ? cursorGetFieldByIndex(set, 1) : nullptr;
          EXPECT_EQ(id ? TakeText(cursorFieldStringValueGetter(id, 0)) : "", "4");
          if (id) RuntimeUnlockObject(id);
          if (set) RuntimeUnlockObject(set);
        }
      }
    }
  }
  Fill();
}

// The Validate handler of the write before a move puts the row back as it was
// and makes the move itself: the move then has nothing left to do, whether the
// query steps with its own moves (sorted) or by running again. The control
// comes to the row once, and the rows stay where they are.
TEST_F(DataControlWrites, AMoveItsValidateHandlerMadeIsNotMadeAgain) {
  const struct {
    const char* query;
    const char* rows[3];
  } queries[] = {
      {"SELECT * FROM people ORDER BY name", {"Al 1980-05-05", "Ann 2001-02-03", "Bob 1999-12-31"}},
      {"SELECT * FROM people", {"Ann 2001-02-03", "Bob 1999-12-31", "Al 1980-05-05"}},
  };
  const struct {
    const char* what;
    void (*move)();
    void (*handlerMove)();
    int32_t row;  // where both lead, from 1
  } moves[] = {
      {"MovePrevious", [] { DataControlMovePrev(gData); }, [] { DataControlMoveFirst(gData); }, 1},
      {"MoveFirst", [] { DataControlMoveFirst(gData); }, [] { DataControlMoveFirst(gData); }, 1},
      {"MoveLast", [] { DataControlMoveLast(gData); }, [] { DataControlMoveLast(gData); }, 3},
  };
  static std::string second;
  static void (*handlerMove)();
  for (const auto& q : queries) {
    for (const auto& m : moves) {
      SCOPED_TRACE(std::string(q.query) + ", " + m.what);
      Fill();
      Query(q.query);
      DataControlMoveNext(gData);
      ASSERT_EQ(Shown(), q.rows[1]);
      second = q.rows[1];
      handlerMove = m.handlerMove;
      Type("Zed", "2001-02-03");
      gLog.clear();
      gOnValidate = [] {
        size_t space = second.find(' ');
        Type(second.substr(0, space).c_str(), second.substr(space + 1).c_str());
        handlerMove();
      };
      m.move();
      Log repositions;
      std::copy_if(gLog.begin(), gLog.end(), std::back_inserter(repositions),
                   [](const std::string& e) { return e.rfind("Reposition", 0) == 0; });
      EXPECT_EQ(repositions, Log{"Reposition " + std::to_string(m.row)});
      EXPECT_EQ(DataControlRow(gData), m.row);
      EXPECT_EQ(Shown(), q.rows[m.row - 1]);
      DataControlMoveTo(gData, 2);
      EXPECT_EQ(Shown(), q.rows[1]);
      EXPECT_TRUE(gAlerts.empty());
      gAlerts.clear();
    }
  }
}

// The Validate handler puts the changed row back as it was: nothing is left to
// write, and no Update tells of a write.
TEST_F(DataControlWrites, NoUpdateWhenTheValidateHandlerPutTheRowBack) {
  const struct {
    const char* what;
    void (*write)();
    Log events;
  } writes[] = {
      {"Update", [] { DataControlUpdateRecord(gData); }, {"Validate 1"}},
      {"MoveNext", [] { DataControlMoveNext(gData); }, {"Validate 1", "Reposition 2"}},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    Fill();
    Query("SELECT * FROM people");
    Type("Zed", "2001-02-03");
    gOnValidate = [] { Type("Ann", "2001-02-03"); };
    w.write();
    EXPECT_EQ(gLog, w.events);
    EXPECT_EQ(Names(), "Ann Bob Al");
    EXPECT_TRUE(gAlerts.empty());
  }
}

// ClearBoundControls empties the fields over the row shown: what the user
// then types is written by Update or by the next move, as any change is, with
// Validate and Update; the move then shows the next row.
TEST_F(DataControlWrites, WhatIsTypedAfterClearBoundControlsIsWritten) {
  const struct {
    const char* what;
    void (*write)();
    Log events;
    const char* shown;
  } writes[] = {
      {"Update", [] { DataControlUpdateRecord(gData); }, {"Validate 1", "Update"}, "Zed 2001-02-03"},
      {"MoveNext", [] { DataControlMoveNext(gData); }, {"Validate 1", "Update", "Reposition 2"}, "Bob 1999-12-31"},
      {"Update, then MoveNext", [] { DataControlUpdateRecord(gData), DataControlMoveNext(gData); },
       {"Validate 1", "Update", "Reposition 2"}, "Bob 1999-12-31"},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    Fill();
    Query("SELECT * FROM people");
    DataControlClearBoundControls(gData);
    ASSERT_EQ(Shown(), " ");
    Type("Zed", "2001-02-03");
    gLog.clear();
    w.write();
    EXPECT_EQ(gLog, w.events);
    EXPECT_EQ(Shown(), w.shown);
    EXPECT_EQ(Names(), "Zed Bob Al");
    EXPECT_TRUE(gAlerts.empty());
  }
}

}  // namespace data_control_writes_test
