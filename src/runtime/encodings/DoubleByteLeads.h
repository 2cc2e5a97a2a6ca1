// Lead bytes of the double-byte encodings: which bytes open a two-byte character.
#pragma once

#include <cstdint>

// True when the byte opens a two-byte character in that encoding; always false
// for single-byte and Unicode encodings.
bool IsDBCSLeadByteIn(uint32_t encoding, uint8_t byte);
// The same in the system encoding, the one the locale's text is in.
bool IsDBCSLeadByte(uint8_t byte);
