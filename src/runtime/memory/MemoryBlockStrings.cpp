// Strings in memory blocks: with a length byte, zero-terminated, wide (32-bit
// units) and raw. Every read of an owned block stays inside its bytes, also
// when the text has no terminator or its length byte claims more than is there.
#include <cstdlib>
#include <vector>

#include "runtime/memory/MemoryBlock.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/encodings/TextEncodingObject.h"

using namespace memory_block;

namespace {

// What lies readable from offset on: the rest of an owned block, or (-1) no bound.
int64_t ReadableFrom(const MemoryBlockObject* b, int32_t offset) {
  return b->owned ? int64_t(b->size) - offset : -1;
}

// The start test of the terminated reads: a nil block, no data, and for owned
// blocks a negative offset, a size of 0 or an offset at or past the end.
bool CheckTerminatedStart(MemoryBlockObject* b, int32_t offset) { return CheckRead(b, offset, 1); }

}  // namespace

extern "C" stringStorage* memoryGetPString(RuntimeObject* block, int32_t offset) {
  MemoryBlockObject* b = AsBlock(block);
  if (!CheckRead(b, offset, 1)) return nullptr;
  uint32_t n = b->data[offset];
  if (!CheckRead(b, offset, 1 + int64_t(n))) return nullptr;
  return stringStorage::FromBytes(b->data + offset + 1, n, kEncodingUnknown);
}

extern "C" void memorySetPString(RuntimeObject* block, int32_t offset, stringStorage* text) {
  MemoryBlockObject* b = AsBlock(block);
  int32_t n = stringStorage::Length(text);
  if (!CheckWrite(b, offset, 1 + int64_t(n))) return;
  b->data[offset] = uint8_t(n);
  if (n) memcpy(b->data + offset + 1, stringStorage::CString(text), size_t(n));
}

extern "C" stringStorage* memoryGetCString(RuntimeObject* block, int32_t offset) {
  MemoryBlockObject* b = AsBlock(block);
  if (!CheckTerminatedStart(b, offset)) return nullptr;
  const uint8_t* start = b->data + offset;
  int64_t limit = ReadableFrom(b, offset);
  size_t n = limit < 0 ? strlen(reinterpret_cast<const char*>(start))
                       : strnlen(reinterpret_cast<const char*>(start), size_t(limit));
  return stringStorage::FromBytes(start, uint32_t(n), kEncodingUnknown);
}

extern "C" void memorySetCString(RuntimeObject* block, int32_t offset, stringStorage* text) {
  MemoryBlockObject* b = AsBlock(block);
  int32_t n = stringStorage::Length(text);
  if (!CheckWrite(b, offset, int64_t(n) + 1)) return;
  if (n) memcpy(b->data + offset, stringStorage::CString(text), size_t(n));
  b->data[offset + n] = 0;
}

extern "C" stringStorage* memoryGetWString(RuntimeObject* block, int32_t offset) {
  MemoryBlockObject* b = AsBlock(block);
  if (!CheckTerminatedStart(b, offset)) return nullptr;
  int64_t limit = ReadableFrom(b, offset);
  int64_t units = limit < 0 ? INT64_MAX : limit / 4;
  std::vector<uint16_t> text;
  for (int64_t i = 0; i < units; ++i) {
    uint32_t unit = Load<uint32_t>(b, b->data + offset + 4 * i);
    if (unit == 0) break;
    text.push_back(uint16_t(unit));
  }
  string s;
  s.ConstructFromUTF16String(text.data(), long(text.size()));
  return s.ExtractStringStorage();
}

extern "C" void memorySetWString(RuntimeObject* block, int32_t offset, stringStorage* text) {
  MemoryBlockObject* b = AsBlock(block);
  string utf16 = string(text).GetUTF16String();
  int64_t units = utf16.Length() / 2;
  if (!CheckWrite(b, offset, 4 * units + 4)) return;
  const uint8_t* source = reinterpret_cast<const uint8_t*>(utf16.CString());
  uint8_t* p = b->data + offset;
  for (int64_t i = 0; i < units; ++i) {
    uint16_t unit;
    memcpy(&unit, source + 2 * i, 2);
    Store<uint32_t>(b, p + 4 * i, unit);
  }
  Store<uint32_t>(b, p + 4 * units, 0);
}

extern "C" stringStorage* memoryGetString(RuntimeObject* block, int32_t offset, int32_t length,
                                          RuntimeObject* encoding) {
  MemoryBlockObject* b = AsBlock(block);
  if (!b) {
    RaiseNilObjectException();
    return nullptr;
  }
  if (length <= 0) return nullptr;
  if (!CheckRead(b, offset, length)) return nullptr;
  return stringStorage::FromBytes(b->data + offset, uint32_t(length), GetEncodingFromTEObject(encoding));
}

extern "C" void memorySetString(RuntimeObject* block, int32_t offset, int32_t length, stringStorage* text) {
  MemoryBlockObject* b = AsBlock(block);
  if (!b) {
    RaiseNilObjectException();
    return;
  }
  if (length <= 0) return;
  if (!CheckWrite(b, offset, length)) return;
  int32_t n = stringStorage::Length(text);
  if (n > length) n = length;
  if (n) memcpy(b->data + offset, stringStorage::CString(text), size_t(n));
  memset(b->data + offset + n, 0, size_t(length - n));
}
