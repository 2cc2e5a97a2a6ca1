// The language's Encoding, DefineEncoding and ConvertEncoding on strings.
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/encodings/TextEncodingObject.h"
#include "runtime/text/TextEntryPoints.h"

extern "C" {

// Reads, replaces or converts a string's encoding through the code held in a TextEncoding object.
// Defining keeps the bytes and changes only the label, while converting goes through
// ConvertEncoding.
RuntimeObject* StringGetEncoding(stringStorage* text) {
  return GetTextEncodingObject(text ? text->encoding : uint32_t(kEncodingASCII));
}

stringStorage* StringSetEncoding(stringStorage* text, RuntimeObject* encoding) {
  if (!text) return nullptr;
  const uint32_t code = GetEncodingFromTEObject(encoding);
  // With the label already right, the same storage is returned with a reference for the caller.
  if (code == text->encoding) {
    stringStorage::AddReference(text);
    return text;
  }
  return stringStorage::FromBytes(text->Text(), uint32_t(text->length), code);
}

stringStorage* StringConvertEncoding(stringStorage* text, RuntimeObject* newEncoding) {
  if (!text) return nullptr;
  return ConvertEncoding(string(text), GetEncodingFromTEObject(newEncoding)).ExtractStringStorage();
}

}  // extern "C"
