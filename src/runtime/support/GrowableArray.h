// A growable array of pointer-size elements kept in a handle. Panes, windows,
// listboxes and collections keep their children, rows and entries in it.
#pragma once

#include <cstdint>

#include "runtime/support/VQToolbox.h"

class GrowableArray {
 public:
  // Pointer-size: 4 bytes in the i386 product, 8 in 64-bit builds.
  typedef uintptr_t Element;

  GrowableArray();
  ~GrowableArray();
  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;

  int32_t Count() const { return mCount; }
  int32_t Capacity() const { return mCapacity; }
  // Resizes the storage to exactly n elements; new elements are zero.
  void SetCount(int32_t n);
  // An index outside the array is reported and answers 0.
  Element Get(int32_t index) const;
  void Set(int32_t index, Element value);
  // At 0 <= index <= Count(); elsewhere reported and nothing is inserted.
  void Insert(int32_t index, Element value);
  void Append(Element value) { Insert(mCount, value); }
  void Remove(int32_t index);
  // Exchanges the ranges [a, a + firstCount) and [b, b + secondCount), which must
  // lie in the array and not overlap; the elements between them shift accordingly.
  void SwapBlocks(int32_t a, int32_t firstCount, int32_t b, int32_t secondCount);

 private:
  Element* Elements() const { return reinterpret_cast<Element*>(*mStorage); }
  // Gives the storage room for capacity elements; false (reported) when it cannot.
  bool Reserve(int32_t capacity);

  VQ::Handle mStorage;
  int32_t mCount;
  int32_t mCapacity;
  int32_t mElementSize;
  int32_t mGrowthStep;
};
