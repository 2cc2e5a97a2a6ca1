// The mouse events of the panes that fire their language object's events
// themselves (static text, group box, progress bar, lines and shapes): the
// handler is looked up at each firing, points go out relative to the pane's
// top-left corner, and every call into the application runs with the pane
// locked for the callback.
#pragma once

#include <cstdint>

#include "controls/ControlRouter.h"
#include "windows/panes/SubPane.h"

// The three mouse events these classes declare, in this order: MouseDown
// (returns Boolean), MouseDrag, MouseUp. Each class keeps its own table, whose
// hooks its definition writes back.
#define VQ_PANE_MOUSE_EVENTS                                               \
  {0, "MouseDown", "X As Integer, Y As Integer", "Boolean", nullptr, 0},   \
      {0, "MouseDrag", "X As Integer, Y As Integer", nullptr, nullptr, 0}, \
      {0, "MouseUp", "X As Integer, Y As Integer", nullptr, nullptr, 0}

// MouseDown at window point (h, v): false without a handler or when it
// answers false; true when it answers true (the pane then tracks the mouse)
// and when the pane was closed by the handler (nothing of it may be touched).
bool FirePaneMouseDown(SubPane* pane, RuntimeObject* object, const EventDescriptor& event, int h, int v);
// MouseDrag or MouseUp at window point (h, v), when the object has a handler.
void FirePaneMouseEvent(SubPane* pane, RuntimeObject* object, const EventDescriptor& event, int h, int v);
