// UTF-8 primitives on raw bytes: stepping, decoding and encoding code points.
// Decoding looks only at the first byte for the length and never validates.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the UTF-8 bytes of a code point and a zero byte (out holds 5 bytes);
// answers the number of bytes, 0 for a code point above 0x1FFFFF.
int UTF8Encode(uint32_t codePoint, char* out);
uint32_t UTF8Decode(const char* bytes);
uint32_t UTF8DecodeAndAdvance(const char** cursor);
// UTF8Decode of the sequence at cursor, reading no byte at or past end: the
// bytes of a sequence cut short by the end count as zero bits. cursor < end.
uint32_t UTF8DecodeWithin(const char* cursor, const char* end);
const char* AdvanceUTF8(const char* cursor, const char* end, int n);
const char* BackupUTF8(const char* cursor, const char* start, int n);

inline bool IsUTF8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether the bytes are well-formed UTF-8: shortest forms only, no surrogates,
// nothing above U+10FFFF, no sequence cut short by the end.
bool IsWellFormedUTF8(const char* bytes, size_t length);

// Decodes the code point at *cursor (before end) as UTF8DecodeWithin does and
// moves *cursor on by one code point as AdvanceUTF8 does; ASCII bytes take the
// short way. How the run converters walk text.
inline uint32_t UTF8DecodeStep(const char** cursor, const char* end) {
  const char* p = *cursor;
  const unsigned char b = static_cast<unsigned char>(*p);
  if (b < 0x80) {
    ++p;
    while (p < end && IsUTF8Continuation(static_cast<unsigned char>(*p))) ++p;
    *cursor = p;
    return b;
  }
  const uint32_t c = UTF8DecodeWithin(p, end);
  *cursor = AdvanceUTF8(p, end, 1);
  return c;
}
