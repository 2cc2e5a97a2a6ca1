// TextEncoding objects: how they are made and cached, and their members.
#include "runtime/encodings/TextEncodingObject.h"

#include <cstddef>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/GenericAccessors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/strings/EncodingTable.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/strings/UTF8.h"
#include "runtime/support/IntMap.h"

namespace {

// Makes TextEncoding objects in two ways and answers their properties and methods.
// NewTextEncodingObject starts from a code and derives base, variant and format from it;
// getTextEncoding starts from those three and derives the code. GetTextEncodingObject puts a cache
// keyed by code over the first way, so its callers share objects, while getTextEncoding makes a
// new one at each call. Comparison goes by the code alone, whereas internet names and character
// bytes also depend on the format.
constexpr int32_t kUnicodeBase = 0x0100;
enum : int32_t { kFormatUTF16 = 0, kFormatUTF7 = 1, kFormatUTF8 = 2, kFormatUCS4 = 3 };

TextEncodingObject* AsEncoding(RuntimeObject* o) { return reinterpret_cast<TextEncodingObject*>(o); }

// Only the low 16 bits are tested, so a code with higher bits set still counts: 0x08000100 is
// judged as 0x0100.
bool IsUnicodeFamily(uint32_t code) { return (code & 0xFFFF) >= 0x0100 && (code & 0xFFFF) <= 0x01FF; }

// One object per code, each holding the cache's own reference; never emptied.
IntMap<RuntimeObject*>& EncodingCache() {
  static IntMap<RuntimeObject*> cache;
  return cache;
}

// Internet names fixed by base (and, for Unicode, by format); nil: see the table.
const char* FixedInternetName(const TextEncodingObject* e) {
  switch (uint32_t(e->base)) {
    // Only an object made by getTextEncoding with the UTF-8 code itself as base gets here;
    // GetEncodingAttributes describes UTF-8 as base 0x0100, format 2.
    case kEncodingUTF8: return "UTF-8";
    case kUnicodeBase:
      switch (e->format) {
        case kFormatUTF16: return "UTF-16";
        case kFormatUTF7: return "UTF-7";
        case kFormatUTF8: return "UTF-8";
        case kFormatUCS4: return "UCS-4";
        default: return nullptr;
      }
    case 0x0500: return "windows-1252";
    case 0x0600: return "US-ASCII";
    case 0x0000: return "macintosh";
    case 0x0001: return "X-MAC-JAPANESE";
    case 0x0A01: return "Shift_JIS";
    case 0x0A02: return "KOI8_R";
    default: return nullptr;
  }
}

// The bytes of a code point as one character of the object's encoding.
string CharacterBytes(const TextEncodingObject* e, uint32_t cp) {
  char bytes[5];
  int n = 0;
  if (IsUnicodeFamily(e->code) && e->format == kFormatUCS4) {
    // The lowest byte goes first: 0x1F600 becomes 00 F6 01 00.
    for (n = 0; n < 4; ++n) bytes[n] = char(cp >> (8 * n));
  } else if (IsUnicodeFamily(e->code) && e->format == kFormatUTF16) {
    // Low byte first here too: 0x20AC becomes AC 20.
    bytes[0] = char(cp & 0xFF);
    bytes[1] = char(cp >> 8);
    n = 2;
  } else if (IsUnicodeFamily(e->code)) {
    n = UTF8Encode(cp, bytes);
  } else {
    // In other encodings the number is the character's own bytes, highest first, with leading zero
    // bytes dropped. 0x82A0 stops at shift 8 and gives 82 A0; 0x41 gives the single byte 41. Shift
    // never drops below 0 in the search, so 0 still gives one zero byte.
    int shift = 24;
    while (shift > 0 && (cp >> shift) == 0) shift -= 8;
    for (; shift >= 0; shift -= 8) bytes[n++] = char(cp >> shift);
  }
  // The length is passed explicitly because the bytes may contain zeros, as UTF-16 and UCS-4
  // characters often do.
  return string(bytes, uint32_t(n), e->code);
}

}  // namespace

