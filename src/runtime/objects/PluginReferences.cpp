// The plug-in interface's reference operations.
#include "runtime/objects/PluginReferences.h"

extern "C" {

// Forwards reference counting to the runtime: objects are tested for nil here, while strings go to
// stringStorage as they come.
void VORNLockObject(RuntimeObject* object) {
  if (object) RuntimeLockObject(object);
}

void VORNUnlockObject(RuntimeObject* object) {
  if (object) RuntimeUnlockObject(object);
}

stringStorage* VORNLockString(stringStorage* text) {
  stringStorage::AddReference(text);
  return text;
}

void VORNUnlockString(stringStorage* text) { stringStorage::RemoveReference(text); }

}  // extern "C"
