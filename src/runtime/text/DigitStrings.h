// Numbers to binary, hexadecimal and octal digits, and digits back to numbers.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// How the value behind a pointer is read.
enum eInterpretAs : int32_t {
  kInterpretInt8, kInterpretUInt8, kInterpretInt16, kInterpretUInt16,
  kInterpretInt32, kInterpretUInt32, kInterpretInt64, kInterpretUInt64,
};

// The digits of the value's two's-complement pattern of its width, without
// leading zeros ("0" for zero), marked ASCII; upper-case hexadecimal digits. An
// unknown kind gives the empty string.
string BinToString(int32_t value);
string BinToString(const void* value, int32_t kind);
string HexToString(int32_t value);
string HexToString(const void* value, int32_t kind);
string OctToString(int32_t value);
string OctToString(const void* value, int32_t kind);

// The value of count digits in 32-bit wrapping arithmetic. A character that is
// no digit of the base is skipped and sets *error (cleared first), when given.
int32_t HexVal(const char* characters, long count, bool* error = nullptr);
int32_t OctVal(const char* characters, long count, bool* error = nullptr);
int32_t BinVal(const char* characters, long count, bool* error = nullptr);

// The value of a hexadecimal digit character, or -1.
inline int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

extern const char kUpperHexDigits[17];

extern "C" {
// The upper-case hexadecimal digits of the 32-bit value, as a new string.
stringStorage* RuntimeHex(int32_t value);
}
