// Str, CStr, Format, Val, CDbl and CLong: the language's number texts. Only the
// variant forms raise (through the variant conversions); malformed text gives
// the value of its longest valid prefix.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "runtime/numbers/NumberTexts.h"
#include "runtime/numbers/NumberReader.h"
#include "runtime/text/DigitStrings.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/strings/TextEncodingUtil.h"
#include "runtime/text/SearchReplace.h"
#include "runtime/variants/Variant.h"

namespace {

// Text in a Unicode encoding other than UTF-8 is read as UTF-8.
string AsUTF8(const string& text) {
  uint32_t encoding = text.Encoding();
  // The readers below look at single bytes. In UTF-16, for instance, each ASCII digit comes with a
  // zero byte, which would end a number after its first digit or before it. Text in other
  // encodings passes through unchanged.
  if ((encoding & 0x100) && encoding != kEncodingUTF8) return text.GetUTF8String();
  return text;
}

// Callers must have checked that the text has at least two bytes and starts with "&", because p[1]
// is read unconditionally. An unknown letter after the "&" gives 0 and marks the text invalid;
// invalid may be null.
double PrefixedValue(const string& text, bool* invalid) {
  const char* p = text.CString();
  long count = text.Length() - 2;
  switch (p[1]) {
    case 'h': case 'H': return HexVal(p + 2, count, invalid);
    case 'o': case 'O': return OctVal(p + 2, count, invalid);
    case 'b': case 'B': return BinVal(p + 2, count, invalid);
    default:
      if (invalid) *invalid = true;
      return 0;
  }
}

stringStorage* Handed(const string& text) { return text.ExtractStringStorage(); }

// Val's reading of a text.
double ValueOfText(const string& source, bool* invalid) {
  if (invalid) *invalid = false;
  if (source.IsEmpty()) {
    if (invalid) *invalid = true;
    return 0;
  }
  string text = AsUTF8(source);
  const char* p = text.CString();
  if (text.Length() >= 2 && p[0] == '&') return PrefixedValue(text, invalid);
  // Validity and value come from two different grammars. "1,234" is well formed yet reads as 1,
  // because the reader stops at the comma; "12abc" is not well formed yet reads as 12.
  if (invalid) *invalid = !IsWellFormedNumber(p, text.Length());
  return ReadDecimalNumber(p, text.Length()).value;
}

// "&h", "&o" and "&b" digits as Val reads them (a byte that is no digit is
// skipped), keeping 64 bits.
int64_t PrefixedWhole(const string& text) {
  const char* p = text.CString();
  uint64_t base = 0;
  switch (p[1]) {
    case 'h': case 'H': base = 16; break;
    case 'o': case 'O': base = 8; break;
    case 'b': case 'B': base = 2; break;
    default: return 0;
  }
  uint64_t value = 0;
  for (int32_t i = 2, n = text.Length(); i < n; ++i) {
    int digit = HexDigitValue(static_cast<unsigned char>(p[i]));
    // Skipping instead of stopping means "&h1G2" reads as &h12, which is 18, and "&o19" as 1. The
    // multiplication is unsigned, so long texts wrap and keep their low 64 bits.
    if (digit >= 0 && uint64_t(digit) < base) value = value * base + uint64_t(digit);
  }
  return int64_t(value);
}

// A text's whole reading: its digits kept whole (64 bits, wrapping as CLong
// does) when it is "&h", "&o" or "&b" digits, or a number without an exponent
// (its integer part); otherwise the Double it reads as, for the caller to
// convert.
struct WholeReading {
  // Tells which of the other two fields counts: bits when true, value when false. A negative
  // number is held in bits as its two's complement.
  bool digits;
  uint64_t bits;
  double value;
};

WholeReading ReadWhole(const string& source) {
  if (source.IsEmpty()) return {true, 0, 0};
  string text = AsUTF8(source);
  const char* p = text.CString();
  if (text.Length() >= 2 && p[0] == '&') return {true, uint64_t(PrefixedWhole(text)), 0};
  NumberReading reading = ReadDecimalNumber(p, text.Length());
  // "12.7" takes this way with whole 12, and a text without any number with 0. "1e3" and "inf" do
  // not, and are passed on as Doubles.
  if (reading.integral) return {true, reading.whole, 0};
  return {false, 0, reading.value};
}

string LocaleDecimalPoint() {
  const struct lconv* conventions = localeconv();
  const char* point = conventions ? conventions->decimal_point : nullptr;
  return string(point && *point ? point : ".");
}

locale_t PointDecimalLocale() {
  // Created once, on first use, and kept for the life of the process. It is null if newlocale
  // fails, and the callers then fall back on the current locale.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
  return c;
}

}  // namespace

