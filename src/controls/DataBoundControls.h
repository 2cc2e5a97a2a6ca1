// The controls bound to a data control: a list per data control of (control,
// kind) entries, newest first, each holding a reference to its control. The
// list head is a field of the DataControl object; the DataControl class tells
// this file where it is and how its pane loads the bound controls. Until it
// does (and for any object that is no data control) nothing is bound.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "windows/panes/DataAwareClass.h"

// The kinds of bound controls.
enum DataBoundKind : int32_t {
  kBoundEditField = 0,
  kBoundStaticText = 1,
  kBoundListbox = 2,
  kBoundPopupMenu = 3,
  kBoundCheckBox = 4,
};

struct BoundControlEntry {
  RuntimeObject* control;  // one reference held
  int32_t kind;
  BoundControlEntry* next;
};

struct DataControlHooks {
  // The list head inside the object when it is a data control, else nil.
  BoundControlEntry** (*boundListOf)(RuntimeObject* dataControl);
  // Loads the data control's current row into its bound controls (its pane's
  // LoadBoundControls, when it has a pane).
  void (*loadBoundControls)(RuntimeObject* dataControl);
};

void SetDataControlHooks(const DataControlHooks& hooks);
// The hooks installed last, so that a later class can hand other objects on to them.
DataControlHooks GetDataControlHooks();

void AddDataBoundControl(RuntimeObject* dataControl, RuntimeObject* control, int32_t kind);
// Unlinks the first entry with that control and kind and releases the control.
void RemoveDataBoundControl(RuntimeObject* dataControl, RuntimeObject* control, int32_t kind);
void RefreshDataBoundControls(RuntimeObject* dataControl);
// Takes every entry off the list, releasing each control (the data control's destructor).
void ClearDataBoundControls(BoundControlEntry** list);

// Binding of a data-aware pane whose language object is the control: an empty
// data source name unbinds; otherwise the first Control of the control's window
// (in the order the controls were added) whose Name equals the name, without
// regard to case, becomes the pane's data control, which registers the control
// under the kind and loads it.
void BindDataAwarePane(DataAwareClass* pane, RuntimeObject* control, int32_t kind);
// Unregisters the control from the data control found earlier and forgets it,
// so that a second unbind takes nothing away.
void UnbindDataAwarePane(DataAwareClass* pane, RuntimeObject* control, int32_t kind);
