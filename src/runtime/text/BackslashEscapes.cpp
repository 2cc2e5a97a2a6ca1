// Backslash escapes: one table of escape letters serves both directions, and
// both directions size their result first and fill it in one pass.
//
// Decoding never reads past the end of the text: a backslash at the very end
// stands for itself, "\x" takes the hexadecimal digits that are there (none
// gives 0), and a backslash before any other character gives that character.
#include "runtime/text/BackslashEscapes.h"

#include "runtime/text/DigitStrings.h"

namespace {

struct Escape {
  unsigned char byte;
  char letter;
};

const Escape kEscapes[] = {
    {0x07, 'a'}, {0x08, 'b'}, {0x09, 't'}, {0x0A, 'n'}, {0x0B, 'v'}, {0x0C, 'f'},
    {0x0D, 'r'}, {'"', '"'},  {'\'', '\''}, {'?', '?'},  {'\\', '\\'},
};

// The letter that escapes a byte, or 0 when the byte has none.
char LetterFor(unsigned char byte) {
  for (const Escape& e : kEscapes)
    if (e.byte == byte) return e.letter;
  return 0;
}

// The byte an escape letter stands for; any other letter stands for itself.
unsigned char ByteFor(unsigned char letter) {
  for (const Escape& e : kEscapes)
    if (static_cast<unsigned char>(e.letter) == letter) return e.byte;
  return letter;
}

int EncodedSize(unsigned char byte) {
  if (LetterFor(byte)) return 2;
  return byte >= 0x20 && byte <= 0x7E ? 1 : 4;
}

// Decodes one unit at p (a byte or an escape) into *byte; answers the next position.
const char* DecodeOne(const char* p, const char* end, unsigned char* byte) {
  if (*p != '\\' || p + 1 == end) {
    *byte = static_cast<unsigned char>(*p);
    return p + 1;
  }
  const unsigned char letter = static_cast<unsigned char>(p[1]);
  if (letter != 'x') {
    *byte = ByteFor(letter);
    return p + 2;
  }
  const long digits = end - (p + 2) < 2 ? long(end - (p + 2)) : 2;
  *byte = static_cast<unsigned char>(HexVal(p + 2, digits) & 0xFF);
  return p + 2 + digits;
}

}  // namespace

extern "C" {

stringStorage* EncodeBackslashEscapeString(stringStorage* s) {
  if (!s) return nullptr;
  const auto* in = reinterpret_cast<const unsigned char*>(s->Text());
  uint32_t size = 0;
  for (int32_t i = 0; i < s->length; ++i) size += uint32_t(EncodedSize(in[i]));
  stringStorage* result = stringStorage::Allocate(size);
  result->encoding = kEncodingASCII;
  char* out = result->Text();
  for (int32_t i = 0; i < s->length; ++i) {
    const unsigned char b = in[i];
    const char letter = LetterFor(b);
    if (letter) {
      *out++ = '\\';
      *out++ = letter;
    } else if (b >= 0x20 && b <= 0x7E) {
      *out++ = char(b);
    } else {
      *out++ = '\\';
      *out++ = 'x';
      *out++ = kUpperHexDigits[b >> 4];
      *out++ = kUpperHexDigits[b & 0xF];
    }
  }
  return result;
}

stringStorage* DecodeBackslashEscapeString(stringStorage* s) {
  if (!s) return nullptr;
  const char* const begin = s->Text();
  const char* const end = begin + s->length;
  unsigned char byte;
  uint32_t size = 0;
  for (const char* p = begin; p < end; ++size) p = DecodeOne(p, end, &byte);
  stringStorage* result = stringStorage::Allocate(size);
  result->encoding = kEncodingUTF8;
  char* out = result->Text();
  for (const char* p = begin; p < end;) {
    p = DecodeOne(p, end, &byte);
    *out++ = char(byte);
  }
  return result;
}

}  // extern "C"