double PointDecimalStrtod(const char* text) { return PointDecimalStrtod(text, nullptr); }

double PointDecimalStrtod(const char* text, char** end) {
  locale_t c = PointDecimalLocale();
  return c ? strtod_l(text, end, c) : std::strtod(text, end);
}

int PointDecimalPrintG(char* buffer, size_t size, int precision, double value) {
  // The thread's own locale for the one call: no other thread sees it.
  locale_t c = PointDecimalLocale();
  locale_t previous = c ? uselocale(c) : locale_t(nullptr);
  int n = snprintf(buffer, size, "%.*g", precision, value);
  // Without this the thread would go on formatting with the "C" numeric rules. The count returned
  // is snprintf's, the length of the full text, so a result of size or more means the buffer holds
  // a truncated one.
  if (c) uselocale(previous);
  return n;
}

double ValCore(const string& source, bool* invalid) { return ValueOfText(source, invalid); }

double ValueTextNumber(const string& source) {
  if (source.IsEmpty()) return 0;
  string text = AsUTF8(source);
  const char* p = text.CString();
  if (text.Length() >= 2 && p[0] == '&') return PrefixedValue(text, nullptr);
  return ReadDecimalNumber(p, text.Length()).value;
}

int64_t ValueTextWhole(const string& source) {
  WholeReading r = ReadWhole(source);
  // The bits are only reinterpreted: "18446744073709551615" gives -1 here, and "-1" gives the
  // largest UInt64 in ValueTextUnsigned.
  return r.digits ? int64_t(r.bits) : RuntimeCvtReal64ToSInt64(r.value);
}

uint64_t ValueTextUnsigned(const string& source) {
  WholeReading r = ReadWhole(source);
  return r.digits ? r.bits : RuntimeCvtReal64ToUInt64(r.value);
}

int64_t CLongCore(const string& source) {
  // Digits are read as ASCII bytes: text whose encoding writes them otherwise
  // (UTF-16, UTF-32, EBCDIC) is converted first.
  uint32_t encoding = source.Encoding();
  string text = encoding == kEncodingUnknown || IsASCIICompatible(encoding) ? source : ConvertEncoding(source, kEncodingASCII);
  const char* p = text.CString();
  int32_t n = text.Length();
  if (n == 0) return 0;
  uint64_t base = 10;
  int32_t i = 0;
  bool negative = false;
  // A prefix and a sign exclude each other, and neither blanks nor "+" are skipped, so "-&h10",
  // "&h-1" and "+5" all give 0.
  if (p[0] == '&') {
    if (n < 2) return 0;
    switch (p[1]) {
      case 'b': case 'B': base = 2; break;
      case 'h': case 'H': base = 16; break;
      case 'o': case 'O': base = 8; break;
      default: return 0;
    }
    i = 2;
  } else if (p[0] == '-') {
    negative = true;
    i = 1;
  }
  uint64_t value = 0;
  for (; i < n; ++i) {
    int digit = HexDigitValue(static_cast<unsigned char>(p[i]));
    // The base test is needed because HexDigitValue also accepts letters. Unlike PrefixedWhole,
    // this reading ends at the first misfit: "&hFG1" is 15 here but 241 there.
    if (digit < 0 || uint64_t(digit) >= base) break;
    value = value * base + uint64_t(digit);
  }
  // Negating as unsigned keeps the most negative Int64 exact, where signed negation would
  // overflow.
  return int64_t(negative ? 0 - value : value);
}

string UnsignedDecimalText(uint64_t value) {
  // The largest UInt64 has 20 digits, so 24 bytes are enough. Digits are written from the end
  // backwards and without a terminator, hence the explicit length below. The loop tests after
  // writing, so that 0 gives "0".
  char digits[24];
  char* p = digits + sizeof digits;
  do {
    *--p = char('0' + value % 10);
    value /= 10;
  } while (value);
  return string(p, uint32_t(digits + sizeof digits - p), kEncodingASCII);
}

string DecimalText(int64_t value) {
  if (value >= 0) return UnsignedDecimalText(uint64_t(value));
  return string("-") + UnsignedDecimalText(0 - uint64_t(value));
}

