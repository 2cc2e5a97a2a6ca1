// The parts of SortWith that do not depend on the element kind: checking the
// further arrays and carrying the sorted order over to them.
#include "runtime/arrays/ArraySorting.h"

#include <cstdlib>
#include <cstring>

#include "runtime/arrays/ArrayInternal.h"
#include "runtime/exceptions/RuntimeExceptions.h"

using namespace array_detail;

namespace {

// Carries the sorted order of one array over to others. CollectFurtherArrays checks the arguments
// before the sort; afterwards PermuteFurtherArrays hands each distinct block to ApplyPermutation,
// which moves elements as plain integers of their width, so reference counts stay untouched. The
// index array must hold each position from 0 to count - 1 exactly once, or the cycle walk may
// never end.
template <typename Word>
void ApplyPermutationOf(Word* block, const int32_t* permutation, int32_t count) {
  auto* placed = static_cast<uint8_t*>(calloc(size_t(count), 1));
  if (!placed) {
    RaiseArrayOutOfMemory();
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (placed[i]) continue;
    Word saved = block[i];
    int32_t c = i;
    // With {2, 0, 1} over A, B, C, A is saved, C goes to place 0, B to place 2, and A closes the
    // cycle at place 1: C, A, B.
    while (permutation[c] != i) {
      block[c] = block[permutation[c]];
      placed[c] = 1;
      c = permutation[c];
    }
    block[c] = saved;
    placed[c] = 1;
  }
  free(placed);
}

}  // namespace

void ApplyPermutation(void* block, const int32_t* permutation, int32_t count, int32_t width) {
  switch (width) {
    case 1: return ApplyPermutationOf(static_cast<uint8_t*>(block), permutation, count);
    case 2: return ApplyPermutationOf(static_cast<uint16_t*>(block), permutation, count);
    case 4: return ApplyPermutationOf(static_cast<uint32_t*>(block), permutation, count);
    case 8: return ApplyPermutationOf(static_cast<uint64_t*>(block), permutation, count);
    default: ReportFailedAssertion(kSource, kSortWidthLine, "0");
  }
}

void PermuteFurtherArrays(const SimpleVector<RuntimeArray*>& further, const void* sortedBlock,
                          const int32_t* permutation, int32_t count) {
  SimpleVector<const void*> done;
  // The sorted block is already in order, so passing the same array again must not permute it
  // twice.
  done.Append(sortedBlock);
  for (uint32_t f = 0; f < further.size(); ++f) {
    RuntimeArray* array = further.mItems[f];
    // The width comes from the table of the array as passed, before a wrapper is replaced by its
    // target.
    int32_t width = array->ops->elementSize ? array->ops->elementSize(array) : 0;
    if (array->ops == CastWrapperTable()) array = reinterpret_cast<RuntimeArrayCastWrapper*>(array)->target;
    void* block = array->storage;
    bool seen = false;
    for (uint32_t d = 0; d < done.size(); ++d) seen = seen || done.mItems[d] == block;
    if (seen && width > 0 && width <= 8) continue;
    if (block) done.Append(block);
    // A null block with a known width is an empty array with nothing to move; width 0 still goes
    // through, so that it is reported.
    if (block || width == 0) ApplyPermutation(block, permutation, count, width);
  }
}

// Only the pointers are collected and no reference is added. An array without a ubound slot is
// reported and left out, while a wrong shape stops the collection.
bool CollectFurtherArrays(SimpleVector<RuntimeArray*>& into, int32_t upperBound, va_list* args) {
  while (auto* array = va_arg(*args, RuntimeArray*)) {
    if (!array->ops || !array->ops->ubound) {
      ReportFailedAssertion(kSource, kUBoundLine, "fp");
      continue;
    }
    if (array->ops->ubound(array, -1) != 1 || array->ops->ubound(array, 1) != upperBound) {
      RaiseOutOfBoundsException();
      return false;
    }
    into.Append(array);
  }
  return true;
}
