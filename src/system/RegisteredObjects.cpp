// The registry of native objects over the runtime's growable array.
#include "system/RegisteredObjects.h"

SimpleVector<RegisteredObject*> gRegisteredObjects;

uint32_t AddRegisteredObject(RegisteredObject* object) {
  gRegisteredObjects.Append(object);
  return gRegisteredObjects.size();
}

void RemoveRegisteredObject(RegisteredObject* object) {
  for (uint32_t i = gRegisteredObjects.size(); i-- > 0;)
    if (i < gRegisteredObjects.size() && gRegisteredObjects[i] == object) gRegisteredObjects.RemoveAt(i);
}

bool IsRegisteredObject(RegisteredObject* object) {
  for (uint32_t i = 0; i < gRegisteredObjects.size(); ++i)
    if (gRegisteredObjects[i] == object) return true;
  return false;
}

void DestroyRegisteredObjects() {
  for (uint32_t i = gRegisteredObjects.size(); i-- > 0;) {
    delete gRegisteredObjects[i];
    // The destruction may have removed objects: stop before an index past the end.
    if (i > gRegisteredObjects.size()) break;
  }
  gRegisteredObjects.resize(0);
}
