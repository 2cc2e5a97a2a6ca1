// UTF-8 primitives on raw bytes: stepping, decoding and encoding code points.
// Decoding looks only at the first byte for the length and never validates.
#pragma once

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
