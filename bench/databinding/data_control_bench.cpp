// A DataControl walking 10,000 rows of a built-in database with MoveNext, its
// five bound controls (edit field, static text, listbox, popup menu, check
// box) compared with their fields and loaded at each move, against setting the
// same five controls' values directly from the same query's record set, row
// by row (scripts/bench.sh gives the run an X server).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "controls/buttons/CheckBoxObject.h"
#include "controls/display/StaticTextObject.h"
#include "controls/fields/EditFieldObject.h"
#include "controls/listbox/ListboxEntryPoints.h"
#include "controls/listbox/ListboxObject.h"
#include "controls/popups/PopupMenuObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "database/engine/EngineSlots.h"
#include "database/sql/SQLInterpreter.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "files/items/FolderItem.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/BenchDisplay.h"
#include "support/BenchRatio.h"
#include "support/BenchScratch.h"
#include "support/DesignedWindow.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/Window.h"

namespace {

// Shared by the table fill, the walk's move count and the final checks of both benchmarks, so the
// row count changes in one place.
constexpr int kRows = 10000;
const char* const kQuery = "SELECT * FROM walk";
// Serves both as the values of the pick column and as the rows of the listbox and popup, so each
// picked value has a row to match.
const char* const kChoices[] = {"alpha", "beta", "gamma"};

using designed::Place;
using designed::Subclass;
using vqbench::HaveDisplay;
using vqbench::Pump;
using vqbench::WaitForExpose;

// Set once, by Ready and the window's create-controls handler, then used by both benchmarks: the
// direct one writes to the very controls that are bound to the data control.
RuntimeObject* gDatabase = nullptr;
RuntimeObject* gData = nullptr;
RuntimeObject* gEdit = nullptr;
RuntimeObject* gLabel = nullptr;
RuntimeObject* gList = nullptr;
RuntimeObject* gPopup = nullptr;
RuntimeObject* gBox = nullptr;

// Neighbouring rows differ in all four columns, so each move brings new values for all five
// controls. Row 4 is 'name 4', beta, 0; row 5 is 'name 5', gamma, t.
RuntimeObject* MakeDatabase() {
  std::string path = vqbench::ScratchFolder("datacontrol") + "/walk.vdb";
  RuntimeObject* item = NewFolderItem(string(path.c_str()));
  RuntimeObject* db = newVORNDatabase(item);
  RuntimeUnlockObject(item);
  databaseSQLExecute(db, string("CREATE TABLE walk (id INTEGER, name VARCHAR, pick VARCHAR, flag VARCHAR)").Storage());
  for (int i = 0; i < kRows; ++i) {
    std::string sql = "INSERT INTO walk (id, name, pick, flag) VALUES (" + std::to_string(i) + ", 'name " +
                      std::to_string(i) + "', '" + kChoices[i % 3] + "', '" + (i % 2 ? "t" : "0") + "')";
    databaseSQLExecute(db, string(sql.c_str()).Storage());
  }
  return db;
}

void WalkLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 420, 420);
  w->visible = 1;
}

// Runs as an event handler of the window class, so it can take gDatabase only from the global,
// which must be set before the window is constructed.
void WalkCreateControls(RuntimeObject* window) {
  gData = Place(GetDataControlDefinition(), window, "Walker", 10);
  DataControlDBSetter(gData, 0, gDatabase);
  DataControlTableNameSetter(gData, 0, string("walk").Storage());
  DataControlQuerySetter(gData, 0, string(kQuery).Storage());
  // The same text as the name the data control is placed under. The local string stays in scope
  // while the five setters below use its storage pointer.
  string walker("Walker");
  stringStorage* source = walker.Storage();
  gEdit = Place(GetEditFieldDefinition(), window, "Name", 50);
  EditDataSourceSetter(gEdit, 0, source);
  EditDataFieldSetter(gEdit, 0, string("name").Storage());
  gLabel = Place(GetStaticTextDefinition(), window, "Label", 90);
  StaticTextDataSourceSetter(gLabel, 0, source);
  StaticTextDataFieldSetter(gLabel, 0, string("id").Storage());
  gList = Place(GetListboxDefinition(), window, "List", 130);
  ListboxDataSourceSetter(gList, 0, source);
  ListboxDataFieldSetter(gList, 0, string("pick").Storage());
  // Bound to the same column as the listbox, so four columns feed five controls.
  gPopup = Place(GetPopupMenuDefinition(), window, "Popup", 250);
  PopupDataSourceSetter(gPopup, 0, source);
  PopupDataFieldSetter(gPopup, 0, string("pick").Storage());
  gBox = Place(GetCheckBoxDefinition(), window, "Box", 290);
  CheckBoxDataSourceSetter(gBox, 0, source);
  CheckBoxDataFieldSetter(gBox, 0, string("flag").Storage());
}

