// Styled edit fields of POSIX items, through the operations the windows library registers.
#include "files/items/EditFieldFileHooks.h"
#include "files/posix/FolderItemImpUnix.h"

namespace {

EditFieldFileHooks gHooks = {};

}  // namespace

void SetEditFieldFileHooks(const EditFieldFileHooks& hooks) { gHooks = hooks; }

bool FolderItemImpUnix::OpenStyledEditField(RuntimeObject* editField) {
  return editField && gHooks.open && gHooks.open(this, editField);
}

bool FolderItemImpUnix::SaveStyledEditField(RuntimeObject* editField) {
  return editField && gHooks.save && gHooks.save(this, editField);
}
