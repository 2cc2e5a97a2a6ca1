// Test-only classes that place controls on windows before the real control and
// window classes exist (tests/support/TestClasses.cpp): a RectControl over a GTK
// widget and a class of window records. The test host registers them; unit
// tests use them directly.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

// TestControl: its pane is made over a GtkDrawingArea (WidgetKind 0), a
// GtkButton (1) or an empty GtkFixed that asks for no size (2).
struct TestControlObject {
  ControlObject control;
  int32_t widgetKind;
  int32_t exposes;      // expose events of the pane's widget
  int32_t paneMoves;    // SetBounds and Resize calls that reached the pane
  stringStorage* text;  // the object's copy of a pane-backed text
};

// TestDataControl: a stand-in for the data control until the database classes
// have one: a RectControl without pane that keeps the list of controls bound to
// it and, when asked to load, gives each bound control its Value through the
// control's StringInterface (setString), or the BooleanProvider's setBoolean with
// whether Value is "True". Its hooks are installed only where the
// program has the controls library.
struct TestDataControlObject {
  ControlObject control;
  struct BoundControlEntry* bound;
  stringStorage* value;
  int32_t loads;  // how often it loaded its bound controls
};

ObjectDefinition* GetTestControlDefinition();
ObjectDefinition* GetTestDataControlDefinition();
// Makes the stand-in the data control of the bound-control lists (again).
void InstallTestDataControlHooks();
ObjectDefinition* GetTestWindowDefinition();
void RegisterTestClasses();

extern "C" {
// Registers the control with the window under its key and gives it a pane when
// the window has its native window.
void TestWindowAddControl(RuntimeObject* window, RuntimeObject* control);
void TestWindowAddMenuHandler(RuntimeObject* window, stringStorage* name, void* handler);
int32_t TestWindowDispatchMenuItem(RuntimeObject* window, RuntimeObject* item);
}
