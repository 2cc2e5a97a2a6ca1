// The upper and lower case of a stored text, as UPPER() and LOWER() give it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/strings/StringStorage.h"

// Text that is well-formed UTF-8 beyond ASCII is cased by the Unicode mapping,
// as Uppercase and Lowercase case UTF-8 text; any other bytes as text of a
// single-byte encoding, the ASCII letters in ASCII whatever the locale. The
// result is labelled UTF-8 or ASCII accordingly.
string vqdbTextCase(const uint8_t* bytes, size_t length, bool upper);
