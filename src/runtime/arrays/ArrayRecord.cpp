// Array records: creation, the upper-bound entry points, reference counting,
// releasing the storage and freeing the record.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "runtime/arrays/ArrayInternal.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"

using namespace array_detail;

namespace {

// Creates array records with their element block, counts references to them and tears them down.
// CreateArray takes a zeroed record from NewArrayRecord, picks the operation table for the kind
// and sizes the block through ArrayElementCount. RuntimeUnlockArray drops references, and the last
// one leads to FreeArray, which lets the table release the storage before the record itself goes.
// Element access goes through the table's slots, cast to the signature each call needs. The hook
// is one pointer for the whole process, null until SetArrayFreedHook sets it.
ArrayFreedHook gFreedHook = nullptr;

}  // namespace

void RaiseArrayOutOfMemory() { RaiseNewException(GetOutOfMemoryExceptionDefinition()); }

// The caller passes its own line, so a report of a missing slot points at the operation that
// needed the width.
int32_t ArrayElementWidth(RuntimeArray* array, int line) {
  if (!array->ops || !array->ops->elementSize) {
    ReportFailedAssertion(kSource, line, "elementGetter");
    return 0;
  }
  return array->ops->elementSize(array);
}

// Multiplies the bound-plus-one of each dimension: bounds {2, 3} give 3 * 4 = 12. The answer is 0
// if a bound is -1, and -1 if a bound is lower still or the block would pass INT32_MAX bytes. A
// bound below -1 wins over an empty dimension, wherever it stands.
int64_t ArrayElementCount(int32_t dimensions, const int32_t* upperBounds, int32_t elementSize) {
  int64_t count = 1;
  bool empty = false;
  for (int32_t d = 0; d < dimensions; ++d) {
    if (upperBounds[d] < -1) return -1;
    if (upperBounds[d] == -1) empty = true;
    // Stop multiplying once past any size a block can have; keep checking the bounds.
    if (!empty && count <= INT32_MAX) count *= int64_t(upperBounds[d]) + 1;
  }
  if (empty) return 0;
  // Dividing the limit avoids a product that could overflow: with 8-byte elements at most
  // 268435455 fit.
  if (count > INT32_MAX / (elementSize > 0 ? elementSize : 1)) return -1;
  return count;
}

// True does not promise a block: an array without elements succeeds with null storage and length
// 0. False means only that memory could not be had.
bool AllocateArrayStorage(void** storage, int32_t* bufferLength, int32_t dimensions, const int32_t* upperBounds,
                          int32_t elementSize) {
  *storage = nullptr;
  *bufferLength = 0;
  int64_t count = ArrayElementCount(dimensions, upperBounds, elementSize);
  if (count < 0) {
    // A bound below -1 describes no element; a size past 32 bits cannot be held.
    for (int32_t d = 0; d < dimensions; ++d)
      if (upperBounds[d] < -1) return true;
    return false;
  }
  int64_t bytes = count * elementSize;
  if (bytes <= 0) return true;
  *storage = calloc(1, size_t(bytes));
  if (!*storage) return false;
  *bufferLength = int32_t(bytes);
  return true;
}

// The bounds become -1 before the exception is raised, so the record never claims elements that
// have no storage.
void EmptyBoundsAfterFailedAllocation(int32_t dimensions, int32_t* upperBounds) {
  for (int32_t d = 0; d < dimensions; ++d) upperBounds[d] = -1;
  RaiseArrayOutOfMemory();
}

// The offset of the bounds lets record types of different layout share this code. At least one
// bound slot is reserved even for zero dimensions, and the bounds are read from the caller's
// argument list as int32_t values.
void* NewArrayRecord(size_t boundsOffset, int32_t dimensions, va_list* args) {
  int32_t n = dimensions > 0 ? dimensions : 0;
  auto* record = static_cast<char*>(calloc(1, boundsOffset + sizeof(int32_t) * size_t(n > 0 ? n : 1)));
  if (!record) {
    ReportFailedAssertion(kSource, kCreateLine, "out");
    return nullptr;
  }
  AsArray(record)->refCount = 1;
  auto* bounds = reinterpret_cast<int32_t*>(record + boundsOffset);
  for (int32_t d = 0; d < n; ++d) bounds[d] = va_arg(*args, int32_t);
  return record;
}

