// The one reader of the language's number grammar, behind Val, CDbl and every
// conversion of a text to a number: blanks, a sign, digits with at most one
// ".", an exponent marked "e"; the longest such prefix is the number, and a
// text without one is 0. The C library's reader is never asked about the text
// itself, so words ("information", "Nancy"), hexadecimal floats ("0x1A") and
// locale forms read as no number; only a whole text "inf" or "nan" (as the run
// time writes those values, with a sign or not, and with a code of three
// digits in brackets, as IsNumeric takes them) reads as that value.
#pragma once

#include <cstdint>

struct NumberReading {
  // The nearest Double.
  double value;
  // No exponent was read, and the integer part fits 64 bits or the text has
  // no point: whole holds the integer part, wrapping past 64 bits, negated
  // for a "-" (so 9007199254740993.0 keeps every digit).
  bool integral;
  uint64_t whole;
  // Integral and within the Currency range: the number × 10000, its fifth
  // decimal and beyond rounded half away from zero, in integer arithmetic.
  bool currencyExact;
  int64_t currency;
};

NumberReading ReadDecimalNumber(const char* text, int32_t length);
