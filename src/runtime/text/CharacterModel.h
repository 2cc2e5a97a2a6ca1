// The character model of the string functions: what counts as white space, the
// byte case tables of the current locale, and how each encoding is stepped.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// The white-space set of Unicode text (trimming and title casing).
bool IsUnicodeWhiteSpace(uint32_t codePoint);
// White space of ASCII text: the bytes 0x09 to 0x0D and 0x20.
inline bool IsASCIIWhiteSpace(unsigned char b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); }

// The case of every byte of byte text whose encoding has no case tables of its
// own (EncodingCase.h: ASCII, the unknown encoding, a multi-byte encoding
// without a converter; MultiByteText.h reads the others by character), as
// Uppercase, Lowercase and the case-blind search map it: the ASCII letters in
// ASCII whatever the locale (a Turkish locale keeps "i" and "I" apart, Unicode
// text does not), bytes from 0x80 up by the locale's toupper and tolower at the
// tables' first use where these give such a byte too. Never recomputed.
struct ByteCaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
};
const ByteCaseTables& GetByteCaseTables();

// How the character forms step through text of an encoding.
enum class CharacterForm { kUTF8, kUTF16, kBytes };
inline CharacterForm CharacterFormOf(uint32_t encoding) {
  if (encoding == kEncodingUTF8) return CharacterForm::kUTF8;
  if (encoding == kEncodingUTF16) return CharacterForm::kUTF16;
  return CharacterForm::kBytes;
}

// The 16-bit unit at a byte offset of UTF-16 text, in the machine's byte order.
inline uint16_t UnitAt(const char* bytes, int32_t offset) {
  return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}
