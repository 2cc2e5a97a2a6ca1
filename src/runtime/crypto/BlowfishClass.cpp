// The _Blowfish class: one expanded key per object, enciphering one block given
// as two integers or a memory block in 8-byte blocks, each on its own.
#include "runtime/crypto/BlowfishClass.h"

#include <cstring>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/memory/MemoryBlock.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/BuiltinDefinition.h"

namespace {

BlowfishContext* ContextOf(RuntimeObject* object) { return &reinterpret_cast<BlowfishObject*>(object)->context; }

typedef void (*BlocksCipher)(const BlowfishContext*, uint8_t*, size_t, bool);

// Each 8-byte block is two 32-bit words in the block's byte order, the first
// the left half. The size is tested once, so every word lies inside the block.
void CipherBlock(RuntimeObject* object, RuntimeObject* block, BlocksCipher cipher, const char* sizeMessage) {
  using namespace memory_block;
  MemoryBlockObject* b = AsBlock(block);
  if (!object || !b || !b->data) return;
  if (b->size % 8 != 0) {
    RaiseNewExceptionWithMessage(GetUnsupportedFormatExceptionDefinition(), string(sizeMessage), 0);
    return;
  }
  if (b->size > 0) cipher(ContextOf(object), b->data, size_t(b->size) / 8, Reversed(b));
}

}  // namespace

// The key is the string's C text, repeated over the 18 words. A text that starts
// with a zero byte has no key bytes; its terminator is then the key, one zero
// byte repeated, which gives the cipher of the all-zero key.
extern "C" void BlowfishInitialize(RuntimeObject* object, stringStorage* init) {
  if (!init) {
    ReportFailedAssertion("../Common/BlowFish", 322, "initStr", "Cannot initialize blowfish with an empty string");
    return;
  }
  if (!object) return;
  const char* key = stringStorage::CString(init);
  size_t length = strlen(key);
  BlowfishContext* context = ContextOf(object);
  memset(context, 0, sizeof *context);
  BlowfishSetKey(context, reinterpret_cast<const uint8_t*>(key), length ? length : 1);
}

extern "C" void BlowfishEncipher(RuntimeObject* object, int32_t* xl, int32_t* xr) {
  if (!object || !xl || !xr) return;
  BlowfishEncipherPair(ContextOf(object), reinterpret_cast<uint32_t*>(xl), reinterpret_cast<uint32_t*>(xr));
}

extern "C" void BlowfishDecipher(RuntimeObject* object, int32_t* xl, int32_t* xr) {
  if (!object || !xl || !xr) return;
  BlowfishDecipherPair(ContextOf(object), reinterpret_cast<uint32_t*>(xl), reinterpret_cast<uint32_t*>(xr));
}

extern "C" void BlowfishEncipherByBlock(RuntimeObject* object, RuntimeObject* block) {
  CipherBlock(object, block, BlowfishEncipherBlocks, "The data being encrypted must be in multiples of 8 bytes");
}

extern "C" void BlowfishDecipherByBlock(RuntimeObject* object, RuntimeObject* block) {
  CipherBlock(object, block, BlowfishDecipherBlocks, "The data being decrypted must be in multiples of 8 bytes");
}

ObjectDefinition* GetBlowfishDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  static ParameterRecord init[] = {{"init", BuiltinType(kTypeString), 0, 0, 0, 0}};
  static ParameterRecord pair[] = {{"xl", integer, 1, 0, 0, 0}, {"xr", integer, 1, 0, 0, 0}};
  static ParameterRecord block[] = {{"block", GetMemoryBlockDefinition(), 0, 0, 0, 0}};
  static const MethodDescriptor methods[] = {
      VQ_CONSOLE_METHOD("Constructor", nullptr, init, 1, VQ_FUNCTION_REF(BlowfishInitialize)),
      VQ_CONSOLE_METHOD("Encipher", nullptr, pair, 2, VQ_FUNCTION_REF(BlowfishEncipher)),
      VQ_CONSOLE_METHOD("Encipher", nullptr, block, 1, VQ_FUNCTION_REF(BlowfishEncipherByBlock)),
      VQ_CONSOLE_METHOD("Decipher", nullptr, pair, 2, VQ_FUNCTION_REF(BlowfishDecipher)),
      VQ_CONSOLE_METHOD("Decipher", nullptr, block, 1, VQ_FUNCTION_REF(BlowfishDecipherByBlock)),
  };
  return CompleteBuiltinDefinition(d, "_Blowfish",
                                   {int32_t(sizeof(BlowfishObject)), {}, {}, nullptr, 0, methods, CountOf(methods)});
}