// The caller receives the record with one reference. Null comes back only if the record itself
// could not be allocated; if just the block fails, an empty array is returned after the exception
// is raised.
extern "C" RuntimeArray* CreateArray(int32_t dimensions, int32_t kind, ...) {
  va_list args;
  va_start(args, kind);
  auto* a = static_cast<RuntimeArray*>(NewArrayRecord(offsetof(RuntimeArray, upperBounds), dimensions, &args));
  va_end(args);
  if (!a) return nullptr;
  a->dimensions = dimensions;
  a->growth = 16;
  a->ops = ArrayOperationTable(dimensions, kind);
  if (!a->ops) return a;
  int32_t n = dimensions > 0 ? dimensions : 0;
  if (!AllocateArrayStorage(&a->storage, &a->bufferLength, n, a->upperBounds, ElementSizeOfKind(kind)))
    EmptyBoundsAfterFailedAllocation(n, a->upperBounds);
  return a;
}

int32_t ElementSizeOfKind(int32_t kind) {
  // The kind is the index, so kind 7 takes 2 bytes. Keep the entries in step with kArrayKindCount:
  // a larger count with no new entry would silently give width 0.
  static const int32_t kSizes[kArrayKindCount] = {4, 4, 8, int32_t(sizeof(void*)), int32_t(sizeof(void*)),
                                                  1, 1, 2, 2, 4, 8, 8};
  if (kind < 0 || kind >= kArrayKindCount) {
    ReportFailedAssertion(kSource, kTableLine, "0");
    return 0;
  }
  return kSizes[kind];
}

// Dimensions count from 1, and -1 asks for the number of dimensions instead; CollectFurtherArrays
// relies on that.
int32_t ArrayUBound(RuntimeArray* a, int32_t dimension) {
  if (dimension == -1) return a->dimensions;
  if (dimension >= 1 && dimension <= a->dimensions) return a->upperBounds[dimension - 1];
  RaiseOutOfBoundsException();
  return -1;
}

void ArrayReleaseStorage(RuntimeArray* a) {
  if (!a) {
    ReportFailedAssertion(kSource, kFreeLine, "array");
    return;
  }
  if (!a->storage) return;
  void* block = a->storage;
  // Cleared before any element is released, so code run by a release finds no storage here and a
  // nested call returns at once.
  a->storage = nullptr;
  if (a->ops && a->ops->releaseElement) {
    // Size 1 is enough because only the count matters here; the elements of a table with a release
    // slot are pointers.
    int64_t count = ArrayElementCount(a->dimensions > 0 ? a->dimensions : 0, a->upperBounds, 1);
    for (int64_t i = 0; i < count; ++i) a->ops->releaseElement(static_cast<void**>(block)[i]);
  }
  free(block);
}

namespace {

// Both entry points report a record without a ubound slot, then answer `fallback`.
int32_t UBoundThroughTable(RuntimeArray* array, int32_t dimension, int32_t fallback) {
  if (!array) {
    RaiseNilObjectException();
    return fallback;
  }
  if (!array->ops || !array->ops->ubound) {
    ReportFailedAssertion(kSource, kUBoundLine, "fp");
    return fallback;
  }
  return array->ops->ubound(array, dimension);
}

}  // namespace

// Asks for the first dimension and answers 0 on failure, whereas the two-parameter form answers
// -1.
extern "C" int32_t RuntimeUBound(RuntimeArray* array) { return UBoundThroughTable(array, 1, 0); }

extern "C" int32_t RuntimeUBound2Param(RuntimeArray* array, int32_t dimension) {
  return UBoundThroughTable(array, dimension, -1);
}

