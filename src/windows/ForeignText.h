// Text bytes exchanged with other programs (drops, the clipboard) as UTF-8:
// sequences that are valid UTF-8 stay as they are, and each byte of no valid
// sequence reads as Latin-1, the encoding X gives plain text, so that what is
// offered or received is always valid UTF-8.
#pragma once

#include <cstddef>
#include <string>

// Latin-1 bytes as UTF-8: each byte is the code point of the same value.
std::string Latin1AsUTF8(const char* bytes, size_t length);
// Whether the bytes are UTF-8 (NUL bytes among them count as characters).
bool IsUTF8(const char* bytes, size_t length);
// The bytes' valid UTF-8 sequences as they are, every other byte read as Latin-1.
std::string UTF8OrLatin1(const char* bytes, size_t length);
