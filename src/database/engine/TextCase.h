// The upper and lower case of a stored text, as UPPER() and LOWER() give it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"

// A stored text as the functions of case read it: labelled UTF-8 when it is
// well-formed UTF-8 beyond ASCII, else ASCII (bytes, whose ASCII letters alone
// have a case whatever the locale).
string vqdbCaseReadText(const uint8_t* bytes, size_t length);

// The text cased as its reading is: UTF-8 by the Unicode mapping, as Uppercase
// and Lowercase case UTF-8 text, other bytes by their ASCII letters.
string vqdbTextCase(const uint8_t* bytes, size_t length, bool upper);
