// Memory blocks: the language's block of raw bytes with its size, owned flag and
// byte order, the bound test every typed access makes, and the entry points of
// the MemoryBlock class. A block either owns bytes from the C heap (and knows
// its size) or wraps foreign memory (a pointer block: size 0, never freed, no bound).
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

struct MemoryBlockObject {
  RuntimeObject header;
  int32_t size;  // bytes owned; 0 for a pointer block
  uint8_t* data;
  uint8_t owned;
  uint8_t littleEndian;  // byte order of multi-byte values; 1 when made
};

#if defined(__i386__)
static_assert(sizeof(MemoryBlockObject) == 36, "a memory block instance is 36 bytes");
#endif

// The host's byte order; a block whose LittleEndian differs reverses multi-byte values.
constexpr bool kHostLittleEndian = true;

namespace memory_block {

inline MemoryBlockObject* AsBlock(RuntimeObject* object) { return reinterpret_cast<MemoryBlockObject*>(object); }

// Whether a read of width bytes at offset stays inside the block. Pointer blocks
// carry no bound; a block without data has nothing to read.
inline bool ReadInBounds(const MemoryBlockObject* b, int64_t offset, int64_t width) {
  if (!b->data) return false;
  if (!b->owned) return true;
  return offset >= 0 && b->size > 0 && offset + width <= b->size;
}

inline bool WriteInBounds(const MemoryBlockObject* b, int64_t offset, int64_t width) {
  if (!b->data) return false;
  if (!b->owned) return true;
  return offset >= 0 && offset + width <= b->size;
}

inline bool Reversed(const MemoryBlockObject* b) { return (b->littleEndian != 0) != kHostLittleEndian; }

// Loads and stores of T at p in the block's byte order; no bound test.
template <typename T>
inline T Load(const MemoryBlockObject* b, const uint8_t* p) {
  T value;
  if (Reversed(b)) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = p[sizeof(T) - 1 - i];
    memcpy(&value, bytes, sizeof(T));
  } else {
    memcpy(&value, p, sizeof(T));
  }
  return value;
}

template <typename T>
inline void Store(const MemoryBlockObject* b, uint8_t* p, T value) {
  if (Reversed(b)) {
    uint8_t bytes[sizeof(T)];
    memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = bytes[sizeof(T) - 1 - i];
  } else {
    memcpy(p, &value, sizeof(T));
  }
}

// Raises NilObjectException for a nil block, OutOfBoundsException otherwise.
void RaiseAccessFailure(const MemoryBlockObject* b);

// Whether the access may go ahead; when not, after raising. The test is inline
// so that a typed access costs one comparison on its way to the bytes.
inline bool CheckRead(MemoryBlockObject* b, int64_t offset, int64_t width) {
  if (b && ReadInBounds(b, offset, width)) return true;
  RaiseAccessFailure(b);
  return false;
}
inline bool CheckWrite(MemoryBlockObject* b, int64_t offset, int64_t width) {
  if (b && WriteInBounds(b, offset, width)) return true;
  RaiseAccessFailure(b);
  return false;
}

// The bound test of a value of fixed width, in 32-bit arithmetic: for a width of
// 1 or more it is the test of both reads and writes (a size below the width,
// 0 included, fails). The offset is compared as unsigned, so a negative one
// fails the same comparison as one past the end: every test counts, as each
// costs about as much as the load or store it guards.
template <int32_t Width>
inline bool FixedInBounds(const MemoryBlockObject* b, int32_t offset) {
  if (!b || !b->data) return false;
  if (!b->owned) return true;
  return b->size >= Width && uint32_t(offset) <= uint32_t(b->size - Width);
}

// Typed access as the entry points do it: checked, then loaded or stored.
template <typename T>
inline T Get(RuntimeObject* object, int32_t offset) {
  MemoryBlockObject* b = AsBlock(object);
  if (!FixedInBounds<int32_t(sizeof(T))>(b, offset)) {
    RaiseAccessFailure(b);
    return T();
  }
  return Load<T>(b, b->data + offset);
}

template <typename T>
inline void Set(RuntimeObject* object, int32_t offset, T value) {
  MemoryBlockObject* b = AsBlock(object);
  if (!FixedInBounds<int32_t(sizeof(T))>(b, offset)) {
    RaiseAccessFailure(b);
    return;
  }
  Store<T>(b, b->data + offset, value);
}

// A new owned block of count zeroed bytes (nil when the bytes cannot be had),
// with one reference; count 0 gives a block without data.
MemoryBlockObject* NewOwnedBlock(int32_t count);
// A new owned block holding a copy of the bytes.
MemoryBlockObject* NewBlockWithBytes(const void* bytes, int32_t count, bool littleEndian);
// A new pointer block over the address.
MemoryBlockObject* NewPointerBlock(void* address);
// Replaces the block's bytes, freeing those it owned.
void ReplaceBytes(MemoryBlockObject* b, uint8_t* data, int32_t size, bool owned);
// Sets the size as the Size property does; false (after raising) when it could not.
bool Resize(MemoryBlockObject* b, int32_t size);

}  // namespace memory_block

