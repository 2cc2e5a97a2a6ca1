// C-style backslash escaping of strings.
#pragma once

#include "runtime/strings/StringStorage.h"

extern "C" {
// Control bytes, quotes, "?" and backslash as their escapes, bytes outside
// 0x20 to 0x7E as "\x" and two upper-case digits; marked ASCII. nil gives nil.
stringStorage* EncodeBackslashEscapeString(stringStorage* s);
// The escapes back to their bytes; marked UTF-8. nil gives nil.
stringStorage* DecodeBackslashEscapeString(stringStorage* s);
}
