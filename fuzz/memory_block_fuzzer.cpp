// Memory blocks over hostile bytes: a block filled from the input, then a run of
// typed, string and colour reads and writes and stream operations at offsets
// taken from the input. Every access must stay inside the block's bytes (the
// address sanitizer watches) and raise instead of reading or writing past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/memory/MemoryBlockMechanism.h"
#include "runtime/support/ByteReader.h"

namespace {

void IgnoreRaise(RuntimeObject*) {}
bool AbortOnAlert(const RuntimeErrorReport&) { abort(); }

void Release(stringStorage* s) { stringStorage::RemoveReference(s); }
void Release(RuntimeObject* o) {
  if (o) RuntimeUnlockObject(o);
}

// One operation on the block: a code, an offset and a value from the input.
void Apply(RuntimeObject* b, MemoryBlockMechanism& stream, uint8_t code, int32_t offset, int32_t value) {
  string text("fuzzed text");
  switch (code % 24) {
    case 0: memoryGetLong(b, offset); break;
    case 1: memorySetLong(b, offset, value); break;
    case 2: memoryGetShort(b, offset); break;
    case 3: memorySetShort(b, offset, value); break;
    case 4: memoryGetInt64(b, offset); break;
    case 5: memorySetDouble(b, offset, value); break;
    case 6: Release(memoryGetPString(b, offset)); break;
    case 7: memorySetPString(b, offset, text.Storage()); break;
    case 8: Release(memoryGetCString(b, offset)); break;
    case 9: memorySetCString(b, offset, text.Storage()); break;
    case 10: Release(memoryGetWString(b, offset)); break;
    case 11: memorySetWString(b, offset, text.Storage()); break;
    case 12: Release(memoryGetString(b, offset, value, nullptr)); break;
    case 13: memorySetString(b, offset, value, text.Storage()); break;
    case 14: memoryGetColor(b, offset, value & 0x3F); break;
    case 15: memorySetColor(b, offset, value & 0x3F, value); break;
    case 16: Release(MemoryBlockMidB3(b, offset, value)); break;
    case 17: memoryBlockSetSize(b, 0, value & 0xFFF); break;
    case 18: Release(memoryGetPtr(b, offset)); break;
    case 19: stream.SetPosition(uint32_t(offset) & 0xFFFF); break;
    case 20: {
      uint8_t buffer[256];
      int32_t got;
      stream.Read(buffer, value & 0xFF, &got);
      break;
    }
    case 21: {
      uint8_t buffer[256] = {};
      stream.Write(buffer, value & 0xFF);
      break;
    }
    case 22: memoryGetSingle(b, offset); break;
    default: memoryGetBoolean(b, offset); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SetUnhandledExceptionHook(IgnoreRaise);
    SetRuntimeErrorAlertHook(AbortOnAlert);
    return true;
  }();
  (void)ready;
  ByteReader input(data, size);
  uint8_t flags;
  uint16_t length;
  const uint8_t* bytes;
  if (!input.ReadU8(flags) || !input.ReadU16(length) || !input.ReadSpan(length, bytes)) return 0;
  MemoryBlockObject* block = memory_block::NewBlockWithBytes(bytes, length, flags & 1);
  if (!block) return 0;
  RuntimeObject* b = &block->header;
  MemoryBlockMechanism stream;
  if (flags & 2) stream.SetMemoryBlock(b);
  uint8_t code;
  uint32_t offset, value;
  while (input.ReadU8(code) && input.ReadU32(offset) && input.ReadU32(value)) {
    // Offsets mostly near the block, sometimes anywhere.
    int32_t near = int32_t(offset % (uint32_t(length) + 16)) - 8;
    Apply(b, stream, code, (code & 0x80) ? int32_t(offset) : near, int32_t(value % 512) - 16);
  }
  stream.Close();
  RuntimeUnlockObject(b);
  return 0;
}
