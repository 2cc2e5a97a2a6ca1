// The Runtime object: reports on the live objects of the process (their number,
// and the class, reference count and identifier of the n-th one) and on the
// memory the process uses.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

struct RuntimeDebugObject {
  RuntimeObject header;
  int32_t reserved;
};

#if defined(__i386__)
static_assert(sizeof(RuntimeDebugObject) == 28, "a Runtime instance is 28 bytes");
#endif

// What ObjectID combines with an object's address.
constexpr uint32_t kObjectIDMask = 0x7858B4;

ObjectDefinition* GetRuntimeDefinition();

// The n-th live object, counted from 0 at the newest, the Runtime object skipped;
// nil for a negative n or one past the oldest.
RuntimeObject* RuntimeDebugObjectAt(RuntimeObject* self, int32_t n);

extern "C" {
// The single Runtime object with one more reference, made on first use.
RuntimeObject* RuntimeDebugInstance() noexcept;
void RuntimeDebugDestructor(RuntimeObject* object) noexcept;
int32_t RuntimeDebugObjectCount(RuntimeObject* self, int32_t parameter) noexcept;
int32_t RuntimeDebugObjectID(RuntimeObject* self, int32_t n) noexcept;
stringStorage* RuntimeDebugObjectClass(RuntimeObject* self, int32_t n) noexcept;
int32_t RuntimeDebugObjectRefs(RuntimeObject* self, int32_t n) noexcept;
// Resident size from /proc/<pid>/statm in bytes; 0 when it cannot be read.
int32_t RuntimeDebugMemoryUsed(RuntimeObject* self, int32_t parameter) noexcept;
}
