// Lead bytes of the double-byte encodings: which bytes open a longer character.
#pragma once

#include <cstdint>

// True when the byte opens a longer character in that encoding, as the
// encoding's converter reads it; always false for single-byte and Unicode
// encodings and for ISO-2022-JP, whose escapes shift rather than lead.
bool IsDBCSLeadByteIn(uint32_t encoding, uint8_t byte);
// True when some byte leads in that encoding, as IsDBCSLeadByteIn tells.
bool HasDBCSLeadBytes(uint32_t encoding);
// True when the lead byte and the byte after it, or the two bytes after it
// (third from 0 up), make one character as the encoding's converter reads
// them; a lead that they do not complete reads alone. Where the encoding has
// no converter, any byte after a lead completes it and no three bytes do.
bool IsDBCSCharacterIn(uint32_t encoding, uint8_t lead, uint8_t second, int32_t third = -1);
// The same in the system encoding, the one the locale's text is in.
bool IsDBCSLeadByte(uint8_t byte);
