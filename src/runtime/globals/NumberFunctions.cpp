// Bin, Hex and Oct of every numeric type (one template per argument type, the
// three bases from one table), and the classification of numeric text.
#include "runtime/globals/NumberFunctions.h"

#include <cmath>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/text/DigitStrings.h"
#include "runtime/variants/Variant.h"

namespace {

// The value arrives as an untyped pointer, so the kind is all that tells the formatter how many
// bytes to read and whether they are signed. The two must always agree.
typedef string (*DigitsOfValue)(const void* value, int32_t kind);
constexpr DigitsOfValue kBin = BinToString;
constexpr DigitsOfValue kHex = HexToString;
constexpr DigitsOfValue kOct = OctToString;

// The digits of an integer of the kind's width.
template <DigitsOfValue Digits, typename T, int32_t Kind>
stringStorage* FormatAs(T value) {
  return Digits(&value, Kind).ExtractStringStorage();
}

// Single and Double are truncated toward zero to Int32 first. Out of line: the
// entry points themselves keep no aligned locals.
template <DigitsOfValue Digits, typename T>
__attribute__((noinline)) stringStorage* FormatReal(T value) {
  // Dropping the fraction first means the conversion receives a whole number, so its own rounding
  // cannot matter: 2.7 becomes 2 and -2.7 becomes -2.
  int32_t whole = RuntimeCvtReal64ToSInt32(std::trunc(double(value)));
  return FormatAs<Digits, int32_t, kInterpretInt32>(whole);
}

// VarType's codes that Hex formats by their own width: 2 (Int32 and UInt32).
constexpr int32_t kVarTypeInteger = 2;

// Widens whatever the variant holds to 64 bits, so the formatter gets an Int64 even for a small
// number. The address passed on is that of a local, which is enough because the digits are made
// before the return.
stringStorage* FormatVariant(DigitsOfValue digits, RuntimeObject* value) {
  int64_t wide = VariantToInt64(value);
  return digits(&wide, kInterpretInt64).ExtractStringStorage();
}

}  // namespace

// RuntimeHex itself lives with the digit strings (the debugger's notices use it).
extern "C" stringStorage* RuntimeBin(int32_t v) { return FormatAs<kBin, int32_t, kInterpretInt32>(v); }
extern "C" stringStorage* RuntimeOct(int32_t v) { return FormatAs<kOct, int32_t, kInterpretInt32>(v); }

// Defines the entry points of one base by pasting each type's name onto the prefix. Int32 is left
// out because its functions carry the bare prefix: RuntimeBin and RuntimeOct stand above, and
// RuntimeHex is defined with the digit strings. Digits is used as a template argument, so it must
// be a constant such as kBin.
#define VQ_SIZED_FAMILY(Prefix, Digits)                                                                        \
  extern "C" stringStorage* Prefix##Int8(int8_t v) { return FormatAs<Digits, int8_t, kInterpretInt8>(v); }     \
  extern "C" stringStorage* Prefix##UInt8(uint8_t v) { return FormatAs<Digits, uint8_t, kInterpretUInt8>(v); } \
  extern "C" stringStorage* Prefix##Int16(int16_t v) { return FormatAs<Digits, int16_t, kInterpretInt16>(v); } \
  extern "C" stringStorage* Prefix##UInt16(uint16_t v) {                                                       \
    return FormatAs<Digits, uint16_t, kInterpretUInt16>(v);                                                    \
  }                                                                                                            \
  extern "C" stringStorage* Prefix##UInt32(uint32_t v) {                                                       \
    return FormatAs<Digits, uint32_t, kInterpretUInt32>(v);                                                    \
  }                                                                                                            \
  extern "C" stringStorage* Prefix##Int64(int64_t v) { return FormatAs<Digits, int64_t, kInterpretInt64>(v); } \
  extern "C" stringStorage* Prefix##UInt64(uint64_t v) {                                                       \
    return FormatAs<Digits, uint64_t, kInterpretUInt64>(v);                                                    \
  }                                                                                                            \
  extern "C" stringStorage* Prefix##Single(float v) { return FormatReal<Digits>(v); }                          \
  extern "C" stringStorage* Prefix##Double(double v) { return FormatReal<Digits>(v); }

VQ_SIZED_FAMILY(RuntimeBin, kBin)
VQ_SIZED_FAMILY(RuntimeHex, kHex)
VQ_SIZED_FAMILY(RuntimeOct, kOct)

