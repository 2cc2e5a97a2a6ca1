// A process-wide registry of native objects that can be destroyed together.
// Nothing in the runtime uses it; it serves maintenance code. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/support/SimpleVector.h"

// A native object the registry can hold: destroying it is its first virtual operation.
class RegisteredObject {
 public:
  virtual ~RegisteredObject() = default;
};

// The registered objects in order of addition (grows by its capacity, at least 16).
extern SimpleVector<RegisteredObject*> gRegisteredObjects;

// Appends the object; answers the new count.
uint32_t AddRegisteredObject(RegisteredObject* object);
// Removes every occurrence, last to first; the storage shrinks after each removal.
void RemoveRegisteredObject(RegisteredObject* object);
bool IsRegisteredObject(RegisteredObject* object);
// Destroys every registered object, last to first, then empties the registry.
// A destruction that removes objects from the registry ends the walk early
// instead of reading past the end.
void DestroyRegisteredObjects();
