// Lead bytes of the double-byte encodings: which bytes open a longer character.
#pragma once

#include <cstdint>

// True when the byte opens a longer character in that encoding, as the
// encoding's converter reads it; always false for single-byte and Unicode
// encodings and for ISO-2022-JP, whose escapes shift rather than lead.
bool IsDBCSLeadByteIn(uint32_t encoding, uint8_t byte);
// The same in the system encoding, the one the locale's text is in.
bool IsDBCSLeadByte(uint8_t byte);
