// The upper and lower case of a stored text (TextCase.h).
#include "database/engine/TextCase.h"

#include "runtime/strings/UTF8.h"
#include "runtime/text/TextEntryPoints.h"

namespace {

bool HasByteBeyondASCII(const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (bytes[i] >= 0x80) return true;
  return false;
}

}  // namespace

string vqdbCaseReadText(const uint8_t* bytes, size_t length) {
  const char* text = reinterpret_cast<const char*>(bytes);
  // The byte scan runs first, so empty or pure ASCII text skips the UTF-8 check, and malformed
  // bytes fall back to the ASCII label instead of failing.
  const bool unicode = HasByteBeyondASCII(bytes, length) && IsWellFormedUTF8(text, length);
  return string(text, uint32_t(length), unicode ? kEncodingUTF8 : kEncodingASCII);
}

string vqdbTextCase(const uint8_t* bytes, size_t length, bool upper) {
  // The label set here decides the mapping: C3 A9 (é) uppercases to C3 89, while a lone E9 stays
  // unchanged.
  const string s = vqdbCaseReadText(bytes, length);
  return string::Adopt(upper ? StringUCase(s.Storage()) : StringLCase(s.Storage()));
}
