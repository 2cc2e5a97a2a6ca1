// Copies, fills and offset shifts over page images, the bulk byte work of the
// write paths. Under the emulator the product is tested in, the C library's copy
// between addresses that differ in their low four bits aligns its bytes with a
// vector instruction the emulator runs slowly: a 4000-byte copy took 1.8 times
// as long as plain unaligned 16-byte loads and stores (a value chunk copied into
// a page, or out of it, is such a copy nearly always: entries lie 18 bytes into
// the image). Its fill of a whole page took five times as long as 16-byte
// stores, and GCC's inline `rep stos` longer still. Short runs go to the C
// library, whose set-up the loops would not repay.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/engine/Format.h"

namespace vqdb {

// Copies n bytes between buffers that do not overlap.
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t n) {
#if defined(__SSE2__)
  constexpr size_t kLongCopy = 256;
  if (n >= kLongCopy) {
    size_t at = 0;
    for (; at + 64 <= n; at += 64) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 16));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 32));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 48));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 16), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 32), c);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at + 48), d);
    }
    for (; at + 16 <= n; at += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    if (at < n) memcpy(to + at, from + at, n - at);
    return;
  }
#endif
  if (n) memcpy(to, from, n);
}

// Zeroes n bytes.
inline void ZeroBytes(uint8_t* to, size_t n) {
#if defined(__SSE2__)
  constexpr size_t kLongFill = 256;
  if (n >= kLongFill) {
    const __m128i zero = _mm_setzero_si128();
    size_t at = 0;
    for (; at + 16 <= n; at += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), zero);
    if (at < n) memset(to + at, 0, n - at);
    return;
  }
#endif
  if (n) memset(to, 0, n);
}

// Zeroes a page image from an offset to its end.
inline void ZeroImageFrom(uint8_t* image, size_t from) { ZeroBytes(image + from, kPageSize - from); }

// Adds n to each of count offsets (entries that moved up by n bytes). The sums
// stay inside a page, so 16-bit lanes never carry into each other.
inline void ShiftOffsets(uint16_t* offsets, size_t count, uint16_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i add = _mm_set1_epi16(int16_t(n));
  for (; i + 8 <= count; i += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(offsets + i);
    _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), add));
  }
#endif
  for (; i < count; ++i) offsets[i] = uint16_t(offsets[i] + n);
}

}  // namespace vqdb
