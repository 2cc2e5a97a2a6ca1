// ObjectCursor: a sequence of objects that the application supplies one at a
// time through the NextObject event; the cursor keeps what it fetched so that
// items can be read by position and counted.
#pragma once

#include <cstdint>

#include "runtime/support/GrowableArray.h"
#include "runtime/objects/ObjectDefinition.h"

struct ObjectCursorObject {
  RuntimeObject header;
  GrowableArray* fetched;  // one reference held on each object
  uint8_t done;            // set once NextObject gave nil
};

#if defined(__i386__)
static_assert(sizeof(ObjectCursorObject) == 32, "an ObjectCursor instance is 32 bytes");
#endif

ObjectDefinition* GetObjectCursorDefinition();
// The hook of the NextObject event (valid once the definition is built).
const ObjectHook* ObjectCursorNextObjectHook();

extern "C" {
void objectCursorConstructor(RuntimeObject* cursor) noexcept;
void objectCursorDestructor(RuntimeObject* cursor) noexcept;
// The next object with one reference for the caller, or nil at the end.
RuntimeObject* objectCursorNextObject(RuntimeObject* cursor) noexcept;
// The n-th object (from 1) with one reference, fetching up to it; nil when none.
RuntimeObject* objectCursorGetItem(RuntimeObject* cursor, int32_t n) noexcept;
// Fetches every remaining object and answers how many there are.
int32_t objectCursorCountGetter(RuntimeObject* cursor, int32_t parameter) noexcept;
}
