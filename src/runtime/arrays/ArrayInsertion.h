// Insert of one element into a one-dimensional array: inline, so that each
// kind's insert slot holds the whole common case (an append into room the block
// already has) without a further call; enlarging the block is out of line.
#pragma once

#include <cstdlib>
#include <cstring>

#include "runtime/arrays/ArrayInternal.h"
#include "runtime/exceptions/RuntimeExceptions.h"

// Enlarges the block of a record whose elements need `needed` bytes by the
// growth step, doubling the step afterwards while it is at most 0x1FFFF. False,
// after raising OutOfMemoryException, when the block cannot be had; the record
// is then as it was.
bool GrowArrayBlock(void*& storage, int32_t& bufferLength, int32_t& growth, int64_t needed, int32_t width);

// kWidth: the element width when the caller knows it (1, 2, 4 or 8), and then
// the value is a copy of the caller's; 0 for structure arrays, whose width the
// table tells and whose value may lie in the very block that moves or shifts.
template <typename Record, int32_t kWidth>
inline void InsertArrayElement(Record* a, int32_t i, const void* value) {
  using namespace array_detail;
  if (!a) {
    RaiseNilObjectException();
    return;
  }
  if (a->dimensions != 1) {
    ReportFailedAssertion(kSource, kInsertDimensionsLine, "1 == array->dimensions");
    return;
  }
  const int32_t ub = a->upperBounds[0];
  if (i < 0 || i > ub + 1) {
    RaiseOutOfBoundsException();
    return;
  }
  const int32_t width = kWidth ? kWidth : ArrayElementWidth(AsArray(a), kInsertWidthLine);
  const char* source = static_cast<const char*>(value);
  char small[8];
  char* copy = nullptr;
  if constexpr (kWidth == 0) {
    const char* block = static_cast<const char*>(a->storage);
    if (block && source >= block && source < block + a->bufferLength) {
      copy = width <= int32_t(sizeof small) ? small : static_cast<char*>(malloc(size_t(width)));
      if (!copy) {
        RaiseArrayOutOfMemory();
        return;
      }
      memcpy(copy, source, size_t(width));
      source = copy;
    }
  }
  const int64_t needed = (int64_t(ub) + 2) * width;
  if (a->bufferLength < needed && !GrowArrayBlock(a->storage, a->bufferLength, a->growth, needed, width)) {
    if (copy && copy != small) free(copy);
    return;
  }
  a->upperBounds[0] = ub + 1;
  if (width > 0) {
    char* slot = static_cast<char*>(a->storage) + int64_t(i) * width;
    if (i <= ub) memmove(slot + width, slot, size_t(int64_t(ub + 1 - i) * width));
    memcpy(slot, source, size_t(width));
    if (a->ops->retainElement) a->ops->retainElement(*reinterpret_cast<void* const*>(slot));
  }
  if (copy && copy != small) free(copy);
}
