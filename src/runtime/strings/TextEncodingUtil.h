// Conversion of text between encodings (through iconv, by name) and the rules by
// which two texts of different encodings are brought together.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// Whether ASCII text is written with the same bytes in the encoding. The UTF-16
// family, UTF-32 and EBCDIC use other bytes for the same characters: relabelling
// ASCII bytes as one of them, or joining them with ASCII bytes unchanged, would
// change the text.
bool IsASCIICompatible(uint32_t encoding);
// Whether 7-bit text in the encoding holds only ASCII characters, so that it
// converts to another ASCII-compatible encoding unchanged. ISO-2022-JP text is
// 7-bit throughout: its escape sequences switch to two-byte character sets.
bool SevenBitTextIsASCII(uint32_t encoding);

// The iconv name of an encoding code, or nil when the code cannot be converted.
// 0xFFFF is taken as the system encoding.
const char* IconvNameForEncoding(uint32_t encoding);

// How the encoding's converter reads the prefix (prefixBytes bytes) followed
// by each byte b, in reads[b]: kNoCharacter, kWholeCharacters, or kIncomplete
// when they start a longer character. False, with nothing read, when the
// encoding has no converter.
enum ByteReading : uint8_t { kNoCharacter, kWholeCharacters, kIncomplete };
bool ReadBytesAfter(uint32_t encoding, const uint8_t* prefix, int32_t prefixBytes, ByteReading reads[256]);

// The record's bytes converted from one encoding to another, as a new reference.
// When the conversion cannot be made the record itself comes back (one more reference).
stringStorage* ConvertTextUnix(stringStorage* record, uint32_t from, uint32_t to);

// The text in the target encoding; a failed conversion answers the text unchanged.
// The last conversion is remembered (both texts held) and answered again for the same record.
string ConvertEncoding(const string& text, uint32_t target);
// The same conversion without the remembered one: nothing keeps a reference to either text.
string ConvertEncodingUncached(const string& text, uint32_t target);

// The encoding in which two texts of these encodings can be joined (0xFFFF: none
// without conversion, unless allowFallback).
uint32_t CommonEncoding(uint32_t a, uint32_t b, bool allowFallback);

// Converts both strings in place to one encoding and answers it (0xFFFF on failure).
uint32_t ConvertToSameEncoding(string* s1, string* s2);

uint32_t GetEncodingFromFont(const char* fontName);
uint32_t GetSystemEncoding();
string ConvertToSystemEncoding(const string& text);
