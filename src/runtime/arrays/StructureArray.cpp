// Structure arrays: fixed-size records of any byte size in the array layout.
// The element slots hand out an element's address or copy bytes into it, and
// always test the bounds; redim takes one bound per dimension, whatever the count.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "runtime/arrays/ArrayInsertion.h"
#include "runtime/arrays/ArrayInternal.h"
#include "runtime/exceptions/RuntimeExceptions.h"

using namespace array_detail;

namespace {

RuntimeStructureArray* AsStructures(RuntimeArray* a) { return reinterpret_cast<RuntimeStructureArray*>(a); }

// The address of the element the index arguments name, or nil after raising
// OutOfBoundsException for the first index outside its bound.
char* ElementAddress(RuntimeStructureArray* a, va_list* args) {
  int64_t position = 0, stride = 1;
  for (int32_t d = 0; d < a->dimensions; ++d) {
    int32_t index = va_arg(*args, int32_t);
    if (index < 0 || index > a->upperBounds[d]) {
      RaiseOutOfBoundsException();
      return nullptr;
    }
    position += index * stride;
    stride *= int64_t(a->upperBounds[d]) + 1;
  }
  return static_cast<char*>(a->storage) + position * a->elementSize;
}

void* Get(RuntimeStructureArray* a, ...) {
  va_list args;
  va_start(args, a);
  char* element = ElementAddress(a, &args);
  va_end(args);
  return element;
}

void Set(RuntimeStructureArray* a, const void* source, ...) {
  va_list args;
  va_start(args, source);
  char* element = ElementAddress(a, &args);
  va_end(args);
  if (!element) return;
  if (!source) {
    RaiseNilObjectException();
    return;
  }
  memmove(element, source, size_t(a->elementSize));
}

void Redim(RuntimeStructureArray* a, ...) {
  va_list args;
  va_start(args, a);
  RedimArrayFromArgs(a, &args);
  va_end(args);
}

void Insert(RuntimeStructureArray* a, int32_t index, const void* source) {
  if (!source) {
    RaiseNilObjectException();
    return;
  }
  InsertArrayElement<RuntimeStructureArray, 0>(a, index, source);
}

void Remove(RuntimeStructureArray* a, int32_t index) { RemoveArrayElement(a, index); }
void Shuffle(RuntimeStructureArray* a) { ShuffleArray(a); }

int32_t UBound(RuntimeArray* array, int32_t dimension) {
  RuntimeStructureArray* a = AsStructures(array);
  if (dimension == -1) return a->dimensions;
  if (dimension >= 1 && dimension <= a->dimensions) return a->upperBounds[dimension - 1];
  RaiseOutOfBoundsException();
  return -1;
}

int32_t ElementSize(RuntimeArray* array) { return AsStructures(array)->elementSize; }

__attribute__((noinline)) RuntimeArrayOps MakeTable() {
  RuntimeArrayOps t{};
  t.get = t.getUnchecked = reinterpret_cast<void*>(&Get);
  t.set = t.setUnchecked = reinterpret_cast<void*>(&Set);
  t.redim = reinterpret_cast<void*>(&Redim);
  t.insert = reinterpret_cast<void*>(&Insert);
  t.remove = reinterpret_cast<void*>(&Remove);
  t.shuffle = reinterpret_cast<void*>(&Shuffle);
  t.ubound = &UBound;
  t.releaseStorage = &ArrayReleaseStorage;  // frees the block: no element holds a reference
  t.elementSize = &ElementSize;
  return t;
}

}  // namespace

const RuntimeArrayOps* StructureArrayTable() {
  static const RuntimeArrayOps table = MakeTable();
  return &table;
}

extern "C" RuntimeArray* RuntimeCreateStructureArray(int32_t dimensions, int32_t elementSize, ...) {
  va_list args;
  va_start(args, elementSize);
  auto* a = static_cast<RuntimeStructureArray*>(
      NewArrayRecord(offsetof(RuntimeStructureArray, upperBounds), dimensions, &args));
  va_end(args);
  if (!a) return nullptr;
  a->ops = StructureArrayTable();
  a->dimensions = dimensions;
  a->elementSize = elementSize > 0 ? elementSize : 0;
  a->growth = 16;
  int32_t n = dimensions > 0 ? dimensions : 0;
  if (!AllocateArrayStorage(&a->storage, &a->bufferLength, n, a->upperBounds, a->elementSize))
    EmptyBoundsAfterFailedAllocation(n, a->upperBounds);
  return AsArray(a);
}
