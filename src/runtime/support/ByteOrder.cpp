// Byte swapping and big-endian access for binary formats.
#include "runtime/support/ByteOrder.h"

#include <cstring>

namespace {

// Converts integers and doubles between host and big-endian order, as values or as bytes in
// memory. The uhton functions swap only when this compile-time constant is false, while the
// SwapEndian ones swap on every host. The byte-wise integer loads and stores use shifts, so they
// need neither the constant nor an aligned address.
constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Swaps the bit pattern as an integer; memcpy moves it across without breaking the aliasing rules,
// as a pointer cast would.
double ReversedDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  bits = __builtin_bswap64(bits);
  memcpy(&value, &bits, sizeof bits);
  return value;
}

}  // namespace

void swapBytes(char* p, int n) {
  // The indexes meet in the middle: n = 5 swaps 0 with 4 and 1 with 3, leaving 2; n below 2
  // changes nothing.
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    char c = p[i];
    p[i] = p[j];
    p[j] = c;
  }
}

uint32_t uhtonl(uint32_t value) { return kHostIsBigEndian ? value : __builtin_bswap32(value); }
int32_t uhtons(int16_t value) {
  // Narrowing to int16_t before widening extends the sign: 0x0080 swaps to 0x8000 and returns
  // -32768.
  return kHostIsBigEndian ? value : int16_t(__builtin_bswap16(uint16_t(value)));
}
double uhtond(double value) { return kHostIsBigEndian ? value : ReversedDouble(value); }

int64_t SwapEndianLongLong(int64_t value) { return int64_t(__builtin_bswap64(uint64_t(value))); }
int32_t SwapEndianLong(int32_t value) { return int32_t(__builtin_bswap32(uint32_t(value))); }
uint32_t SwapEndianULong(uint32_t value) { return __builtin_bswap32(value); }
int16_t SwapEndianShort(int16_t value) { return int16_t(__builtin_bswap16(uint16_t(value))); }
double SwapEndianDouble(double value) { return ReversedDouble(value); }

void nstoreshort(void* p, int16_t value) {
  auto* b = static_cast<unsigned char*>(p);
  b[0] = uint8_t(uint16_t(value) >> 8);
  b[1] = uint8_t(value);
}

void nstorelong(void* p, int32_t value) {
  auto* b = static_cast<unsigned char*>(p);
  uint32_t v = uint32_t(value);
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}

int32_t nloadshort(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  // Bytes FF FE give 0xFFFE, returned as -2.
  return int16_t(uint16_t(b[0] << 8 | b[1]));
}

int32_t nloadlong(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  // Each byte is widened to unsigned first, so a top byte of 0x80 or more is not shifted into an
  // int's sign bit.
  return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
}

void nloadshort(int16_t* out, const void* p) { *out = int16_t(nloadshort(p)); }
void nloadlong(int32_t* out, const void* p) { *out = nloadlong(p); }

void nstorebytes(void* dst, const void* src, int n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  // The buffers must not overlap: in place, the first write would destroy a byte still to be read.
  for (int i = 0; i < n; ++i) d[i] = s[n - 1 - i];
}

void hstoredouble8(void* p, double value) { memcpy(p, &value, sizeof value); }

double hloaddouble8(const void* p) {
  double value;
  memcpy(&value, p, sizeof value);
  return ReversedDouble(value);
}
