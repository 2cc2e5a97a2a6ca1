// Edit fields opened from and saved to files: the edit pane belongs to the
// windows library, which registers the two operations. Until it does (and for
// an object without an edit pane) both answer false.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class FolderItemImp;

struct EditFieldFileHooks {
  // Loads the item's text into the field's pane; false when nothing was loaded.
  bool (*open)(FolderItemImp* item, RuntimeObject* field);
  // Writes the pane's text to the item; false unless all of it reached the file.
  bool (*save)(FolderItemImp* item, RuntimeObject* field);
};
void SetEditFieldFileHooks(const EditFieldFileHooks& hooks);
