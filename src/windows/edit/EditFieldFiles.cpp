// Edit fields opened from and saved to file items: the field's edit pane
// loads or saves; a field without one (never shown, or its window closed)
// takes and gives nothing.
#include "windows/edit/EditFieldFiles.h"

#include "files/items/EditFieldFileHooks.h"
#include "runtime/variants/Variant.h"
#include "windows/controls/ControlClasses.h"
#include "windows/edit/EditControl.h"
#include "windows/panes/ControlObject.h"

namespace {

EditControl* EditPaneOfControl(RuntimeObject* field) {
  if (!field || !ObjectIsA(field, GetControlDefinition())) return nullptr;
  return dynamic_cast<EditControl*>(AsControl(field)->pane);
}

bool OpenIntoField(FolderItemImp* item, RuntimeObject* field) {
  EditControl* pane = EditPaneOfControl(field);
  if (!pane || !pane->LoadFromFile(item)) return false;
  pane->TextReplaced();
  return true;
}

bool SaveFromField(FolderItemImp* item, RuntimeObject* field) {
  EditControl* pane = EditPaneOfControl(field);
  return pane && pane->SaveToFile(item);
}

}  // namespace

void InstallEditFieldFileHooks() { SetEditFieldFileHooks(EditFieldFileHooks{OpenIntoField, SaveFromField}); }
