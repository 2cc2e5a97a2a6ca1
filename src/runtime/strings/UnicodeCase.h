// Unicode case mapping by the fixed table of simple case-folding pairs
// (Unicode 3.2, code points below U+10000).
#pragma once

#include <cstdint>

// The code of the lowest pair whose folding is this code point, or the code point.
uint32_t UnicodeCharToUpper(uint32_t codePoint);
// The folding of the pair whose code is this code point, or the code point.
uint32_t UnicodeCharToLower(uint32_t codePoint);
