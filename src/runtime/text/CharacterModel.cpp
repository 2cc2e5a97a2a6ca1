// The white-space set and the byte case tables.
#include "runtime/text/CharacterModel.h"

#include <cctype>

bool IsUnicodeWhiteSpace(uint32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  switch (c) {
    case 0x0085: case 0x00A0: case 0x1680: case 0x180E: case 0x2028:
    case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

// The locale's case of a byte from 0x80 up, kept only when it is such a byte
// too: no locale pairs a letter of ASCII with another byte.
unsigned char HighByteCase(int b, int (*map)(int)) {
  const int mapped = map(b);
  return static_cast<unsigned char>(mapped >= 0x80 && mapped <= 0xFF ? mapped : b);
}

}  // namespace

const ByteCaseTables& GetByteCaseTables() {
  static const ByteCaseTables tables = [] {
    ByteCaseTables t;
    for (int b = 0; b < 0x80; ++b) {
      t.upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      t.lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    }
    for (int b = 0x80; b < 256; ++b) {
      t.upper[b] = HighByteCase(b, toupper);
      t.lower[b] = HighByteCase(b, tolower);
    }
    return t;
  }();
  return tables;
}
