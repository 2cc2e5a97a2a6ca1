// Numbers to text and text to numbers: Str of every number type, CStr, Format,
// Val with the validity grammar behind IsNumeric, CDbl and CLong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

// Val: "&h", "&o" and "&b" integers, otherwise strtod in the process's numeric
// locale. invalid (when given) is set when the text is not a well-formed number.
double ValCore(const string& text, bool* invalid);
// Val of a text whose decimal point is "." whatever the numeric locale: the
// number texts that stored formats and SQL hold.
double PointDecimalVal(const string& text, bool* invalid);
// strtod and printf's "%.*g" with "." as the decimal point whatever the locale.
double PointDecimalStrtod(const char* text);
// The same, with where the number ends (as strtod's end).
double PointDecimalStrtod(const char* text, char** end);
int PointDecimalPrintG(char* buffer, size_t size, int precision, double value);
// Whether the text follows the validity grammar of numbers (blanks, sign, digits
// with "," anywhere, fraction, exponent marked "e" or "d").
bool IsWellFormedNumber(const char* text, int32_t length);
// The run time's values read from text (variant conversions). A text in the
// form the values write (an optional sign, digits with at most one ".", an
// optional exponent) reads with "." in every locale, so a value's text reads
// back as the value; any other text reads as Val reads it in the locale.
double ValueTextNumber(const string& text);
// The same reading as a whole number: a text of digits keeps all 64 bits
// (wrapping past them), "&h", "&o" and "&b" digits too; any other number is
// truncated toward zero. Every integer conversion of a text narrows this one.
int64_t ValueTextWhole(const string& text);
// The same as UInt64: digits as above; any other number converted from its
// Double as a Double variant's is (so "1e19" is 10^19).
uint64_t ValueTextUnsigned(const string& text);
// CLong's digits: 64-bit wrapping, stopping at the first byte that is no digit.
int64_t CLongCore(const string& text);
// Decimal digits, "-" for negatives, marked ASCII.
string DecimalText(int64_t value);
string UnsignedDecimalText(uint64_t value);
// A currency amount in fixed notation with 15 significant digits.
string CurrencyText(Currency value);

extern "C" {
stringStorage* StringStrDouble(double value);
stringStorage* StringStrSingle(float value);
stringStorage* StringStrInt8(int32_t value);
stringStorage* StringStrInt16(int32_t value);
stringStorage* StringStrInt32(int32_t value);
stringStorage* StringStrUInt8(int32_t value);
stringStorage* StringStrUInt16(int32_t value);
stringStorage* StringStrUInt32(uint32_t value);
stringStorage* StringStrInt64(int64_t value);
stringStorage* StringStrUInt64(uint64_t value);
stringStorage* StringStrCurrency(Currency value);
stringStorage* StringStrVariant(RuntimeObject* value);
stringStorage* runCStr(RuntimeObject* value);
stringStorage* StringFormat(double value, stringStorage* format);
double StringVal(stringStorage* text);
double runCDbl(stringStorage* text);
int64_t runCLong(stringStorage* text);
}
