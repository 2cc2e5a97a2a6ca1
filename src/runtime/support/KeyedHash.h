// The run time's keyed hash, for tables whose keys may come from input: which
// keys collide depends on a key drawn at random once per process and never
// shown, so keys cannot be made to share a chain.
#pragma once

#include <cstdint>

// The keyed hash of the bytes with the ASCII letters folded to upper case (as
// the language's string hash folds them).
uint32_t KeyedHashCaseBlindAscii(const unsigned char* bytes, uint32_t length);
// The keyed hash of the bytes as they are.
uint32_t KeyedHashOfBytes(const unsigned char* bytes, uint32_t length);
// The keyed hash of two 32-bit numbers.
uint32_t KeyedHashOfWords(uint32_t first, uint32_t second);
