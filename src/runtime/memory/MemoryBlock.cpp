// The memory block's life: making owned and pointer blocks, the bound tests
// that raise, resizing, and the initializer, finalizer and constructors.
#include "runtime/memory/MemoryBlock.h"

#include <cstdlib>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace memory_block {

namespace {

// Creates, resizes and releases blocks of two kinds: owned ones, whose bytes are freed with them,
// and pointer blocks, which hold a foreign address with size 0. Changes of the data pointer go
// through ReplaceBytes, which frees the old bytes only if they were owned and keeps pointer, size
// and ownership in step. The entry points at the end test for nil or negative arguments and then
// use these helpers.
MemoryBlockObject* NewBlockObject() {
  return AsBlock(ObjectDefinition::NewInstance(GetMemoryBlockDefinition()));
}

}  // namespace

void RaiseAccessFailure(const MemoryBlockObject* b) {
  // The one test that failed covers both cases, so the block itself tells a nil object from a bad
  // offset.
  if (b) RaiseOutOfBoundsException();
  else RaiseNilObjectException();
}

void ReplaceBytes(MemoryBlockObject* b, uint8_t* data, int32_t size, bool owned) {
  // Skipped when the same area is passed in again, which would otherwise be freed while still in
  // use.
  if (b->owned && b->data && b->data != data) free(b->data);
  b->data = data;
  b->size = size;
  b->owned = owned ? 1 : 0;
}

// A count of 0 or less gives an owned block without bytes; nil means that memory ran out, and no
// exception is raised here.
MemoryBlockObject* NewOwnedBlock(int32_t count) {
  uint8_t* bytes = nullptr;
  if (count > 0) {
    bytes = static_cast<uint8_t*>(calloc(size_t(count), 1));
    if (!bytes) return nullptr;
  }
  MemoryBlockObject* b = NewBlockObject();
  if (!b) {
    free(bytes);
    return nullptr;
  }
  ReplaceBytes(b, bytes, count > 0 ? count : 0, true);
  return b;
}

MemoryBlockObject* NewBlockWithBytes(const void* bytes, int32_t count, bool littleEndian) {
  MemoryBlockObject* b = NewOwnedBlock(count);
  if (!b) return nullptr;
  if (count > 0) memcpy(b->data, bytes, size_t(count));
  b->littleEndian = littleEndian ? 1 : 0;
  return b;
}

MemoryBlockObject* NewPointerBlock(void* address) {
  MemoryBlockObject* b = NewBlockObject();
  if (b) ReplaceBytes(b, static_cast<uint8_t*>(address), 0, false);
  return b;
}

bool Resize(MemoryBlockObject* b, int32_t size) {
  if (size == b->size) return true;
  if (size < 0) {
    RaiseOutOfBoundsException();
    return false;
  }
  if (size == 0) {
    ReplaceBytes(b, nullptr, 0, true);
    return true;
  }
  // A new area is filled before the old one is let go, so a failed allocation leaves the block
  // unchanged.
  uint8_t* area = static_cast<uint8_t*>(malloc(size_t(size)));
  if (!area) {
    RaiseNewException(GetOutOfMemoryExceptionDefinition());
    return false;
  }
  // Growing from 4 to 10 keeps 4 bytes and zeroes 6; shrinking from 10 to 4 keeps 4. A pointer
  // block keeps nothing, as the extent of its memory is unknown, and becomes an owned block.
  int32_t keep = b->owned ? (b->size < size ? b->size : size) : 0;
  if (keep > 0) memcpy(area, b->data, size_t(keep));
  memset(area + keep, 0, size_t(size - keep));
  ReplaceBytes(b, area, size, true);
  return true;
}

}  // namespace memory_block

using namespace memory_block;

extern "C" void MemoryBlockInitializer(RuntimeObject* block) { AsBlock(block)->littleEndian = kHostLittleEndian; }

// Frees owned bytes; memory behind a pointer block is left to its owner.
extern "C" void MemoryBlockFinalizer(RuntimeObject* block) { ReplaceBytes(AsBlock(block), nullptr, 0, true); }

extern "C" void memoryBlockNewConstructor(RuntimeObject* block, int32_t bytes) {
  MemoryBlockObject* b = AsBlock(block);
  if (!b) return;
  // A negative size makes an empty block here, while newMemoryBlock answers nil for it.
  if (bytes < 0) bytes = 0;
  uint8_t* area = nullptr;
  if (bytes > 0) {
    area = static_cast<uint8_t*>(calloc(size_t(bytes), 1));
    if (!area) {
      RaiseNewException(GetOutOfMemoryExceptionDefinition());
      return;
    }
  }
  ReplaceBytes(b, area, bytes, true);
}

extern "C" RuntimeObject* newMemoryBlock(int32_t bytes) {
  if (bytes < 0) return nullptr;
  return &NewOwnedBlock(bytes)->header;
}

extern "C" RuntimeObject* PtrToMemoryBlock(void* pointer) { return &NewPointerBlock(pointer)->header; }

extern "C" void* memoryBlockGetPtr(RuntimeObject* block) { return block ? AsBlock(block)->data : nullptr; }

// Converting a pointer onto a block that owns bytes frees them: the block
// holds the new address alone and nothing else refers to the old bytes.
extern "C" void ConvertPtrToMemoryBlock(RuntimeObject* block, void* pointer) {
  if (!block) {
    ReportFailedAssertion("../Common/MemoryBlock", 370, "self");
    return;
  }
  ReplaceBytes(AsBlock(block), static_cast<uint8_t*>(pointer), 0, false);
}

extern "C" int32_t memoryBlockGetSize(RuntimeObject* block, int32_t) {
  if (!block) {
    RaiseNilObjectException();
    return 0;
  }
  MemoryBlockObject* b = AsBlock(block);
  // -1 tells callers that the size of a pointer block is unknown, as opposed to an empty owned
  // block's 0.
  return b->owned ? b->size : -1;
}

extern "C" void memoryBlockSetSize(RuntimeObject* block, int32_t, int32_t size) {
  if (!block) {
    RaiseNilObjectException();
    return;
  }
  // The result can be dropped because Resize has already raised the exception when it fails.
  Resize(AsBlock(block), size);
}
