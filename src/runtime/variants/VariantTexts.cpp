// The texts of float and colour variants, and a colour read back from text.
#include "runtime/text/DigitStrings.h"
#include "runtime/text/NumberFormat.h"
#include "runtime/variants/ValueConversions.h"

string VariantFloatText(double value) {
  string text = NumberToString(value, 0, 17);
  const char* p = text.CString();
  int32_t n = text.Length();
  int32_t e = n - 1;
  while (e >= 0 && p[e] != 'e' && p[e] != 'E') --e;
  if (e < 0) return text;
  // A zero exponent ("e+", "e+0", "e-00"...) is dropped with nothing appended.
  bool zeroExponent = true;
  for (int32_t i = e + 2; i < n; ++i) zeroExponent = zeroExponent && p[i] == '0';
  zeroExponent = zeroExponent && n - (e + 2) <= 2;
  int32_t mantissaEnd = e;
  while (mantissaEnd > 0 && p[mantissaEnd - 1] == '0') --mantissaEnd;
  string mantissa(p, uint32_t(mantissaEnd), kEncodingASCII);
  if (mantissaEnd > 0 && p[mantissaEnd - 1] == '.') mantissa += "0";
  if (zeroExponent) return mantissa;
  return mantissa + string(p + e, uint32_t(n - e), kEncodingASCII);
}

// "&h" and at least six digits, also with the high byte set: the form the
// colour reader takes back.
string VariantColorText(uint32_t color) {
  string digits = HexToString(int32_t(color));
  int32_t zeros = 6 - digits.Length();
  return string("&h000000", uint32_t(2 + (zeros > 0 ? zeros : 0)), kEncodingASCII) + digits;
}

uint32_t VariantColorFromText(const string& text) {
  string source = text;
  const char* p = text.CString();
  if (text.Length() >= 2 && p[0] == '&' && (p[1] == 'c' || p[1] == 'C')) source = string("&h") + mid(text, 2);
  return uint32_t(uint64_t(ValueTextWhole(source)));
}
