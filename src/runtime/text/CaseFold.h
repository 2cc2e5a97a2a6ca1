// The upper case of a code point by one table lookup, for the case-blind searches.
#pragma once

#include <cstdint>

// The upper case of a code point as UnicodeCharToUpper answers it, from a table
// built once on first use (code points above U+FFFF map to themselves).
uint32_t FoldUpper(uint32_t codePoint);
