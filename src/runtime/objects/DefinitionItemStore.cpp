// Blocks carved into definition items, with a free list per size.
#include "runtime/objects/DefinitionItemStore.h"

#include <cstdint>
#include <new>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCarved = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCarved = false;
#else
constexpr bool kCarved = true;
#endif
#else
constexpr bool kCarved = true;
#endif

constexpr size_t kGrain = 8;      // sizes are rounded up to this, which keeps items 8-aligned
constexpr size_t kLargest = 256;  // larger items are allocated on their own
constexpr size_t kBlock = 16384;  // the end of a block too small for an item is left unused

struct FreeItem {
  FreeItem* next;
};

FreeItem* gFree[kLargest / kGrain + 1];
char* gBlock = nullptr;
size_t gBlockLeft = 0;

}  // namespace

namespace definition_items {

void* Allocate(size_t size) {
  if (!kCarved || size > kLargest) return ::operator new(size);
  size_t sizeClass = (size + kGrain - 1) / kGrain;
  if (FreeItem* item = gFree[sizeClass]) {
    gFree[sizeClass] = item->next;
    return item;
  }
  size_t bytes = sizeClass * kGrain;
  if (gBlockLeft < bytes) {
    gBlock = static_cast<char*>(::operator new(kBlock));
    gBlockLeft = kBlock;
  }
  void* item = gBlock;
  gBlock += bytes;
  gBlockLeft -= bytes;
  return item;
}

void Free(void* item, size_t size) {
  if (!item) return;
  if (!kCarved || size > kLargest) return ::operator delete(item);
  size_t sizeClass = (size + kGrain - 1) / kGrain;
  auto* freed = static_cast<FreeItem*>(item);
  freed->next = gFree[sizeClass];
  gFree[sizeClass] = freed;
}

}  // namespace definition_items