string CurrencyText(Currency value) {
  const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  string text = UnsignedDecimalText(magnitude / 10000);
  // The sign is added from the amount and not from the whole part, which may be 0: -5000 has whole
  // part 0 and must give "-0.5".
  if (value < 0) text = string("-") + text;
  uint32_t fraction = uint32_t(magnitude % 10000);
  if (fraction == 0) return text;
  char decimals[6] = {'.', char('0' + fraction / 1000), char('0' + fraction / 100 % 10), char('0' + fraction / 10 % 10),
                      char('0' + fraction % 10), 0};
  // Counts the point and four decimals. Trimming stops at a non-zero digit, which exists because a
  // zero fraction has already returned: 10500 gives ".0500", then ".05", and so "1.05".
  uint32_t length = 5;
  while (decimals[length - 1] == '0') --length;
  return text + string(decimals, length, kEncodingASCII);
}

Currency CurrencyFromText(const string& source) {
  if (source.IsEmpty()) return 0;
  string text = AsUTF8(source);
  const char* p = text.CString();
  // Prefixed texts skip the decimal reader, which would find no digits at "&" and report an exact
  // 0.
  if (text.Length() < 2 || p[0] != '&') {
    NumberReading reading = ReadDecimalNumber(p, text.Length());
    if (reading.currencyExact) return reading.currency;
  }
  const double amount = ValueTextNumber(text);
  // The text "nan" gets this far, since its reading is not exact, and gives 0 without reaching the
  // conversion.
  return std::isnan(amount) ? 0 : RuntimeCvtReal64ToCurrency(amount);
}

extern "C" {

stringStorage* StringStrDouble(double value) { return Handed(NumberToString(value, -1, 7)); }
stringStorage* StringStrSingle(float value) { return StringStrDouble(double(value)); }
// The value arrives as 32 bits and is narrowed first, so only its low bits count: 200 prints as
// "-56" here, and -1 as "255" in StringStrUInt8.
stringStorage* StringStrInt8(int32_t value) { return Handed(DecimalText(int8_t(value))); }
stringStorage* StringStrInt16(int32_t value) { return Handed(DecimalText(int16_t(value))); }
stringStorage* StringStrInt32(int32_t value) { return Handed(DecimalText(value)); }
stringStorage* StringStrUInt8(int32_t value) { return Handed(UnsignedDecimalText(uint8_t(value))); }
stringStorage* StringStrUInt16(int32_t value) { return Handed(UnsignedDecimalText(uint16_t(value))); }
stringStorage* StringStrUInt32(uint32_t value) { return Handed(UnsignedDecimalText(value)); }
stringStorage* StringStrInt64(int64_t value) { return Handed(DecimalText(value)); }
stringStorage* StringStrUInt64(uint64_t value) { return Handed(UnsignedDecimalText(value)); }
stringStorage* StringStrCurrency(Currency value) { return Handed(CurrencyText(value)); }

// Nil gives nil; a variant without a String conversion raises TypeMismatchException.
stringStorage* StringStrVariant(RuntimeObject* value) { return VariantToString(value); }

stringStorage* runCStr(RuntimeObject* value) {
  if (IsNull(value)) return nullptr;
  int32_t type = VarType(value);
  // Only floating-point variants get the locale's decimal point below; the other types take the
  // plain variant conversion.
  if (type != kVarSingle && type != kVarDouble) return VariantToString(value);
  double x = 0;
  if (!TryVariantToDouble(value, &x)) x = 0;
  return Handed(ReplaceCore(NumberToString(x, -1, 7), string("."), LocaleDecimalPoint()));
}

stringStorage* StringFormat(double value, stringStorage* format) {
  return Handed(FormatNumber(value, string(format)));
}

double StringVal(stringStorage* text) { return ValCore(string(text), nullptr); }

double runCDbl(stringStorage* text) {
  if (!text) return 0;
  string thousands, decimal;
  GetLocaleSeparators(&thousands, &decimal, nullptr, nullptr);
  string plain = AsUTF8(string(text));
  // Thousands separators must go before the decimal one becomes a point. Where "." groups and ","
  // is the decimal, "1.234,5" becomes "1234,5" and then "1234.5"; the other way round, the new
  // point would be removed too, leaving 12345.
  if (!thousands.IsEmpty()) plain = ReplaceAllCore(plain, thousands, string());
  if (!decimal.IsEmpty()) plain = ReplaceAllCore(plain, decimal, string("."));
  return ValueOfText(plain, nullptr);
}

int64_t runCLong(stringStorage* text) { return CLongCore(string(text)); }
}
