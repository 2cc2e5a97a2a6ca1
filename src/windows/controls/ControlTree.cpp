/*
 * Lists a window's controls from its control map and finds those inside a control's pane by
 * filtering that whole flat list; a null window, map or pane gives null or an empty list.
 */
#include "windows/controls/ControlTree.h"

#include <cstdio>

#include "windows/controls/ControlClasses.h"
#include "windows/panes/SubPane.h"
#include "windows/views/WindowObject.h"

ControlMap* WindowControlMap(RuntimeObject* window) { return window ? AsWindowObject(window)->controls : nullptr; }

ControlMap* ControlMapOf(const ControlObject* c) { return c ? WindowControlMap(c->window) : nullptr; }

string ControlKey(const string& name, int32_t index) {
  if (index == kNoControlIndex) return name;
  // The longest index, -2147483648, takes 13 bytes with the "$" and the terminator.
  char digits[16];
  snprintf(digits, sizeof digits, "$%d", index);
  return name + string(digits);
}

std::vector<ControlObject*> ControlsOfMap(ControlMap* map) {
  std::vector<ControlObject*> controls;
  if (!map) return controls;
  StringMapIterator<RuntimeObject*>* it = NewStringMapIterator(map);
  RuntimeObject* o = nullptr;
  while (it->Next(&o))
    if (IsControlObject(o)) controls.push_back(AsControl(o));
  // The list outlives the iterator but holds bare pointers, so it keeps no control alive.
  delete it;
  return controls;
}

std::vector<ControlObject*> DescendantControls(const ControlObject* c) {
  std::vector<ControlObject*> descendants;
  if (!c || !c->pane) return descendants;
  for (ControlObject* d : ControlsOfMap(ControlMapOf(c)))
    if (d != c && d->pane && c->pane->HasChild(d->pane, true)) descendants.push_back(d);
  return descendants;
}
