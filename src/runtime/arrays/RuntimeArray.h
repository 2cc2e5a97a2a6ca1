// The array records that compiled code, plug-ins and the runtime share, and the
// table of sixteen operations that every record carries in its second word and
// that callers reach by slot index. Element reads and writes, the structural
// operations and sorting live in the other files of this folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"

struct RuntimeArrayOps;
struct RuntimeClass;
struct RuntimeObject;

struct RuntimeArray {
  int32_t refCount;
  const RuntimeArrayOps* ops;  // chosen at creation by kind and dimensions; never changed
  void* storage;               // the elements, first index fastest; nil when there are none
  int32_t dimensions;
  int32_t bufferLength;    // bytes of storage; at least elements x width
  int32_t growth;          // elements added when an insert finds no room
  int32_t upperBounds[1];  // one per dimension; -1: empty
};

enum ArrayElementKind : int32_t {
  kArrayInt32 = 0, kArraySingle, kArrayDouble, kArrayString, kArrayObject, kArrayUInt8, kArrayInt8,
  kArrayUInt16, kArrayInt16, kArrayUInt32, kArrayUInt64, kArrayInt64,
};
constexpr int32_t kArrayKindCount = kArrayInt64 + 1;

// The sixteen slots, in the order compiled code calls them. Slots 0 to 10 take
// arguments that depend on the kind and the number of dimensions (some take a
// variable list), so they are held untyped. A slot a table lacks is nil.
struct RuntimeArrayOps {
  void* get;           // (array, i...) -> element; strings and objects with one more reference
  void* set;           // (array, value, i...)
  void* getUnchecked;  // as get, without the bounds test
  void* setUnchecked;  // as set, without the bounds test
  void* redim;         // (array, newUpperBound) one dimension; (array, u1, ..., un) otherwise
  void* insert;        // (array, index, value)
  void* remove;        // (array, index)
  void* sort;          // (array)
  void* sortWith;      // (array, further array, ..., nil)
  void* indexOf;       // (array, value, start) -> index or -1
  void* shuffle;       // (array)
  int32_t (*ubound)(RuntimeArray* array, int32_t dimension);
  void (*retainElement)(void* element);
  void (*releaseElement)(void* element);
  void (*releaseStorage)(RuntimeArray* array);
  int32_t (*elementSize)(RuntimeArray* array);
};

// Fixed-size records of any byte size; element slots hand out addresses. Its
// fields differ from RuntimeArray's after the storage pointer.
struct RuntimeStructureArray {
  int32_t refCount;
  const RuntimeArrayOps* ops;
  void* storage;
  int32_t elementSize;
  int32_t dimensions;
  int32_t bufferLength;
  int32_t growth;
  int32_t upperBounds[1];
};

// A one-dimensional object array seen as an array of one class: reads pass
// through to the target, stores are tested against the class first.
struct RuntimeArrayCastWrapper {
  int32_t refCount;
  const RuntimeArrayOps* ops;
  void* storage;  // the target's storage when the wrapper was made; not kept up to date
  RuntimeArray* target;  // one reference
  RuntimeClass* elementClass;
};

#if defined(__i386__)
static_assert(offsetof(RuntimeArray, upperBounds) == 24, "upper bounds follow six words");
static_assert(offsetof(RuntimeStructureArray, upperBounds) == 28, "structure bounds follow seven words");
static_assert(sizeof(RuntimeArrayCastWrapper) == 20, "a cast wrapper is five words");
static_assert(sizeof(RuntimeArrayOps) == 64, "sixteen slots");
#endif

extern "C" {
RuntimeArray* CreateArray(int32_t dimensions, int32_t kind, ...);
RuntimeArray* RuntimeCreateStructureArray(int32_t dimensions, int32_t elementSize, ...);
RuntimeArray* RuntimeCreateArrayCastWrapper(RuntimeArray* array, RuntimeClass* elementClass);
int32_t RuntimeUBound(RuntimeArray* array);
int32_t RuntimeUBound2Param(RuntimeArray* array, int32_t dimension);
// Element index of a one-dimensional Int32 array, read through its table's get
// slot (bounds tested: OutOfBoundsException and 0 outside; NilObjectException
// and 0 for nil).
int32_t RuntimeDirectReadIntArray(RuntimeArray* array, int32_t index);
// The same for a String array: the element with one reference added.
stringStorage* RuntimeDirectReadStringArray(RuntimeArray* array, int32_t index);
// The same for an object array: the element with one reference added.
RuntimeObject* RuntimeDirectReadObjectArray(RuntimeArray* array, int32_t index);
// Copies the element's bytes (the array's element size) into destination; a nil
// destination is reported with the condition "structure".
void RuntimeDirectReadStructureArray(RuntimeArray* array, int32_t index, void* destination);
RuntimeArray* RuntimeLockArray(RuntimeArray* array);
void RuntimeUnlockArray(RuntimeArray* array);
void RuntimeLockUnlockArrays(RuntimeArray* newArray, RuntimeArray* oldArray);
}

// The static table for a kind and a number of dimensions: 1 and 2 have their
// own, every other count the n-dimensional one. A kind outside 0 to 11 is
// reported and gives nil.
const RuntimeArrayOps* ArrayOperationTable(int32_t dimensions, int32_t kind);
int32_t ElementSizeOfKind(int32_t kind);
const RuntimeArrayOps* StructureArrayTable();
const RuntimeArrayOps* CastWrapperTable();

// Sets storage and bufferLength for the bounds: elementSize x the element count
// bytes, all zero. No storage when the count is not positive or a bound is
// below -1. Answers false, leaving no storage, when the block cannot be had.
bool AllocateArrayStorage(void** storage, int32_t* bufferLength, int32_t dimensions, const int32_t* upperBounds,
                          int32_t elementSize);
// The element count of the bounds (1 for no dimension), or -1 when a bound is
// below -1 or the count times elementSize exceeds a signed 32-bit byte size.
int64_t ArrayElementCount(int32_t dimensions, const int32_t* upperBounds, int32_t elementSize);

void FreeArray(RuntimeArray* array);
// The one function told the address of every freed record (which it may only compare).
typedef void (*ArrayFreedHook)(void* record);
void SetArrayFreedHook(ArrayFreedHook hook);

// Slots shared by the tables.
int32_t ArrayUBound(RuntimeArray* array, int32_t dimension);
void ArrayReleaseStorage(RuntimeArray* array);

// Typed calls of the slots the runtime itself uses on one-dimensional pointer arrays.
void* ArrayGetPointer(RuntimeArray* array, int32_t index);  // with one more reference
void ArrayInsertPointer(RuntimeArray* array, int32_t index, void* value);
void ArrayRedim(RuntimeArray* array, int32_t upperBound);
// Inserts the value after the last element of a one-dimensional array.
void ArrayAppendElement(RuntimeArray* array, void* value);
// Stores the value at the index through the checked set slot of a one-dimensional pointer array.
void ArraySetElement(RuntimeArray* array, int32_t index, void* value);
