// Windows designed as an image designs them, for the tests and benchmarks that
// open one with its controls: the window's class is a compiled subclass whose
// Layout and CreateControls events the caller fills in, and CreateControls
// places each control under its name (by which bound controls find their
// DataControl).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/VQToolbox.h"
#include "windows/panes/ControlObject.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/views/WindowObject.h"
#include "windows/window/Window.h"

namespace designed {

// A compiled subclass as the image makes one: room for all of the super's entries.
inline RuntimeClass* Subclass(ObjectDefinition* super, const char* name) {
  RuntimeClass* s = ObjectDefinition::GetRuntimeClass(super);
  RuntimeClass* c = RuntimeNewClass(s, s->methodCount, s->interfaceCount, s->eventCount, s->namedMethodCount,
                                    s->propertyCount);
  c->name = string(name).ExtractStringStorage();
  c->instanceSize = s->instanceSize;
  return c;
}

// A compiled subclass of Window whose Layout and CreateControls events run
// the functions given (each takes the window).
inline RuntimeClass* WindowDesign(const char* name, void (*layout)(RuntimeObject*),
                                  void (*createControls)(RuntimeObject*)) {
  RuntimeClass* c = Subclass(GetWindowDefinition(), name);
  c->eventTable[kWindowLayout].vector = reinterpret_cast<void*>(layout);
  c->eventTable[kWindowCreateControls].vector = reinterpret_cast<void*>(createControls);
  return c;
}

// A new visible and enabled control of the definition, 24 pixels wide from
// left and from 10 down to 310, added to the window under its name; the
// reference it is made with is the caller's.
inline RuntimeObject* Place(ObjectDefinition* definition, RuntimeObject* window, const char* name, int left) {
  RuntimeObject* o = RuntimeNewObject(ObjectDefinition::GetRuntimeClass(definition));
  ControlObject* c = AsControl(o);
  c->name = string(name).ExtractStringStorage();
  c->visible = c->enabled = 1;
  VQ::SetRect(&c->bounds, int16_t(left), 10, int16_t(left + 24), 310);
  WindowAddControl(window, string(name).Storage(), o);
  return o;
}

// A new window of the design, open with its controls once GTK is idle; the
// reference it is made with is the caller's.
inline RuntimeObject* OpenWindow(RuntimeClass* design) {
  RuntimeObject* window = RuntimeNewObject(design);
  WindowDefaultConstructor(window);
  SyncAllWindows();
  while (gtk_events_pending()) gtk_main_iteration();
  return window;
}

// Closes the window unless it closed already and gives the caller's reference back.
inline void CloseWindow(RuntimeObject* window) {
  if (AsWindowObject(window)->imp) TryCloseWindow(window, false);
  RuntimeUnlockObject(window);
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace designed