extern "C" stringStorage* RuntimeBinVariant(RuntimeObject* value) { return FormatVariant(kBin, value); }
extern "C" stringStorage* RuntimeOctVariant(RuntimeObject* value) { return FormatVariant(kOct, value); }

extern "C" stringStorage* RuntimeHexVariant(RuntimeObject* value) {
  // Handled before the 64-bit path so that a negative Int32 such as -1 is formatted from its own
  // 32 bits and not from a sign-extended Int64.
  if (VarType(value) == kVarTypeInteger) {
    int32_t narrow = VariantToInt32(value);
    return HexToString(&narrow, kInterpretInt32).ExtractStringStorage();
  }
  return FormatVariant(kHex, value);
}

namespace {

bool IsDigitOfRadix(char c, char radix) {
  switch (radix) {
    case 'B': case 'b': return c == '0' || c == '1';
    case 'O': case 'o': return c >= '0' && c <= '7';
    // The cast keeps bytes above 127 from reaching the lookup as negative numbers where char is
    // signed.
    case 'H': case 'h': return HexDigitValue(static_cast<unsigned char>(c)) >= 0;
    default: return false;
  }
}

bool IsRadixLetter(char c) { return c == 'B' || c == 'b' || c == 'O' || c == 'o' || c == 'H' || c == 'h'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The caller has already matched the ampersand at index 0, so the base letter is at index 1 and
// the digits start at 2. "&h1F" gives 1, while "&B102" gives 0 because 2 is not a binary digit.
int32_t TypeOfRadixLiteral(const char* text, uint32_t length) {
  if (length < 2 || !IsRadixLetter(text[1])) return 0;
  for (uint32_t i = 2; i < length; ++i)
    if (!IsDigitOfRadix(text[i], text[1])) return 0;
  return 1;
}

// Scans whole digits, fraction and exponent in one pass, building the value as it goes. For
// "12.5e1" the value runs 12, 12.5, 125, and the answer is 2 because a fraction and an exponent
// were seen.
int32_t TypeOfDecimal(const char* text, uint32_t length) {
  uint32_t i = 0;
  double value = 0;
  bool anyDigit = false, fraction = false, exponent = false;
  for (; i < length && IsDecimalDigit(text[i]); ++i, anyDigit = true) value = value * 10 + (text[i] - '0');
  if (i < length && text[i] == '.') {
    fraction = true;
    double weight = 0.1;
    // Shares anyDigit with the loop above, so "5." and ".5" both count as numbers but a lone "."
    // does not.
    for (++i; i < length && IsDecimalDigit(text[i]); ++i, anyDigit = true, weight /= 10) value += (text[i] - '0') * weight;
  }
  if (!anyDigit) return 0;
  if (i < length && (text[i] == 'e' || text[i] == 'E')) {
    exponent = true;
    ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Large exponents saturate: the value is then beyond any Integer anyway.
    int32_t power = 0;
    // Once power reaches 100000 it stops growing, so it never exceeds 999999 and cannot overflow.
    // The remaining digits are still consumed, which the length test below relies on.
    for (; i < length && IsDecimalDigit(text[i]); ++i) power = power < 100000 ? power * 10 + (text[i] - '0') : power;
    value *= std::pow(10.0, negative ? -power : power);
  }
  // Any leftover character rejects the whole text, as in "12abc".
  if (i != length) return 0;
  // A double holds these limits exactly: "2147483647" still gives 1 and "2147483648" gives 2.
  if (value > 2147483647.0 || value < -2147483647.0) return 2;
  // The spelling decides here, not the value: "1.0" gives 2 although it is whole.
  return fraction || exponent ? 2 : 1;
}

}  // namespace

// The first byte picks the grammar. No sign or leading space is accepted, so "-5" and " 5" both
// give 0.
int32_t TypeOfNumericText(const char* text, uint32_t length) {
  if (!text || length == 0) return 0;
  if (text[0] == '&') return TypeOfRadixLiteral(text, length);
  if (IsDecimalDigit(text[0]) || text[0] == '.') return TypeOfDecimal(text, length);
  return 0;
}

extern "C" int32_t RuntimeTypeOfNumeric(stringStorage* text) {
  if (!text) return 0;
  // The stored length bounds the scan, so a zero byte inside the text is rejected like any other
  // stray character.
  return TypeOfNumericText(stringStorage::CString(text), uint32_t(text->length));
}
