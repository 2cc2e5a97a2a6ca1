// Storage of the items of object definitions (properties, methods, events).
// The built-in classes make a few thousand of them at start-up and hardly ever
// free one, so they are carved from large blocks rather than allocated one by
// one; a freed item is kept for the next of its size. Main thread only, as
// definitions are made and freed. Under the address sanitizer every item is
// allocated on its own, so that faults in their use are still caught.
#pragma once

#include <cstddef>

namespace definition_items {
void* Allocate(size_t size);
void Free(void* item, size_t size);
}  // namespace definition_items

// Inside an item's struct: its new and delete go through the store.
#define VQ_DEFINITION_ITEM_STORAGE                                                               \
  static void* operator new(size_t size) { return definition_items::Allocate(size); }          \
  static void operator delete(void* item, size_t size) { definition_items::Free(item, size); }
