// The _Blowfish class: an object holding one expanded key, and its entry points.
#pragma once

#include <cstdint>

#include "runtime/crypto/BlowfishCipher.h"
#include "runtime/objects/ObjectDefinition.h"

struct BlowfishObject {
  RuntimeObject header;
  BlowfishContext context;
};

ObjectDefinition* GetBlowfishDefinition();

extern "C" {
// The key is the string's bytes up to the first zero byte; an empty string is
// reported and changes nothing.
void BlowfishInitialize(RuntimeObject* object, stringStorage* init);
void BlowfishEncipher(RuntimeObject* object, int32_t* xl, int32_t* xr);
void BlowfishDecipher(RuntimeObject* object, int32_t* xl, int32_t* xr);
// Each 8-byte block on its own; a size that is not a multiple of 8 raises
// UnsupportedFormatException and changes nothing.
void BlowfishEncipherByBlock(RuntimeObject* object, RuntimeObject* block);
void BlowfishDecipherByBlock(RuntimeObject* object, RuntimeObject* block);
}
