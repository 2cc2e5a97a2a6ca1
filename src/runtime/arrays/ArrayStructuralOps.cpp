// The structural operations behind the redim, remove, indexOf and shuffle
// slots and the growth of the block that insert (ArrayInsertion.h) may need,
// written once over element bytes for every kind and for structure arrays.
// Elements that leave an array are detached first, the record is brought to its
// new shape, and only then are they released, so a destructor that runs during
// the release sees a consistent array. A block that cannot be had raises
// OutOfMemoryException and changes nothing.
#include <cstdlib>
#include <cstring>

#include "runtime/arrays/ArrayInternal.h"
#include "runtime/exceptions/RuntimeExceptions.h"

using namespace array_detail;

namespace {

char* Bytes(void* storage) { return static_cast<char*>(storage); }

void ReleaseElement(const RuntimeArrayOps* ops, const char* slot) {
  if (ops->releaseElement) ops->releaseElement(*reinterpret_cast<void* const*>(slot));
}

// Walks every index tuple of the old bounds in storage order and calls
// visit(old position, new position) for the tuples inside the new bounds and
// visit(old position, -1) for the others.
template <typename Visit>
void WalkTuples(int32_t dimensions, const int32_t* oldBounds, const SimpleVector<int32_t>& newBounds, Visit visit) {
  SimpleVector<int32_t> index;
  for (int32_t d = 0; d < dimensions; ++d) index.Append(0);
  int64_t oldCount = ArrayElementCount(dimensions, oldBounds, 1);
  for (int64_t position = 0; position < oldCount; ++position) {
    if (IndexWithinBounds(index, newBounds.mItems, dimensions))
      visit(position, LinearPosition(index, newBounds.mItems, dimensions));
    else
      visit(position, int64_t(-1));
    for (int32_t d = 0; d < dimensions; ++d) {
      if (++index[d] <= oldBounds[d]) break;
      index[d] = 0;
    }
  }
}

}  // namespace

int64_t LinearPosition(const SimpleVector<int32_t>& index, const int32_t* upperBounds, int32_t dimensions) {
  int64_t position = 0, stride = 1;
  for (int32_t d = 0; d < dimensions; ++d) {
    position += int64_t(index[d]) * stride;
    stride *= int64_t(upperBounds[d]) + 1;
  }
  return position;
}

bool IndexWithinBounds(const SimpleVector<int32_t>& index, const int32_t* upperBounds, int32_t dimensions) {
  for (int32_t d = 0; d < dimensions; ++d)
    if (index[d] > upperBounds[d]) return false;
  return true;
}

void RedimArray(RuntimeArray* a, int32_t n) {
  if (!a) {
    ReportFailedAssertion(kSource, kRedimNilLine, "array");
    return;
  }
  if (a->dimensions != 1) {
    ReportFailedAssertion(kSource, kRedimDimensionsLine, "1 == array->dimensions");
    return;
  }
  int32_t ub = a->upperBounds[0];
  if (n == ub) return;
  if (n < -1) {
    RaiseOutOfBoundsException();
    return;
  }
  int32_t width = ArrayElementWidth(a, kRedimWidthLine);
  int64_t bytes = (int64_t(n) + 1) * width;
  if (bytes > INT32_MAX) {
    RaiseArrayOutOfMemory();
    return;
  }
  char* block = nullptr;
  if (bytes > 0) {
    block = static_cast<char*>(malloc(size_t(bytes)));
    if (!block) {
      RaiseArrayOutOfMemory();
      return;
    }
  }
  char* old = Bytes(a->storage);
  int64_t oldBytes = old ? (int64_t(ub) + 1) * width : 0;
  int64_t kept = oldBytes < bytes ? oldBytes : bytes;
  if (kept > 0) memcpy(block, old, size_t(kept));
  if (bytes > kept) memset(block + kept, 0, size_t(bytes - kept));
  a->storage = block;
  a->bufferLength = int32_t(bytes);
  a->growth = 16;
  a->upperBounds[0] = n;
  if (old) {
    for (int32_t i = n + 1; i <= ub; ++i) ReleaseElement(a->ops, old + int64_t(i) * width);
    free(old);
  }
}

template <typename Record>
void RedimArrayDimensions(Record* a, const SimpleVector<int32_t>& bounds) {
  int32_t width = ArrayElementWidth(AsArray(a), kRedimWidthLine);
  int32_t dimensions = a->dimensions > 0 ? a->dimensions : 0;
  int64_t count = ArrayElementCount(dimensions, bounds.mItems, width);
  if (count < 0) {
    for (int32_t d = 0; d < dimensions; ++d)
      if (bounds[d] < -1) {
        RaiseOutOfBoundsException();
        return;
      }
    RaiseArrayOutOfMemory();
    return;
  }
  char* block = nullptr;
  int64_t bytes = count * width;
  if (bytes > 0) {
    block = static_cast<char*>(calloc(1, size_t(bytes)));
    if (!block) {
      RaiseArrayOutOfMemory();
      return;
    }
  }
  char* old = Bytes(a->storage);
  SimpleVector<int32_t> oldBounds;
  for (int32_t d = 0; d < dimensions; ++d) oldBounds.Append(a->upperBounds[d]);
  if (old)
    WalkTuples(dimensions, oldBounds.mItems, bounds, [&](int64_t from, int64_t to) {
      if (to >= 0) memcpy(block + to * width, old + from * width, size_t(width));
    });
  a->storage = block;
  a->bufferLength = int32_t(bytes);
  a->growth = 16;
  for (int32_t d = 0; d < dimensions; ++d) a->upperBounds[d] = bounds[d];
  if (old) {
    if (a->ops->releaseElement)
      WalkTuples(dimensions, oldBounds.mItems, bounds, [&](int64_t from, int64_t to) {
        if (to < 0) ReleaseElement(a->ops, old + from * width);
      });
    free(old);
  }
}

