// The TextEncoding class: objects that stand for one encoding each, the cache of
// one object per encoding code, and the services that read an object's code.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

class ObjectDefinition;

struct TextEncodingObject {
  RuntimeObject header;
  int32_t base;
  int32_t variant;  // stored, never interpreted
  int32_t format;   // the Unicode form when base is 0x0100: 0 UTF-16, 1 UTF-7, 2 UTF-8, 3 UCS-4
  int32_t made;     // 1 once made
  uint32_t code;    // what conversions and comparisons use
  int32_t encodingsIndex;  // the Encodings property that last handed the object out, or 0
};

#if defined(__i386__)
static_assert(sizeof(TextEncodingObject) == 48, "a TextEncoding instance is 48 bytes");
#endif

ObjectDefinition* GetTextEncodingDefinition();

// UTF-8 is base 0x0100 format 2; every other code is its own base with format 0.
void GetEncodingAttributes(uint32_t code, int32_t* base, int32_t* variant, int32_t* format);
// The code of an object made from a base and format.
uint32_t EncodingCodeOf(int32_t base, int32_t format);

// A new object of a code, filled from GetEncodingAttributes (not cached); nil for 0xFFFF.
RuntimeObject* NewTextEncodingObject(uint32_t code);
// The cached object of a code with one reference for the caller; nil for 0xFFFF.
RuntimeObject* GetTextEncodingObject(uint32_t code);

extern "C" {
// The code of a TextEncoding object; 0xFFFF for nil.
uint32_t GetEncodingFromTEObject(RuntimeObject* encoding);
RuntimeObject* getTextEncoding(int32_t base, int32_t variant, int32_t format);
RuntimeObject* getFontTextEncoding(stringStorage* fontName);
RuntimeObject* getInternetTextEncoding(stringStorage* name);
int32_t textEncodingBaseGetter(RuntimeObject* encoding, int32_t parameter);
int32_t textEncodingVariantGetter(RuntimeObject* encoding, int32_t parameter);
int32_t textEncodingFormatGetter(RuntimeObject* encoding, int32_t parameter);
stringStorage* textEncodingInternetName(RuntimeObject* encoding, int32_t parameter);
stringStorage* TextEncodingChr(RuntimeObject* encoding, int32_t codePoint);
int32_t TextEncodingEquals(RuntimeObject* encoding, RuntimeObject* other);
}
