// The validity grammar of numeric text that Val's checking form and IsNumeric
// apply: blanks, a sign or point, an integer part with "," anywhere, a fraction,
// and an exponent marked "e" or "d" that alone may carry trailing blanks.
#include "runtime/numbers/NumberTexts.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentMarker(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The exponent part after its marker: at least one character, an optional sign,
// then digits and blanks in any order.
bool ExponentIsValid(const char* p, const char* end) {
  if (p == end) return false;
  if (*p == '+' || *p == '-') ++p;
  for (; p < end; ++p) {
    if (!IsDigit(*p) && !IsBlank(*p)) return false;
  }
  return true;
}

bool FractionIsValid(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (IsExponentMarker(*p)) return ExponentIsValid(p + 1, end);
    if (!IsDigit(*p)) return false;
  }
  return true;
}

}  // namespace

bool IsWellFormedNumber(const char* text, int32_t length) {
  const char* p = text;
  const char* end = text + (length > 0 ? length : 0);
  while (p < end && IsBlank(*p)) ++p;
  if (p == end) return false;
  char first = *p;
  if (!IsDigit(first) && first != '+' && first != '-' && first != '.') return false;
  if (!IsDigit(first)) {
    ++p;
    if (p == end) return false;
    if (first == '.') return FractionIsValid(p, end);
  }
  bool sawDigit = false;
  for (; p < end; ++p) {
    char c = *p;
    if (IsDigit(c)) {
      sawDigit = true;
    } else if (c == ',') {
      continue;
    } else if (c == '.') {
      return FractionIsValid(p + 1, end);
    } else if (IsExponentMarker(c) && sawDigit) {
      return ExponentIsValid(p + 1, end);
    } else {
      return false;
    }
  }
  return true;
}
