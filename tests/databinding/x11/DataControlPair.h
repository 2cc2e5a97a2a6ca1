// A real window with three DataControls, A, B and C, each with two edit fields
// bound to its fields name and born, for the DataControl's tests: one log of
// the events the controls fire, each named with its control ("A Reposition
// 2"); the database alerts they show are caught (DatabaseAlerts.h).
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "controls/fields/EditFieldObject.h"
#include "database/classes/DatabaseEntryPoints.h"
#include "databinding/datacontrol/DataControlObject.h"
#include "databinding/x11/DatabaseAlerts.h"
#include "runtime/objects/RuntimeObject.h"
#include "support/DesignedWindow.h"
#include "support/StringText.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObject.h"
#include "windows/window/Window.h"

namespace data_control_pair {

using Log = std::vector<std::string>;
inline Log gLog;

using database_alerts::gAlerts;

// A DataControl and its two fields.
struct Side {
  const char* name;
  RuntimeObject* data;
  RuntimeObject* nameField;
  RuntimeObject* bornField;
};
inline Side gA{"A", nullptr, nullptr, nullptr};
inline Side gB{"B", nullptr, nullptr, nullptr};
inline Side gC{"C", nullptr, nullptr, nullptr};

inline void Note(RuntimeObject* o, const std::string& event) {
  gLog.push_back(std::string(o == gA.data ? "A " : o == gB.data ? "B " : "C ") + event);
}

// What a test adds to the Reposition handler, after the note.
inline void (*gOnReposition)(RuntimeObject* o, int32_t index) = nullptr;

extern "C" {
inline void PairOnReposition(RuntimeObject* o, int32_t index) {
  Note(o, "Reposition " + std::to_string(index));
  if (gOnReposition) gOnReposition(o, index);
}
inline int32_t PairOnValidate(RuntimeObject* o, int32_t action) {
  Note(o, "Validate " + std::to_string(action));
  return 0;
}
inline int32_t PairOnInsert(RuntimeObject* o) {
  Note(o, "Insert");
  return 0;
}
inline void PairOnUpdate(RuntimeObject* o) { Note(o, "Update"); }
inline void PairOnDelete(RuntimeObject* o) { Note(o, "Delete"); }

inline void PairLayout(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  VQ::SetRect(&w->bounds, 20, 20, 420, 360);
  w->visible = 1;
}

inline void PairCreateControls(RuntimeObject* window) {
  int left = 10;
  for (Side* side : {&gA, &gB, &gC}) {
    std::string n = side->name;
    side->data = designed::Place(GetDataControlDefinition(), window, n.c_str(), left);
    const struct {
      const char* event;
      void* handler;
    } events[] = {{"Reposition", reinterpret_cast<void*>(&PairOnReposition)},
                  {"Validate", reinterpret_cast<void*>(&PairOnValidate)},
                  {"Insert", reinterpret_cast<void*>(&PairOnInsert)},
                  {"Update", reinterpret_cast<void*>(&PairOnUpdate)},
                  {"Delete", reinterpret_cast<void*>(&PairOnDelete)}};
    for (const auto& e : events) RuntimeInstallInstanceEventHandler(side->data, string(e.event).Storage(), e.handler);
    string source(n.c_str());
    side->nameField = designed::Place(GetEditFieldDefinition(), window, (n + "Name").c_str(), left + 40);
    EditDataSourceSetter(side->nameField, 0, source.Storage());
    EditDataFieldSetter(side->nameField, 0, string("name").Storage());
    side->bornField = designed::Place(GetEditFieldDefinition(), window, (n + "Born").c_str(), left + 80);
    EditDataSourceSetter(side->bornField, 0, source.Storage());
    EditDataFieldSetter(side->bornField, 0, string("born").Storage());
    left += 130;
  }
}
}

inline RuntimeClass* PairWindowDesign() {
  static RuntimeClass* design = designed::WindowDesign("PairWindow", &PairLayout, &PairCreateControls);
  return design;
}

class PairWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mWindow = designed::OpenWindow(PairWindowDesign());
    // After the window layer's own runner, which it installs as it starts.
    SetMessageDialogRunner(&database_alerts::CaptureAlert);
    gLog.clear();
    gAlerts.clear();
  }

  void TearDown() override {
    SetMessageDialogRunner(nullptr);
    gOnReposition = nullptr;
    designed::CloseWindow(mWindow);
    for (Side* side : {&gA, &gB, &gC}) {
      for (RuntimeObject** o : {&side->data, &side->nameField, &side->bornField}) {
        RuntimeUnlockObject(*o);
        *o = nullptr;
      }
    }
  }

  // The side walks the table "people" of the database with the query; what
  // that logged is forgotten.
  static void Open(const Side& side, RuntimeObject* database, const char* query = "SELECT * FROM people") {
    DataControlDBSetter(side.data, 0, database);
    DataControlTableNameSetter(side.data, 0, string("people").Storage());
    DataControlQuerySetter(side.data, 0, string(query).Storage());
    DataControlRunQuery(side.data);
    gLog.clear();
  }

  static void Type(const Side& side, const std::string& name, const std::string& born) {
    editTextSetter(side.nameField, 0, string(name.c_str()).Storage());
    editTextSetter(side.bornField, 0, string(born.c_str()).Storage());
  }
  static std::string Shown(const Side& side) {
    return TakeText(editTextGetter(side.nameField, 0)) + " " + TakeText(editTextGetter(side.bornField, 0));
  }

  // Whether the side shows a locked row: read-only fields and RecordLocked.
  static void ExpectLocked(const Side& side, bool locked) {
    EXPECT_EQ(DataControlRecordLockedGetter(side.data, 0), locked ? 1 : 0);
    EXPECT_EQ(editReadOnlyGetter(side.nameField, 0), locked ? 1 : 0);
    EXPECT_EQ(editReadOnlyGetter(side.bornField, 0), locked ? 1 : 0);
  }

  static void ExpectRefusals(size_t count, int32_t code) { database_alerts::ExpectRefusals(count, code); }

  RuntimeObject* mWindow = nullptr;
};

}  // namespace data_control_pair
