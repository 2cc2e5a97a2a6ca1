// Numbers to text and text to numbers: Str of every number type, CStr, Format,
// Val with the validity grammar behind IsNumeric, CDbl and CLong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/exceptions/NumericConversions.h"
#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

// Val: "&h", "&o" and "&b" integers, otherwise the language's number grammar
// (NumberReader.h) with "." as the decimal point in every locale, so that Val
// reads back what Str wrote, and the number texts that stored formats and SQL
// hold. invalid (when given) is set when the text is not a well-formed number.
double ValCore(const string& text, bool* invalid);
// strtod and printf's "%.*g" with "." as the decimal point whatever the locale.
double PointDecimalStrtod(const char* text);
// The same, with where the number ends (as strtod's end).
double PointDecimalStrtod(const char* text, char** end);
int PointDecimalPrintG(char* buffer, size_t size, int precision, double value);
// Whether the text follows the validity grammar of numbers (blanks, sign, digits
// with "," anywhere, fraction, exponent marked "e" or "d").
bool IsWellFormedNumber(const char* text, int32_t length);
// The run time's values read from text (variant conversions), as Val reads
// it; a value's text reads back as the value in every locale.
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
// A currency amount's exact decimal: digits, "-" for negatives, and its
// decimals without trailing zeros ("1.2345", "-5", "922337203685477.5807").
string CurrencyText(Currency value);
// A Currency from a text: the number's decimals read in integer arithmetic
// (the fifth and later rounded half away from zero), so that a Currency's text
// reads back as it; a text with an exponent, a prefix or out of range through
// its Double.
Currency CurrencyFromText(const string& text);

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
