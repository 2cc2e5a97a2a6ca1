// Percent-encoding of URL components.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

// Every byte but ASCII letters, digits, "-", "_" and "." as "%" and two
// upper-case hexadecimal digits; marked ASCII.
string EncodeURLComponent(const string& s);
// Each "%" and two hexadecimal digits as the byte they spell; a "%" without two
// hexadecimal digits after it stays as it is. Marked with the given encoding.
string DecodeURLComponent(const string& s, uint32_t encoding);
