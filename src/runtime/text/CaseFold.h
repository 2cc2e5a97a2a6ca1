// Case folding for the case-blind searches: the upper-case of a code point by
// one table lookup, and the byte case tables of 8-bit text.
#pragma once

#include <cstdint>

// The upper case of a code point as UnicodeCharToUpper answers it, from a table
// built once on first use (code points above U+FFFF map to themselves).
uint32_t FoldUpper(uint32_t codePoint);

// The 256-byte tables of the C library's toupper and tolower in the character
// locale of their first use; never recomputed.
const unsigned char* ByteUpperTable();
const unsigned char* ByteLowerTable();
