// The readings of text by which "=" meets texts, for tables that spread text
// keys so that keys "=" calls equal meet (the Dictionary).
#pragma once

#include <string>

#include "runtime/strings/StringStorage.h"

// Whether no byte of the run is 0x80 or above.
bool IsSevenBit(const char* bytes, int32_t length);

// The text as "=" compares it with text of another known encoding, or of its
// own where that compares characters: the upper case of each character, in
// UTF-8; text with a byte its encoding does not read reads as its conversion
// to UTF-8 does, where that byte is "?". ASCII text reads as UTF-8 text of its
// bytes. Seven-bit text of an encoding that writes ASCII as such
// (SevenBitTextIsASCII) reads as its bytes with the ASCII letters upper-cased.
// False for text that "=" compares with any other by its bytes alone: of the
// unknown encoding, or of one that has no converter here.
bool CaseBlindTextReading(const string& text, std::string* reading);