// The static's initializer does the setup on the first call only; whichever benchmark runs first
// pays for it, before its timed loop, and later calls reuse the same window and database.
bool Ready() {
  static bool ready = [] {
    InstallSQLInterpreter();
    gDatabase = MakeDatabase();
    RuntimeClass* design = Subclass(GetWindowDefinition(), "BenchWalk");
    // The cast hides the handler's signature from the compiler, so a change to its parameters
    // would not be caught here.
    design->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(&WalkLayout);
    design->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(&WalkCreateControls);
    RuntimeObject* w = RuntimeNewObject(design);
    WindowDefaultConstructor(w);
    SyncAllWindows();
    WaitForExpose(AsWindowObject(w)->imp->GetWidget());
    // Added in kChoices order, so a row's index equals i % 3 from the fill: record 5 holds gamma,
    // at index 2. The handler must have set gList and gPopup by now.
    for (const char* choice : kChoices) {
      RuntimeListAddRow(gList, string(choice).Storage());
      RuntimeComboBoxAddRow(gPopup, string(choice).Storage());
    }
    return true;
  }();
  return ready;
}

void BM_DataControlMoveNext(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  Ready();
  for (auto _ : state) {
    DataControlRunQuery(gData);
    // The query itself shows row 1, so kRows - 1 moves reach the last one, and the check below
    // expects row number 10000.
    for (int i = 1; i < kRows; ++i) DataControlMoveNext(gData);
  }
  // The bound edit field shows a row's name: the controls were loaded.
  if (DataControlRow(gData) != kRows || string::Adopt(editTextGetter(gEdit, 0)).Length() < 6)
    state.SkipWithError("the walk did not show the last row");
  Pump();
}
BENCHMARK(BM_DataControlMoveNext)->Unit(benchmark::kMillisecond);

// The string takes over the reference the getter returns, so the field can be released before the
// value is handed back. A field that isn't found passes a null storage instead.
string Value(RuntimeObject* set, const char* name) {
  RuntimeObject* field = cursorGetFieldByName(set, string(name).Storage());
  string v = string::Adopt(field ? cursorFieldStringValueGetter(field, 0) : nullptr);
  if (field) RuntimeUnlockObject(field);
  return v;
}

// Searches linearly through whichever control the row function reads, releasing each row text
// after its comparison. With alpha, beta, gamma, the value gamma gives 2 after three comparisons;
// no match gives -1.
int32_t Matching(const string& v, int32_t count, stringStorage* (*row)(RuntimeObject*, int32_t), RuntimeObject* o) {
  for (int32_t i = 0; i < count; ++i)
    if (string::Adopt(row(o, i)).Compare(v) == 0) return i;
  return -1;
}

// Fixes the column at 0, giving listGetCell the two-argument shape Matching expects.
stringStorage* ListCell(RuntimeObject* list, int32_t row) { return listGetCell(list, row, 0); }

void BM_SetControlsDirectly(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no X display");
  Ready();
  for (auto _ : state) {
    // Queried inside the timed loop because the data control's side also runs its query in each
    // iteration.
    RuntimeObject* set = databaseSQLSelect(gDatabase, string(kQuery).Storage());
    int rows = 0;
    // End of file is tested before the first read, so a null or empty set does no passes and
    // leaves rows at 0, which the count check reports.
    for (; set && !cursorEOFGetter(set, 0); cursorMoveNext(set), ++rows) {
      editSetString(gEdit, Value(set, "name").Storage());
      staticCaptionSetter(gLabel, 0, Value(set, "id").Storage());
      // Read once and used for both the listbox and the popup.
      string pick = Value(set, "pick");
      listSelectionSetter(gList, 0, Matching(pick, listCountGetter(gList, 0), ListCell, gList));
      RuntimeComboBoxSelectionSetter(gPopup, 0,
                                     Matching(pick, RuntimeComboBoxCountGetter(gPopup, 0), RuntimeComboBoxGetRow, gPopup));
      string flag = Value(set, "flag");
      // The column holds text, so the check box state comes from a comparison: t checks it, 0
      // clears it.
      checkBoxValueSetter(gBox, 0, flag.Compare(string("t")) == 0);
    }
    if (set) RuntimeUnlockObject(set);
    if (rows != kRows) state.SkipWithError("the walk did not see every row");
  }
  Pump();
}
BENCHMARK(BM_SetControlsDirectly)->Unit(benchmark::kMillisecond);

// Refers to the benchmarks by their registered names, so renaming either function means changing
// these strings too.
VQ_BENCH_RATIO("BM_DataControlMoveNext", "BM_SetControlsDirectly", 2.0);

}  // namespace
