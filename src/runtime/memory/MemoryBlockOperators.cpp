// The memory block's operators (text conversions, joining, comparing) and its
// byte-wise sub-blocks.
#include <cstdlib>

#include "runtime/memory/MemoryBlock.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"

using namespace memory_block;

namespace {

// A pointer block has size 0 whatever it points at, so the two kinds need separate tests.
bool HasBytes(const MemoryBlockObject* b) { return b->owned && b->size > 0; }
bool IsPointerWithData(const MemoryBlockObject* b) { return !b->owned && b->data; }

// Callers subtract in 64 bits and saturate here: size 10 less an offset of INT32_MIN is 2147483658
// and becomes INT32_MAX instead of wrapping to a negative number.
int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

}  // namespace

extern "C" stringStorage* MemoryBlockToStringOperator(RuntimeObject* block) {
  MemoryBlockObject* b = AsBlock(block);
  // Pointer blocks end here as well, their size being 0.
  if (!b || !b->data || b->size <= 0) return nullptr;
  return stringStorage::FromBytes(b->data, uint32_t(b->size), kEncodingUnknown);
}

// Fills the block being made from a text with a copy of its bytes; bytes the
// block owned before are freed.
extern "C" void MemoryBlockFromStringOperator(RuntimeObject* block, stringStorage* text) {
  MemoryBlockObject* b = AsBlock(block);
  if (!b) return;
  int32_t n = stringStorage::Length(text);
  uint8_t* bytes = nullptr;
  if (n > 0) {
    // The copy is made before the old bytes are given up, so a failed allocation leaves the block
    // as it was. It must come from malloc, as an owned block's bytes belong to the C heap.
    bytes = static_cast<uint8_t*>(malloc(size_t(n)));
    if (!bytes) {
      RaiseNewException(GetOutOfMemoryExceptionDefinition());
      return;
    }
    memcpy(bytes, stringStorage::CString(text), size_t(n));
  }
  // An empty text leaves an owned block of size 0 without data.
  ReplaceBytes(b, bytes, n, true);
}

extern "C" RuntimeObject* MemoryBlockAddOperator(RuntimeObject* first, RuntimeObject* second) {
  MemoryBlockObject* a = AsBlock(first);
  MemoryBlockObject* b = AsBlock(second);
  // Nil and pointer blocks count as empty, so joining two of them gives a new empty block, not
  // nil.
  int32_t sizeA = a && a->data ? a->size : 0;
  int32_t sizeB = b && b->data ? b->size : 0;
  if (int64_t(sizeA) + sizeB > INT32_MAX) return nullptr;
  MemoryBlockObject* sum = NewOwnedBlock(sizeA + sizeB);
  if (!sum) return nullptr;
  if (sizeA) memcpy(sum->data, a->data, size_t(sizeA));
  if (sizeB) memcpy(sum->data + sizeA, b->data, size_t(sizeB));
  return &sum->header;
}

extern "C" int32_t MemoryBlockCompareOperator(RuntimeObject* first, RuntimeObject* second) {
  MemoryBlockObject* a = AsBlock(first);
  MemoryBlockObject* b = AsBlock(second);
  if (a == b) return 0;
  if (!b) return IsPointerWithData(a) ? -1 : HasBytes(a) ? 1 : 0;
  // An owned block of size 0 compares equal to nil.
  if (!a) return IsPointerWithData(b) || HasBytes(b) ? -1 : 0;
  if (a->data == b->data) return 0;
  int32_t sizeA = a->data ? a->size : 0;
  int32_t sizeB = b->data ? b->size : 0;
  int32_t common = sizeA < sizeB ? sizeA : sizeB;
  for (int32_t i = 0; i < common; ++i) {
    // Bytes compare as unsigned and the result is their difference, so only its sign has a
    // meaning: 0x80 against 0x7F gives 1. With equal common bytes the shorter block comes first.
    if (a->data[i] != b->data[i]) return int32_t(a->data[i]) - int32_t(b->data[i]);
  }
  return sizeA < sizeB ? -1 : sizeA > sizeB ? 1 : 0;
}

extern "C" RuntimeObject* MemoryBlockMidB3(RuntimeObject* block, int32_t offset, int32_t length) {
  MemoryBlockObject* b = AsBlock(block);
  if (!b || !b->owned || !b->data) return nullptr;
  int64_t start = offset, count = length;
  if (start < 0) {
    // The part before the block uses up length: offset -2 with length 5 gives the first 3 bytes.
    count += start;
    start = 0;
  }
  if (start >= b->size) return nullptr;
  if (count > b->size - start) count = b->size - start;
  if (count <= 0) return nullptr;
  // The part is a copy with the byte order of its source, so later changes to either do not show
  // in the other.
  return &NewBlockWithBytes(b->data + start, int32_t(count), b->littleEndian)->header;
}

extern "C" RuntimeObject* MemoryBlockMidB2(RuntimeObject* block, int32_t offset) {
  MemoryBlockObject* b = AsBlock(block);
  return b ? MemoryBlockMidB3(block, offset, Clamp32(int64_t(b->size) - offset)) : nullptr;
}

extern "C" RuntimeObject* MemoryBlockLeftB(RuntimeObject* block, int32_t bytes) {
  return MemoryBlockMidB3(block, 0, bytes);
}

extern "C" RuntimeObject* MemoryBlockRightB(RuntimeObject* block, int32_t bytes) {
  MemoryBlockObject* b = AsBlock(block);
  // Asking for more than there is gives the whole block: size 10 and 15 bytes start at -5, which
  // MemoryBlockMidB3 turns into start 0 and count 10.
  return b ? MemoryBlockMidB3(block, Clamp32(int64_t(b->size) - bytes), bytes) : nullptr;
}
