// The case of text in an encoding whose every byte is one known character (the
// ISO, Windows, DOS and Mac single-byte encodings): each byte's character is
// cased and ordered by the Unicode mapping, so that such text is cased, searched
// and compared case-blind as its UTF-8 and UTF-16 twins are.
#pragma once

#include <cstdint>

struct EncodingCaseTables {
  unsigned char upper[256];  // the byte of the character's upper case, the byte itself where the encoding lacks it
  unsigned char lower[256];
  // What the case-blind order compares: the upper case of the character; for a
  // byte the encoding leaves undefined, the byte after every code point, so that
  // such a byte equals only itself, as the case-blind search finds it.
  uint32_t order[256];
  bool space[256];  // the byte's character is white space: Titlecase starts a word after it
};

// The tables of an encoding, built at its first use and kept; nil for text
// whose bytes are not each a known character: ASCII (whose bytes from 0x80 up
// are no character), the unknown encoding, UTF-8, UTF-16, the multi-byte
// and shifted encodings and the one whose decoder combines characters
// (Windows Vietnamese).
const EncodingCaseTables* CaseTablesOfEncoding(uint32_t encoding);

// The byte maps of Uppercase and Lowercase and of the case-blind search for text
// of an encoding read byte by byte: the encoding's own tables where it has them,
// else the byte case tables (ASCII letters in ASCII, other bytes by the locale).
const unsigned char* ByteUpperOf(uint32_t encoding);
const unsigned char* ByteLowerOf(uint32_t encoding);
// Which bytes of such text are white space, after which Titlecase starts a
// word: by the encoding's tables, else ASCII white space.
const bool* ByteSpaceOf(uint32_t encoding);

// The case-blind order of two byte runs of an encoding that has tables: the
// upper case of their characters compared one by one, then the shorter first;
// -1, 0 or 1.
int CompareByEncodingCase(const EncodingCaseTables& tables, const char* a, long lengthA, const char* b, long lengthB);