namespace {

// An element read through the array's get slot (strings with one more reference).
template <typename T>
__attribute__((noinline)) T DirectRead(RuntimeArray* array, int32_t index) {
  if (!array) {
    RaiseNilObjectException();
    return T();
  }
  if (!array->ops || !array->ops->get) {
    ReportFailedAssertion(kSource, kGetLine, "fp");
    return T();
  }
  // T must match what this array's get slot really returns, since the cast removes the compiler's
  // check.
  return reinterpret_cast<T (*)(RuntimeArray*, int32_t)>(array->ops->get)(array, index);
}

}  // namespace

extern "C" int32_t RuntimeDirectReadIntArray(RuntimeArray* array, int32_t index) {
  return DirectRead<int32_t>(array, index);
}

extern "C" stringStorage* RuntimeDirectReadStringArray(RuntimeArray* array, int32_t index) {
  return DirectRead<stringStorage*>(array, index);
}

extern "C" RuntimeObject* RuntimeDirectReadObjectArray(RuntimeArray* array, int32_t index) {
  return DirectRead<RuntimeObject*>(array, index);
}

// The structure slot answers the element's address (nil after an out-of-bounds
// exception); its bytes are copied out.
extern "C" void RuntimeDirectReadStructureArray(RuntimeArray* array, int32_t index, void* destination) {
  if (!destination) {
    ReportFailedAssertion(kSource, kGetLine, "structure");
    return;
  }
  void* element = DirectRead<void*>(array, index);
  // A nil array or a missing table has already given a null element, so the table is read only
  // once DirectRead has found it present.
  if (!element || !array->ops->elementSize) return;
  memmove(destination, element, size_t(array->ops->elementSize(array)));
}

extern "C" RuntimeArray* RuntimeLockArray(RuntimeArray* array) {
  if (array) ++array->refCount;
  return array;
}

extern "C" void RuntimeUnlockArray(RuntimeArray* array) {
  if (array && --array->refCount == 0) FreeArray(array);
}

// The new array is locked first: freeing the old one may release elements that hold the last other
// reference to the new one.
extern "C" void RuntimeLockUnlockArrays(RuntimeArray* newArray, RuntimeArray* oldArray) {
  if (newArray == oldArray) return;
  RuntimeLockArray(newArray);
  RuntimeUnlockArray(oldArray);
}

void FreeArray(RuntimeArray* array) {
  if (!array) {
    ReportFailedAssertion(kSource, kFreeLine, "array");
    return;
  }
  // Without a release slot only the block is freed and its elements are not released one by one.
  if (array->ops && array->ops->releaseStorage) array->ops->releaseStorage(array);
  else free(array->storage);
  // The hook only compares the address; hide its origin from the compiler's
  // use-after-free analysis.
  auto address = reinterpret_cast<uintptr_t>(array);
  __asm__("" : "+r"(address));
  free(array);
  if (gFreedHook) gFreedHook(reinterpret_cast<void*>(address));
}

void SetArrayFreedHook(ArrayFreedHook hook) { gFreedHook = hook; }

// Unlike DirectRead, this checks neither the array nor its slot; the caller must guarantee both.
void* ArrayGetPointer(RuntimeArray* array, int32_t index) {
  return reinterpret_cast<void* (*)(RuntimeArray*, int32_t)>(array->ops->get)(array, index);
}

void ArrayInsertPointer(RuntimeArray* array, int32_t index, void* value) {
  reinterpret_cast<void (*)(RuntimeArray*, int32_t, void*)>(array->ops->insert)(array, index, value);
}

// The index one past the upper bound makes the insert an append: an empty array with bound -1
// inserts at 0.
void ArrayAppendElement(RuntimeArray* array, void* value) {
  if (array) ArrayInsertPointer(array, ArrayUBound(array, 1) + 1, value);
}

// The set slot takes the value before the index, the reverse of the insert slot.
void ArraySetElement(RuntimeArray* array, int32_t index, void* value) {
  if (array) reinterpret_cast<void (*)(RuntimeArray*, void*, int32_t)>(array->ops->set)(array, value, index);
}

void ArrayRedim(RuntimeArray* array, int32_t upperBound) {
  reinterpret_cast<void (*)(RuntimeArray*, int32_t)>(array->ops->redim)(array, upperBound);
}