ObjectDefinition* GetTextEncodingDefinition() {
  VQ_BUILTIN_DEFINITION(definition);
  constexpr const TypeReference* integer = BuiltinType(kTypeInteger);
  // The first four properties have getters of their own that accept nil. The code property instead
  // uses the generic intGetter, which is given the field's offset as its parameter, so moving the
  // field needs no change here.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "base", integer, reinterpret_cast<void*>(&textEncodingBaseGetter),
       "textEncodingBaseGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "variant", integer, reinterpret_cast<void*>(&textEncodingVariantGetter),
       "textEncodingVariantGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "format", integer, reinterpret_cast<void*>(&textEncodingFormatGetter),
       "textEncodingFormatGetter", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "internetName", BuiltinType(kTypeString),
       reinterpret_cast<void*>(&textEncodingInternetName), "textEncodingInternetName", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "code", integer, reinterpret_cast<void*>(&intGetter), "intGetter", nullptr, nullptr,
       int32_t(offsetof(TextEncodingObject, code)), 0},
  };
  static ParameterRecord chrParameters[] = {{"codePoint", integer, 0, 0, 0, 0}};
  // The parameter's type is the very definition being filled in, hence its address rather than a
  // call back into this function.
  static ParameterRecord equalsParameters[] = {{"otherEncoding", &definition, 0, 0, 0, 0}};
  static MethodDescriptor methods[] = {
      {"Chr", BuiltinType(kTypeString), chrParameters, CountOf(chrParameters), VQ_FUNCTION_REF(TextEncodingChr), {},
       kExtendsNone, kDescriptorConsole, 0},
      {"Equals", BuiltinType(kTypeBoolean), equalsParameters, CountOf(equalsParameters),
       VQ_FUNCTION_REF(TextEncodingEquals), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  ObjectDefinition::SetInstanceVariables(&definition, ConvertPropertyDescriptors(properties, CountOf(properties)));
  ConvertMethodDescriptors(&definition, methods, CountOf(methods));
  definition.objectSize = int32_t(sizeof(TextEncodingObject));
  definition.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  definition.intrinsic = true;
  definition.className = string("TextEncoding");
  return &definition;
}

// Any of the three pointers may be null when the caller doesn't want that part.
void GetEncodingAttributes(uint32_t code, int32_t* base, int32_t* variant, int32_t* format) {
  const bool utf8 = code == kEncodingUTF8;
  if (base) *base = utf8 ? kUnicodeBase : int32_t(code);
  if (variant) *variant = 0;
  if (format) *format = utf8 ? kFormatUTF8 : kFormatUTF16;
}

// Reverses GetEncodingAttributes. The format counts only for UTF-8: base 0x0100 with format 3
// gives 0x0100, the same code as format 0.
uint32_t EncodingCodeOf(int32_t base, int32_t format) {
  return base == kUnicodeBase && format == kFormatUTF8 ? uint32_t(kEncodingUTF8) : uint32_t(base);
}

RuntimeObject* NewTextEncodingObject(uint32_t code) {
  if (code == kEncodingUnknown) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(GetTextEncodingDefinition());
  if (!o) return nullptr;
  TextEncodingObject* e = AsEncoding(o);
  GetEncodingAttributes(code, &e->base, &e->variant, &e->format);
  e->made = 1;
  e->code = code;
  return o;
}

RuntimeObject* GetTextEncodingObject(uint32_t code) {
  if (code == kEncodingUnknown) return nullptr;
  RuntimeObject* cached = nullptr;
  // The object's first reference stays with the cache, and the lock below adds one for the caller.
  // Without that lock, a caller's release would use up the cache's reference and leave a dead
  // object in the map.
  if (!EncodingCache().GetEntry(IntMapKey(code), cached)) {
    cached = NewTextEncodingObject(code);
    if (!cached) return nullptr;
    EncodingCache().AddEntry(IntMapKey(code), cached);
  }
  RuntimeLockObject(cached);
  return cached;
}

extern "C" {

uint32_t GetEncodingFromTEObject(RuntimeObject* encoding) {
  return encoding ? AsEncoding(encoding)->code : uint32_t(kEncodingUnknown);
}

// Not cached, because objects with different variants or formats can share a code. Unlike
// NewTextEncodingObject, it makes an object even when the resulting code is 0xFFFF.
RuntimeObject* getTextEncoding(int32_t base, int32_t variant, int32_t format) {
  RuntimeObject* o = ObjectDefinition::NewInstance(GetTextEncodingDefinition());
  if (!o) return nullptr;
  TextEncodingObject* e = AsEncoding(o);
  e->base = base;
  e->variant = variant;
  e->format = format;
  e->made = 1;
  e->code = EncodingCodeOf(base, format);
  return o;
}

// Gives nil when the font's encoding comes back as 0xFFFF, as NewTextEncodingObject refuses that
// code.
RuntimeObject* getFontTextEncoding(stringStorage* fontName) {
  return NewTextEncodingObject(GetEncodingFromFont(stringStorage::CString(fontName)));
}

// No encoding is known by its internet name here.
RuntimeObject* getInternetTextEncoding(stringStorage*) { return nullptr; }

// The second argument is the number from the property's descriptor, which is 0 for this getter and
// the next two, and goes unused.
int32_t textEncodingBaseGetter(RuntimeObject* encoding, int32_t) { return encoding ? AsEncoding(encoding)->base : 0; }
int32_t textEncodingVariantGetter(RuntimeObject* encoding, int32_t) {
  return encoding ? AsEncoding(encoding)->variant : 0;
}
int32_t textEncodingFormatGetter(RuntimeObject* encoding, int32_t) {
  return encoding ? AsEncoding(encoding)->format : 0;
}

stringStorage* textEncodingInternetName(RuntimeObject* encoding, int32_t) {
  if (!encoding) return nullptr;
  const TextEncodingObject* e = AsEncoding(encoding);
  const char* name = FixedInternetName(e);
  if (!name) {
    // The row comes from the Encodings property that last handed the object out, not from its
    // code. Two objects of one code can therefore answer differently, and one without a row
    // answers an empty name.
    const EncodingRow* row = EncodingRowAt(e->encodingsIndex);
    name = row ? row->internetName : "";
  }
  return string(name).ExtractStringStorage();
}

stringStorage* TextEncodingChr(RuntimeObject* encoding, int32_t codePoint) {
  if (!encoding) return nullptr;
  return CharacterBytes(AsEncoding(encoding), uint32_t(codePoint)).ExtractStringStorage();
}

int32_t TextEncodingEquals(RuntimeObject* encoding, RuntimeObject* other) {
  // Two nils are equal, while nil against an object is not.
  if (encoding == other) return 1;
  if (!encoding || !other) return 0;
  // UTF-16 and UCS-4 objects compare equal, since both have code 0x0100.
  return AsEncoding(encoding)->code == AsEncoding(other)->code;
}

}  // extern "C"
