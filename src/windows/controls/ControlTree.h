// A control's place among the controls of its window: the window's control
// map, the keys controls are registered under, and the controls whose panes lie
// inside a control's pane.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/support/StringMap.h"
#include "windows/panes/ControlObject.h"

using ControlMap = StringMap<RuntimeObject*>;

// The control map of the control's window; nil without a window.
ControlMap* ControlMapOf(const ControlObject* c);
// The control map of a window object; nil for nil.
ControlMap* WindowControlMap(RuntimeObject* window);
// Name, or Name + "$" + Index for a control-array member.
string ControlKey(const string& name, int32_t index);
// Every Control of the map, in insertion order.
std::vector<ControlObject*> ControlsOfMap(ControlMap* map);
// The controls of c's window whose panes lie, at any depth, in c's pane; none
// without a pane.
std::vector<ControlObject*> DescendantControls(const ControlObject* c);
