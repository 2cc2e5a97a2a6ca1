// The lists of controls bound to data controls.
#include "controls/DataBoundControls.h"

#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"

namespace {

// Keeps linked lists whose heads lie inside other objects and are reached through gHooks. Binding
// searches the window for the named control, remembers it in the pane, adds an entry and asks for
// a load; unbinding uses the remembered control to find that entry again. Adding locks the bound
// control, and removing or clearing gives that lock back.
DataControlHooks gHooks = {};

BoundControlEntry** ListOf(RuntimeObject* dataControl) {
  return dataControl && gHooks.boundListOf ? gHooks.boundListOf(dataControl) : nullptr;
}

}  // namespace

void SetDataControlHooks(const DataControlHooks& hooks) { gHooks = hooks; }
DataControlHooks GetDataControlHooks() { return gHooks; }

void AddDataBoundControl(RuntimeObject* dataControl, RuntimeObject* control, int32_t kind) {
  BoundControlEntry** list = ListOf(dataControl);
  if (!list || !control) return;
  RuntimeLockObject(control);
  *list = new BoundControlEntry{control, kind, *list};
}

void RemoveDataBoundControl(RuntimeObject* dataControl, RuntimeObject* control, int32_t kind) {
  BoundControlEntry** list = ListOf(dataControl);
  if (!list) return;
  // Follows the pointers that lead to entries rather than the entries, so unlinking the head needs
  // no special case.
  for (BoundControlEntry** link = list; *link; link = &(*link)->next) {
    if ((*link)->control != control || (*link)->kind != kind) continue;
    BoundControlEntry* entry = *link;
    *link = entry->next;
    RuntimeUnlockObject(entry->control);
    delete entry;
    return;
  }
}

void RefreshDataBoundControls(RuntimeObject* dataControl) {
  if (ListOf(dataControl) && gHooks.loadBoundControls) gHooks.loadBoundControls(dataControl);
}

void ClearDataBoundControls(BoundControlEntry** list) {
  if (!list) return;
  // Reads the head afresh each round and unlinks before unlocking, so the list is already
  // consistent if the release destroys the control.
  while (BoundControlEntry* entry = *list) {
    *list = entry->next;
    RuntimeUnlockObject(entry->control);
    delete entry;
  }
}

void UnbindDataAwarePane(DataAwareClass* pane, RuntimeObject* control, int32_t kind) {
  if (pane->mDataControl && control) RemoveDataBoundControl(pane->mDataControl, control, kind);
  pane->mDataControl = nullptr;
}

void BindDataAwarePane(DataAwareClass* pane, RuntimeObject* control, int32_t kind) {
  if (pane->mDataSource.Length() == 0) {
    UnbindDataAwarePane(pane, control, kind);
    return;
  }
  RuntimeObject* window = control ? AsControl(control)->window : nullptr;
  if (!window) return;
  for (ControlObject* c : ControlsOfMap(WindowControlMap(window))) {
    RuntimeObject* candidate = &c->header;
    if (!ObjectIsA(candidate, GetControlDefinition())) continue;
    if (string(c->name).Compare(pane->mDataSource) != 0) continue;
    // Set before the refresh, so the pane already knows its data control while the row is being
    // loaded.
    pane->mDataControl = candidate;
    AddDataBoundControl(candidate, control, kind);
    RefreshDataBoundControls(candidate);
    return;
  }
}
