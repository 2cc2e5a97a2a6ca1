// Text from a file handed to GTK must be valid UTF-8 without NUL bytes (GTK
// refuses both): every ill-formed sequence and every NUL becomes U+FFFD.
// Plain code without GTK, so that it can be fuzzed.
#pragma once

#include <cstddef>
#include <string>

// Each maximal ill-formed subpart (as Unicode counts them: a byte that cannot
// start a sequence, or a sequence cut short) becomes one U+FFFD.
std::string SanitiseUTF8(const char* bytes, size_t length);
