// The Collection class: variants under text keys, in the order they were added,
// reached by 1-based position or by key (keys need not be unique).
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/support/GrowableArray.h"

class ObjectDefinition;

struct CollectionEntry {
  stringStorage* key;    // one reference; nil is the empty key
  RuntimeObject* value;  // one reference, or nil
};

struct CollectionObject {
  RuntimeObject header;
  GrowableArray* entries;  // of CollectionEntry pointers; nil until the first Add
};

#if defined(__i386__)
static_assert(sizeof(CollectionObject) == 28, "a Collection instance is 28 bytes");
#endif

ObjectDefinition* GetCollectionDefinition();
ObjectDefinition* GetCollectionElementDefinition();

extern "C" {
int32_t collectionCount(RuntimeObject* self, int32_t parameter);
RuntimeObject* collectionIdxItem(RuntimeObject* self, int32_t index);
RuntimeObject* collectionItem(RuntimeObject* self, stringStorage* key);
void collectionAdd(RuntimeObject* self, RuntimeObject* value, stringStorage* key);
void collectionIdxRemove(RuntimeObject* self, int32_t index);
void collectionKeyRemove(RuntimeObject* self, stringStorage* key);
void collectionDestructor(RuntimeObject* self);
RuntimeClass* RuntimeLookupCollectionClass();
}
