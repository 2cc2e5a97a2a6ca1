// The lists of controls bound to data controls.
#include "controls/DataBoundControls.h"

namespace {

DataControlHooks gHooks = {};

BoundControlEntry** ListOf(RuntimeObject* dataControl) {
  return dataControl && gHooks.boundListOf ? gHooks.boundListOf(dataControl) : nullptr;
}

}  // namespace

void SetDataControlHooks(const DataControlHooks& hooks) { gHooks = hooks; }

void AddDataBoundControl(RuntimeObject* dataControl, RuntimeObject* control, int32_t kind) {
  BoundControlEntry** list = ListOf(dataControl);
  if (!list || !control) return;
  RuntimeLockObject(control);
  *list = new BoundControlEntry{control, kind, *list};
}

void RemoveDataBoundControl(RuntimeObject* dataControl, RuntimeObject* control, int32_t kind) {
  BoundControlEntry** list = ListOf(dataControl);
  if (!list) return;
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
  while (BoundControlEntry* entry = *list) {
    *list = entry->next;
    RuntimeUnlockObject(entry->control);
    delete entry;
  }
}
