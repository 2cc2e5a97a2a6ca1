// The typed reads and writes of memory blocks: each entry point is one bound
// test and one load or store of the value's width in the block's byte order.
#include "runtime/memory/MemoryBlock.h"

using namespace memory_block;

// One getter and setter pair per row: the entry names, the stored type, the
// type compiled code passes and receives.
#define VQ_MEMORY_ACCESS(getter, setter, Stored, Passed)                                   \
  extern "C" Passed getter(RuntimeObject* block, int32_t offset) {                        \
    return Passed(Get<Stored>(block, offset));                                           \
  }                                                                                       \
  extern "C" void setter(RuntimeObject* block, int32_t offset, Passed value) {            \
    Set<Stored>(block, offset, Stored(value));                                            \
  }

// Used for memoryGetUShort alone, whose table row assigns through memorySetShort: storing keeps
// only the low 16 bits, so 65535 writes the same two bytes whether the type is signed or not.
#define VQ_MEMORY_GETTER(getter, Stored, Passed) \
  extern "C" Passed getter(RuntimeObject* block, int32_t offset) { return Passed(Get<Stored>(block, offset)); }

// The stored type decides how the bits widen on reading: a byte of 0xFF is -1 through
// memoryGetInt8 and 255 through memoryGetUInt8. A failed bound test gives 0 after raising.
VQ_MEMORY_ACCESS(memoryGetLong, memorySetLong, int32_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetShort, memorySetShort, int16_t, int32_t)
VQ_MEMORY_GETTER(memoryGetUShort, uint16_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetByte, memorySetByte, uint8_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetCurrency, memorySetCurrency, int64_t, int64_t)
VQ_MEMORY_ACCESS(memoryGetInt64, memorySetInt64, int64_t, int64_t)
VQ_MEMORY_ACCESS(memoryGetUInt64, memorySetUInt64, uint64_t, uint64_t)
VQ_MEMORY_ACCESS(memoryGetUInt32, memorySetUInt32, uint32_t, uint32_t)
VQ_MEMORY_ACCESS(memoryGetInt16, memorySetInt16, int16_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetUInt16, memorySetUInt16, uint16_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetInt8, memorySetInt8, int8_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetUInt8, memorySetUInt8, uint8_t, int32_t)
VQ_MEMORY_ACCESS(memoryGetSingle, memorySetSingle, float, double)
VQ_MEMORY_ACCESS(memoryGetDouble, memorySetDouble, double, double)

#undef VQ_MEMORY_ACCESS
#undef VQ_MEMORY_GETTER

extern "C" int32_t memoryGetBoolean(RuntimeObject* block, int32_t offset) {
  // Any non-zero byte reads as true and comes back as exactly 1, so a foreign byte such as 0x80
  // also works.
  return Get<uint8_t>(block, offset) != 0 ? 1 : 0;
}

extern "C" void memorySetBoolean(RuntimeObject* block, int32_t offset, int32_t value) {
  // The value is tested before it is narrowed; cast straight to a byte, 256 would be stored as 0.
  Set<uint8_t>(block, offset, value ? 1 : 0);
}

extern "C" RuntimeObject* memoryGetPtr(RuntimeObject* block, int32_t offset) {
  // The width is that of a native pointer, 4 or 8 bytes by platform. A failed read also gives
  // address 0 and so ends as nil.
  uintptr_t address = Get<uintptr_t>(block, offset);
  return address ? &NewPointerBlock(reinterpret_cast<void*>(address))->header : nullptr;
}

extern "C" void memorySetPtr(RuntimeObject* block, int32_t offset, RuntimeObject* value) {
  // What is stored is the address of the value's bytes, not of the object, and no reference is
  // taken: it is good only while those bytes stay where they are.
  Set<uintptr_t>(block, offset, value ? reinterpret_cast<uintptr_t>(AsBlock(value)->data) : 0);
}

// Colours packed in 16 (5 bits a component), 24 (three bytes, red first in
// big-endian order) or 32 bits (the colour word); any other width is no colour.
extern "C" int32_t memoryGetColor(RuntimeObject* block, int32_t offset, int32_t bits) {
  // An unknown width returns before the block is looked at, so it raises nothing even for a nil
  // block.
  if (bits != 16 && bits != 24 && bits != 32) return 0;
  MemoryBlockObject* b = AsBlock(block);
  if (!CheckRead(b, offset, bits / 8)) return 0;
  const uint8_t* p = b->data + offset;
  if (bits == 16) {
    uint32_t v = Load<uint16_t>(b, p);
    // Each 5-bit component moves to the top of its byte and the low three bits stay 0: 0x7FFF
    // reads as 0xF8F8F8, not 0xFFFFFF.
    return int32_t(((v >> 10) & 0x1F) << 19 | ((v >> 5) & 0x1F) << 11 | (v & 0x1F) << 3);
  }
  if (bits == 24) {
    // No integer type is three bytes wide, so the order is handled here: 33 22 11 in a
    // little-endian block and 11 22 33 in a big-endian one both give 0x112233.
    uint32_t first = p[0], last = p[2];
    if (b->littleEndian) return int32_t(last << 16 | uint32_t(p[1]) << 8 | first);
    return int32_t(first << 16 | uint32_t(p[1]) << 8 | last);
  }
  return int32_t(Load<uint32_t>(b, p) & 0xFFFFFF);
}

extern "C" void memorySetColor(RuntimeObject* block, int32_t offset, int32_t bits, int32_t color) {
  if (bits != 16 && bits != 24 && bits != 32) return;
  MemoryBlockObject* b = AsBlock(block);
  if (!CheckWrite(b, offset, bits / 8)) return;
  uint8_t* p = b->data + offset;
  uint32_t c = uint32_t(color);
  uint32_t red = (c >> 16) & 0xFF, green = (c >> 8) & 0xFF, blue = c & 0xFF;
  if (bits == 16) {
    // The low three bits of each component are lost: 0x123456 is stored as 0x08CA and reads back
    // as 0x103050.
    Store<uint16_t>(b, p, uint16_t((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)));
  } else if (bits == 24) {
    p[0] = uint8_t(b->littleEndian ? blue : red);
    p[1] = uint8_t(green);
    p[2] = uint8_t(b->littleEndian ? red : blue);
  } else {
    // The whole word is stored, top byte included; memoryGetColor masks that byte off.
    Store<uint32_t>(b, p, c);
  }
}
