// The case maps of the basic plane as flat tables, for case conversion of runs and
// for the case-blind searches: a lookup through the case pairs costs a hash probe,
// and both compare or map every character.
#pragma once

#include <cstdint>

// UnicodeCharToUpper and UnicodeCharToLower for every 16-bit code point, made once
// on first use; code points above U+FFFF have no mapping.
struct DenseCaseTables {
  uint16_t upper[0x10000];
  uint16_t lower[0x10000];
  DenseCaseTables();
};

const DenseCaseTables& DenseCaseData();

// The upper case of a code point as UnicodeCharToUpper answers it (code points
// above U+FFFF map to themselves).
inline uint32_t FoldUpper(uint32_t codePoint) {
  return codePoint > 0xFFFF ? codePoint : DenseCaseData().upper[codePoint];
}