ObjectDefinition* GetMemoryBlockDefinition();

extern "C" {
void MemoryBlockInitializer(RuntimeObject* block);
void MemoryBlockFinalizer(RuntimeObject* block);
void memoryBlockNewConstructor(RuntimeObject* block, int32_t bytes);
RuntimeObject* newMemoryBlock(int32_t bytes);
RuntimeObject* PtrToMemoryBlock(void* pointer);
void* memoryBlockGetPtr(RuntimeObject* block);
void ConvertPtrToMemoryBlock(RuntimeObject* block, void* pointer);
int32_t memoryBlockGetSize(RuntimeObject* block, int32_t parameter);
void memoryBlockSetSize(RuntimeObject* block, int32_t parameter, int32_t size);

int32_t memoryGetLong(RuntimeObject* block, int32_t offset);
void memorySetLong(RuntimeObject* block, int32_t offset, int32_t value);
int32_t memoryGetShort(RuntimeObject* block, int32_t offset);
int32_t memoryGetUShort(RuntimeObject* block, int32_t offset);
void memorySetShort(RuntimeObject* block, int32_t offset, int32_t value);
int32_t memoryGetByte(RuntimeObject* block, int32_t offset);
void memorySetByte(RuntimeObject* block, int32_t offset, int32_t value);
int64_t memoryGetCurrency(RuntimeObject* block, int32_t offset);
void memorySetCurrency(RuntimeObject* block, int32_t offset, int64_t value);
int64_t memoryGetInt64(RuntimeObject* block, int32_t offset);
void memorySetInt64(RuntimeObject* block, int32_t offset, int64_t value);
uint64_t memoryGetUInt64(RuntimeObject* block, int32_t offset);
void memorySetUInt64(RuntimeObject* block, int32_t offset, uint64_t value);
uint32_t memoryGetUInt32(RuntimeObject* block, int32_t offset);
void memorySetUInt32(RuntimeObject* block, int32_t offset, uint32_t value);
int32_t memoryGetInt16(RuntimeObject* block, int32_t offset);
void memorySetInt16(RuntimeObject* block, int32_t offset, int32_t value);
int32_t memoryGetUInt16(RuntimeObject* block, int32_t offset);
void memorySetUInt16(RuntimeObject* block, int32_t offset, int32_t value);
int32_t memoryGetInt8(RuntimeObject* block, int32_t offset);
void memorySetInt8(RuntimeObject* block, int32_t offset, int32_t value);
int32_t memoryGetUInt8(RuntimeObject* block, int32_t offset);
void memorySetUInt8(RuntimeObject* block, int32_t offset, int32_t value);
double memoryGetSingle(RuntimeObject* block, int32_t offset);
void memorySetSingle(RuntimeObject* block, int32_t offset, double value);
double memoryGetDouble(RuntimeObject* block, int32_t offset);
void memorySetDouble(RuntimeObject* block, int32_t offset, double value);
int32_t memoryGetBoolean(RuntimeObject* block, int32_t offset);
void memorySetBoolean(RuntimeObject* block, int32_t offset, int32_t value);
RuntimeObject* memoryGetPtr(RuntimeObject* block, int32_t offset);
void memorySetPtr(RuntimeObject* block, int32_t offset, RuntimeObject* value);
int32_t memoryGetColor(RuntimeObject* block, int32_t offset, int32_t bits);
void memorySetColor(RuntimeObject* block, int32_t offset, int32_t bits, int32_t color);

stringStorage* memoryGetPString(RuntimeObject* block, int32_t offset);
void memorySetPString(RuntimeObject* block, int32_t offset, stringStorage* text);
stringStorage* memoryGetCString(RuntimeObject* block, int32_t offset);
void memorySetCString(RuntimeObject* block, int32_t offset, stringStorage* text);
stringStorage* memoryGetWString(RuntimeObject* block, int32_t offset);
void memorySetWString(RuntimeObject* block, int32_t offset, stringStorage* text);
stringStorage* memoryGetString(RuntimeObject* block, int32_t offset, int32_t length, RuntimeObject* encoding);
void memorySetString(RuntimeObject* block, int32_t offset, int32_t length, stringStorage* text);

stringStorage* MemoryBlockToStringOperator(RuntimeObject* block);
void MemoryBlockFromStringOperator(RuntimeObject* block, stringStorage* text);
RuntimeObject* MemoryBlockAddOperator(RuntimeObject* a, RuntimeObject* b);
int32_t MemoryBlockCompareOperator(RuntimeObject* a, RuntimeObject* b);
RuntimeObject* MemoryBlockLeftB(RuntimeObject* block, int32_t bytes);
RuntimeObject* MemoryBlockMidB2(RuntimeObject* block, int32_t offset);
RuntimeObject* MemoryBlockMidB3(RuntimeObject* block, int32_t offset, int32_t length);
RuntimeObject* MemoryBlockRightB(RuntimeObject* block, int32_t bytes);
}
