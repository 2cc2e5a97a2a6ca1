// The array record that compiled code, plug-ins and the runtime share, and its
// table of operations, called by slot index.
#pragma once

#include <cstddef>
#include <cstdint>

struct RuntimeArrayOps;

struct RuntimeArray {
  int32_t refCount;
  const RuntimeArrayOps* ops;
  void* storage;         // the elements, first index fastest; nil when there are none
  int32_t dimensions;
  int32_t bufferLength;  // bytes of storage
  int32_t growth;        // elements added when an insert finds no room
  int32_t upperBounds[1];  // one per dimension; -1: empty
};

enum ArrayElementKind : int32_t {
  kArrayInt32 = 0, kArraySingle, kArrayDouble, kArrayString, kArrayObject, kArrayUInt8, kArrayInt8,
  kArrayUInt16, kArrayInt16, kArrayUInt32, kArrayUInt64, kArrayInt64,
};

// The sixteen slots, in the order compiled code calls them. A slot a table lacks is nil.
struct RuntimeArrayOps {
  void* get;
  void* set;
  void* getUnchecked;
  void* setUnchecked;
  void* redim;
  void* insert;
  void* remove;
  void* sort;
  void* sortWith;
  void* indexOf;
  void* shuffle;
  int32_t (*ubound)(RuntimeArray* array, int32_t dimension);
  void (*retainElement)(void* element);
  void (*releaseElement)(void* element);
  void (*releaseStorage)(RuntimeArray* array);
  int32_t (*elementSize)(RuntimeArray* array);
};

#if defined(__i386__)
static_assert(offsetof(RuntimeArray, upperBounds) == 24, "upper bounds follow six words");
static_assert(sizeof(RuntimeArrayOps) == 64, "sixteen slots");
#endif

extern "C" {
RuntimeArray* CreateArray(int32_t dimensions, int32_t kind, ...);
int32_t RuntimeUBound(RuntimeArray* array);
int32_t RuntimeUBound2Param(RuntimeArray* array, int32_t dimension);
RuntimeArray* RuntimeLockArray(RuntimeArray* array);
void RuntimeUnlockArray(RuntimeArray* array);
void RuntimeLockUnlockArrays(RuntimeArray* newArray, RuntimeArray* oldArray);
}

// The static table for a kind and a number of dimensions (nil for kinds without one yet).
const RuntimeArrayOps* ArrayOperationTable(int32_t dimensions, int32_t kind);
int32_t ElementSizeOfKind(int32_t kind);
void FreeArray(RuntimeArray* array);

// Typed calls of the slots the runtime itself uses on one-dimensional pointer arrays.
void* ArrayGetPointer(RuntimeArray* array, int32_t index);  // with one more reference
void ArrayInsertPointer(RuntimeArray* array, int32_t index, void* value);
void ArrayRedim(RuntimeArray* array, int32_t upperBound);
