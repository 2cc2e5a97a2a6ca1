// Digit strings of bases 2, 8 and 16, and the digit readers.
#include "runtime/text/DigitStrings.h"

#include <cstring>

// Digits are made by peeling fixed-size bit groups off an unsigned pattern, and read back by
// multiply and add. Both families of converters meet in Digits: the int32_t forms pass their value
// directly, the pointer forms first load it through ReadPattern. The three readers share one loop
// and differ only in the base.
const char kUpperHexDigits[17] = "0123456789ABCDEF";

namespace {

// Digits from the least significant end: bitsPerDigit is 1, 3 or 4.
string Digits(uint64_t value, int bitsPerDigit) {
  // The longest result, a 64-bit pattern in base 2, fills this exactly; no terminator is stored.
  char text[64];
  char* cursor = text + sizeof text;
  const uint64_t mask = (uint64_t(1) << bitsPerDigit) - 1;
  // The test comes last so that zero still yields one digit.
  do {
    *--cursor = kUpperHexDigits[value & mask];
    value >>= bitsPerDigit;
  } while (value != 0);
  return string(cursor, uint32_t(text + sizeof text - cursor), kEncodingASCII);
}

// The pattern of the value's width, as an unsigned number; false for an unknown kind.
bool ReadPattern(const void* value, int32_t kind, uint64_t& pattern) {
  // Signed and unsigned kinds share a case because the unsigned load stops sign extension: an Int8
  // of -1 gives FF.
  switch (kind) {
    case kInterpretInt8: case kInterpretUInt8: { uint8_t v; memcpy(&v, value, 1); pattern = v; return true; }
    case kInterpretInt16: case kInterpretUInt16: { uint16_t v; memcpy(&v, value, 2); pattern = v; return true; }
    case kInterpretInt32: case kInterpretUInt32: { uint32_t v; memcpy(&v, value, 4); pattern = v; return true; }
    case kInterpretInt64: case kInterpretUInt64: { uint64_t v; memcpy(&v, value, 8); pattern = v; return true; }
    default: return false;
  }
}

string DigitsOf(const void* value, int32_t kind, int bitsPerDigit) {
  uint64_t pattern;
  if (!value || !ReadPattern(value, kind, pattern)) return string();
  return Digits(pattern, bitsPerDigit);
}

int32_t ReadDigits(const char* characters, long count, bool* error, uint32_t base) {
  if (error) *error = false;
  uint32_t value = 0;
  for (long i = 0; i < count; ++i) {
    const int digit = HexDigitValue(static_cast<unsigned char>(characters[i]));
    if (digit < 0 || uint32_t(digit) >= base) {
      if (error) *error = true;
      // A skipped character takes no place: hexadecimal "1G2" gives 18, with the error set.
      continue;
    }
    // Past 32 bits the leading digits fall away: hexadecimal "123456789" leaves 0x23456789.
    value = value * base + uint32_t(digit);
  }
  return int32_t(value);
}

}  // namespace

// Without the uint32_t cast a negative value would widen to 64 one-bits for -1 instead of 32.
string BinToString(int32_t value) { return Digits(uint32_t(value), 1); }
string HexToString(int32_t value) { return Digits(uint32_t(value), 4); }
string OctToString(int32_t value) { return Digits(uint32_t(value), 3); }
string BinToString(const void* value, int32_t kind) { return DigitsOf(value, kind, 1); }
string HexToString(const void* value, int32_t kind) { return DigitsOf(value, kind, 4); }
string OctToString(const void* value, int32_t kind) { return DigitsOf(value, kind, 3); }

int32_t HexVal(const char* characters, long count, bool* error) { return ReadDigits(characters, count, error, 16); }
int32_t OctVal(const char* characters, long count, bool* error) { return ReadDigits(characters, count, error, 8); }
int32_t BinVal(const char* characters, long count, bool* error) { return ReadDigits(characters, count, error, 2); }

extern "C" stringStorage* RuntimeHex(int32_t value) { return HexToString(value).ExtractStringStorage(); }
