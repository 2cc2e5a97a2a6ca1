// Numbers as text: the default text of a number (NumberToString), the Format
// specifier engine (FormatNumber), the printf digits both rest on, and the
// locale's separators.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// mode -1 chooses, 1 is fixed notation, 0 exponent notation; in fixed notation
// precision counts significant digits. Marked ASCII.
string NumberToString(double x, int32_t mode, int32_t precision);
// The text of x by a Format specifier, marked with the specifier's encoding.
string FormatNumber(double x, const string& specifier);
// printf's %f (precision n) or %e (n - 1 digits after the point) made independent
// of the locale: "." as decimal point, no leading zeros in the exponent, "NaN", no
// "-" on a zero. Marked ASCII.
string FormatDigits(double x, bool fixed, int32_t n);
// The section of the specifier for a value of this sign (-1, 0, 1).
string SelectFormatSection(int sign, const string& specifier);
// The monetary separators of the locale (defaults "," and "."), "/" and ":".
// Every out-parameter may be nil.
void GetLocaleSeparators(string* thousands, string* decimal, string* date, string* time);
