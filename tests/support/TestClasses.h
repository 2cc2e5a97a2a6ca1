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

// PagePanel stand-in: the current page (0-based) at byte 128 in the i386 program.
struct PagePanelStandIn {
  ControlObject control;
  int32_t unused124;
  int32_t currentPage;
};

ObjectDefinition* GetTestControlDefinition();
ObjectDefinition* GetTestWindowDefinition();
ObjectDefinition* GetPagePanelDefinition();
void RegisterTestClasses();

extern "C" {
// Registers the control with the window under its key and gives it a pane when
// the window has its native window.
void TestWindowAddControl(RuntimeObject* window, RuntimeObject* control);
void TestWindowAddMenuHandler(RuntimeObject* window, stringStorage* name, void* handler);
int32_t TestWindowDispatchMenuItem(RuntimeObject* window, RuntimeObject* item);
}
