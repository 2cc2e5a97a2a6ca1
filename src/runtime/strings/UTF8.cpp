// UTF-8 primitives: stepping, decoding without validation, encoding.
#include "runtime/strings/UTF8.h"

#include <cstddef>

int UTF8Encode(uint32_t cp, char* out) {
  auto* o = reinterpret_cast<unsigned char*>(out);
  int n;
  if (cp < 0x80) {
    o[0] = uint8_t(cp);
    n = 1;
  } else if (cp < 0x800) {
    o[0] = uint8_t(0xC0 | (cp >> 6));
    o[1] = uint8_t(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp <= 0xFFFF) {
    o[0] = uint8_t(0xE0 | (cp >> 12));
    o[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
    o[2] = uint8_t(0x80 | (cp & 0x3F));
    n = 3;
  } else if (cp <= 0x1FFFFF) {
    o[0] = uint8_t(0xF0 | (cp >> 18));
    o[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
    o[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
    o[3] = uint8_t(0x80 | (cp & 0x3F));
    n = 4;
  } else {
    n = 0;
  }
  o[n] = 0;
  return n;
}

namespace {
int SequenceLength(unsigned char b0) {
  if (b0 < 0x80) return 1;
  if ((b0 & 0xE0) == 0xC0) return 2;
  if ((b0 & 0xF0) == 0xE0) return 3;
  return 4;
}

// The payload bits of a lead byte, by sequence length.
const unsigned char kLeadMask[5] = {0, 0, 0x1F, 0x0F, 0x07};
}  // namespace

// The continuation bytes are not checked, but reading stops at a zero byte: every
// record ends in one, so a truncated sequence at the end never reads past it.
uint32_t UTF8Decode(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  int n = SequenceLength(b[0]);
  if (n == 1) return b[0];
  uint32_t cp = b[0] & kLeadMask[n];
  bool ended = false;
  for (int i = 1; i < n; ++i) {
    ended = ended || b[i] == 0;
    cp = cp << 6 | (ended ? 0 : (b[i] & 0x3F));
  }
  return cp;
}

uint32_t UTF8DecodeWithin(const char* cursor, const char* end) {
  const auto* b = reinterpret_cast<const unsigned char*>(cursor);
  const int n = SequenceLength(b[0]);
  if (n == 1) return b[0];
  const ptrdiff_t available = end - cursor;
  uint32_t cp = b[0] & kLeadMask[n];
  for (int i = 1; i < n; ++i) cp = cp << 6 | (i < available ? (b[i] & 0x3F) : 0);
  return cp;
}

uint32_t UTF8DecodeAndAdvance(const char** cursor) {
  const char* p = *cursor;
  uint32_t cp = UTF8Decode(p);
  int n = SequenceLength(static_cast<unsigned char>(*p));
  for (int i = 1; i < n && p[1] != 0; ++i) ++p;
  *cursor = p + 1;
  return cp;
}

const char* AdvanceUTF8(const char* cursor, const char* end, int n) {
  for (; n > 0 && cursor < end; --n) {
    ++cursor;
    while (cursor < end && IsUTF8Continuation(static_cast<unsigned char>(*cursor))) ++cursor;
  }
  return cursor;
}

const char* BackupUTF8(const char* cursor, const char* start, int n) {
  for (; n > 0 && cursor > start; --n) {
    --cursor;
    while (cursor > start && IsUTF8Continuation(static_cast<unsigned char>(*cursor))) --cursor;
  }
  return cursor;
}

bool IsWellFormedUTF8(const char* bytes, size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* end = p + length;
  while (p < end) {
    const unsigned char b = *p++;
    if (b < 0x80) continue;
    // The length of the sequence and the range of its second byte, which rules
    // out overlong forms, surrogates and code points above U+10FFFF.
    size_t more;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size_t(end - p) < more || *p < low || *p > high) return false;
    for (size_t i = 1; i < more; ++i)
      if (!IsUTF8Continuation(p[i])) return false;
    p += more;
  }
  return true;
}
