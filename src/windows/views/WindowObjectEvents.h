// The window class's event table and the firing of window events: the window
// class builds its events from these descriptors (their converted hooks are
// written back here), and the window view fires each event through its hook.
#pragma once

#include "runtime/objects/DefinitionDescriptors.h"
#include "windows/views/WindowObject.h"

// The kWindowEventCount descriptors, in event-table order.
EventDescriptor* WindowEventDescriptors();
// The object's handler of the event, or nil (also before any window class exists).
void* WindowEventHandler(RuntimeObject* window, WindowEvent event);

// Calls the handler with the object first; answers R() without one.
template <typename R, typename... Args>
R FireWindowEvent(RuntimeObject* window, WindowEvent event, Args... args) {
  void* code = WindowEventHandler(window, event);
  if (!code) return R();
  return reinterpret_cast<R (*)(RuntimeObject*, Args...)>(code)(window, args...);
}
