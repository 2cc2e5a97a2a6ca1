// The number grammar's reader: the prefix is checked and copied here, and
// only that clean copy is rounded to a Double.
#include "runtime/numbers/NumberReader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/numbers/NumberTexts.h"

namespace {

bool IsReaderDigit(char c) { return c >= '0' && c <= '9'; }
bool IsReaderBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The word (three letters, in any case) and nothing more, or followed by a
// code of three digits in brackets ("NaN(021)"): the forms IsNumeric takes
// for an infinity or a NaN.
bool EqualsWordIgnoringCase(const char* p, const char* end, const char* word) {
  const size_t n = strlen(word);
  const size_t length = size_t(end - p);
  if (length != n && length != n + 5) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  if (length == n) return true;
  const char* code = p + n;
  return code[0] == '(' && IsReaderDigit(code[1]) && IsReaderDigit(code[2]) && IsReaderDigit(code[3]) &&
         code[4] == ')';
}

}  // namespace


NumberReading ReadDecimalNumber(const char* text, int32_t length) {
  const char* p = text;
  const char* end = text + (length > 0 ? length : 0);
  while (p < end && IsReaderBlank(*p)) ++p;
  bool negative = false;
  std::string clean;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    if (negative) clean += '-';
    ++p;
  }
  if (EqualsWordIgnoringCase(p, end, "inf")) {
    const double infinity = std::numeric_limits<double>::infinity();
    return {negative ? -infinity : infinity, false, 0, false, 0};
  }
  if (EqualsWordIgnoringCase(p, end, "nan")) return {std::numeric_limits<double>::quiet_NaN(), false, 0, false, 0};
  // The Currency amount's magnitude goes up to 2^63 (the most negative one).
  constexpr uint64_t kMostScaled = uint64_t(1) << 63;
  uint64_t whole = 0;
  bool wholeFits = true;
  uint64_t scaled = 0;
  bool scaledFits = true;
  int digits = 0;
  for (; p < end && IsReaderDigit(*p); ++p, ++digits) {
    const uint64_t digit = uint64_t(*p - '0');
    if (whole > (UINT64_MAX - digit) / 10) wholeFits = false;
    whole = whole * 10 + digit;
    if (scaled > (kMostScaled - digit) / 10) scaledFits = false;
    else scaled = scaled * 10 + digit;
    clean += *p;
  }
  if (scaled > kMostScaled / 10000) scaledFits = false;
  else scaled *= 10000;
  const bool point = p < end && *p == '.';
  if (point) {
    clean += '.';
    uint64_t place = 1000;
    int fractionDigits = 0;
    for (++p; p < end && IsReaderDigit(*p); ++p, ++digits, ++fractionDigits) {
      const uint64_t digit = uint64_t(*p - '0');
      if (fractionDigits < 4) scaled += digit * place, place /= 10;
      else if (fractionDigits == 4 && digit >= 5) scaled += 1;
      clean += *p;
    }
  }
  if (scaled > kMostScaled - (negative ? 0 : 1)) scaledFits = false;
  if (digits == 0) return {0, true, 0, true, 0};
  // Digits alone wrap past 64 bits (as CLong's do); a number with a point
  // that its integer part does not fit is its Double, out of range as such,
  // rather than its low 64 bits, which would pass for another number.
  bool integral = wholeFits || !point;
  // An exponent counts only with a digit: "1e" and "1e+" read as 1.
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && IsReaderDigit(*q)) {
      clean.append(p, size_t(q - p));
      for (; q < end && IsReaderDigit(*q); ++q) clean += *q;
      integral = false;
    }
  }
  const double value = PointDecimalStrtod(clean.c_str());
  const int64_t currency = negative ? int64_t(0 - scaled) : int64_t(scaled);
  return {value, integral, negative ? 0 - whole : whole, integral && scaledFits, currency};
}