template <typename Record>
void RedimArrayFromArgs(Record* a, va_list* args) {
  SimpleVector<int32_t> bounds;
  for (int32_t d = 0; d < a->dimensions; ++d) bounds.Append(va_arg(*args, int32_t));
  RedimArrayDimensions(a, bounds);
}

bool GrowArrayBlock(void*& storage, int32_t& bufferLength, int32_t& growth, int64_t needed, int32_t width) {
  int64_t length = bufferLength + int64_t(growth) * width;
  if (length < needed) {
    ReportFailedAssertion(kSource, kInsertRoomLine, "array->bufferLength >= minimumBufferSize");
    length = needed;
  }
  // Past 32 bits the step shrinks to what still fits; the element itself must.
  if (length > INT32_MAX) length = needed;
  void* grown = length > INT32_MAX ? nullptr : realloc(storage, size_t(length));
  if (!grown) {
    RaiseArrayOutOfMemory();
    return false;
  }
  storage = grown;
  bufferLength = int32_t(length);
  if (growth <= 0x1FFFF) growth *= 2;
  return true;
}

template <typename Record>
void RemoveArrayElement(Record* a, int32_t i) {
  if (!a) {
    RaiseOutOfBoundsException();
    return;
  }
  if (a->dimensions != 1) {
    ReportFailedAssertion(kSource, kRemoveDimensionsLine, "1 == array->dimensions");
    return;
  }
  int32_t ub = a->upperBounds[0];
  if (i < 0 || i > ub) {
    RaiseOutOfBoundsException();
    return;
  }
  int32_t width = ArrayElementWidth(AsArray(a), kRemoveWidthLine);
  int64_t bytes = int64_t(ub) * width;
  // Removing the last element leaves a block of no bytes, not a missing one.
  char* block = static_cast<char*>(malloc(bytes > 0 ? size_t(bytes) : 1));
  if (!block) {
    RaiseArrayOutOfMemory();
    return;
  }
  char* old = Bytes(a->storage);
  int64_t at = int64_t(i) * width;
  if (at > 0) memcpy(block, old, size_t(at));
  if (bytes > at) memcpy(block + at, old + at + width, size_t(bytes - at));
  void* leaving = nullptr;
  if (a->ops->releaseElement && old) memcpy(&leaving, old + at, sizeof leaving);
  a->storage = block;
  a->bufferLength = int32_t(bytes);
  a->growth = 16;
  a->upperBounds[0] = ub - 1;
  free(old);
  if (a->ops->releaseElement) a->ops->releaseElement(leaving);
}

int32_t IndexOfStart(RuntimeArray* a, int32_t start) {
  if (!a || !a->storage || a->upperBounds[0] < 0) return -1;
  if (start < -1 || start > a->upperBounds[0]) {
    RaiseOutOfBoundsException();
    return -2;
  }
  return start < 0 ? 0 : start;
}

template <typename Record>
void ShuffleArray(Record* a) {
  if (!a || !a->storage || a->dimensions < 1 || a->upperBounds[0] <= 0) return;
  int32_t width = ArrayElementWidth(AsArray(a), kRedimWidthLine);
  int64_t n = ArrayElementCount(a->dimensions, a->upperBounds, width);
  if (n < 2 || width <= 0) return;
  char small[8];
  char* scratch = width <= int32_t(sizeof small) ? small : static_cast<char*>(malloc(size_t(width)));
  if (!scratch) {
    RaiseArrayOutOfMemory();
    return;
  }
  char* block = Bytes(a->storage);
  for (int64_t k = n - 1; k >= 1; --k) {
    auto j = int64_t(ArrayShuffleFraction() * double(k + 1));
    if (j > k) j = k;  // a draw is below 1, but never trust a rounding
    if (j == k) continue;
    memcpy(scratch, block + k * width, size_t(width));
    memcpy(block + k * width, block + j * width, size_t(width));
    memcpy(block + j * width, scratch, size_t(width));
  }
  if (scratch != small) free(scratch);
}

template void RedimArrayDimensions(RuntimeArray*, const SimpleVector<int32_t>&);
template void RedimArrayDimensions(RuntimeStructureArray*, const SimpleVector<int32_t>&);
template void RedimArrayFromArgs(RuntimeArray*, va_list*);
template void RedimArrayFromArgs(RuntimeStructureArray*, va_list*);
template void RemoveArrayElement(RuntimeArray*, int32_t);
template void RemoveArrayElement(RuntimeStructureArray*, int32_t);
template void ShuffleArray(RuntimeArray*);
template void ShuffleArray(RuntimeStructureArray*);

// The language's Rnd, when the maths functions are linked in; until then a
// generator of this file's own, so that Shuffle always has a source.
extern "C" double rnd() __attribute__((weak));

double ArrayShuffleFraction() {
  if (rnd) return rnd();
  static uint64_t state = 0x9E3779B97F4A7C15ull;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return double(state >> 11) * (1.0 / 9007199254740992.0);
}
