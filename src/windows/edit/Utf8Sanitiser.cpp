// Replacing what GTK cannot take in UTF-8 text.
#include "windows/edit/Utf8Sanitiser.h"

#include <cstdint>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at p (at most n bytes available),
// or, when there is none, minus the length of the ill-formed subpart (at least 1).
int SequenceAt(const uint8_t* p, size_t n) {
  const uint8_t b = p[0];
  if (b < 0x80) return b == 0 ? -1 : 1;
  int need;
  uint8_t low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) need = 1;
  else if (b == 0xE0) need = 2, low = 0xA0;
  else if (b >= 0xE1 && b <= 0xEC) need = 2;
  else if (b == 0xED) need = 2, high = 0x9F;  // no surrogates
  else if (b >= 0xEE && b <= 0xEF) need = 2;
  else if (b == 0xF0) need = 3, low = 0x90;
  else if (b >= 0xF1 && b <= 0xF3) need = 3;
  else if (b == 0xF4) need = 3, high = 0x8F;  // nothing past U+10FFFF
  else return -1;
  for (int i = 1; i <= need; ++i) {
    if (size_t(i) >= n) return -i;
    const uint8_t c = p[i];
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return -i;
  }
  return need + 1;
}

}  // namespace

std::string SanitiseUTF8(const char* bytes, size_t length) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  std::string out;
  out.reserve(length);
  size_t i = 0;
  while (i < length) {
    int n = SequenceAt(p + i, length - i);
    if (n > 0) {
      out.append(bytes + i, size_t(n));
      i += size_t(n);
    } else {
      out += kReplacement;
      i += size_t(-n);
    }
  }
  return out;
}
