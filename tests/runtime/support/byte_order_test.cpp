// Byte-order helpers: swaps, host-to-big-endian conversion, unaligned big-endian
// loads and stores, and the deliberately asymmetric double store and load.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/support/ByteOrder.h"

namespace {

// Tests the byte-order helpers mostly by looking at memory: values and buffers are turned into hex
// text from the lowest address up, so a comparison shows the byte layout and not just the number.
// The swap tests work on values, and the load and store tests on raw buffers at shifted addresses.
// Several expected values, such as those for the 16-bit conversion and the double load, hold on a
// little-endian host.
std::string Hex(const void* p, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<const unsigned char*>(p)[i];
    s += kDigits[c >> 4];
    s += kDigits[c & 15];
  }
  return s;
}

// Shows the value as the host stores it, so on a little-endian machine 1.0 gives 000000000000F03F.
template <typename T>
std::string HexOf(T value) {
  return Hex(&value, sizeof value);
}

TEST(ByteOrder, SwapBytesReversesInPlace) {
  // Covers zero length, a single byte, and an odd length, where the middle byte stays in place.
  struct Case {
    const char* in;
    int n;
    const char* out;
  } cases[] = {{"", 0, ""}, {"a", 1, "a"}, {"ab", 2, "ba"}, {"abc", 3, "cba"}, {"abcdefgh", 8, "hgfedcba"}};
  for (const Case& c : cases) {
    char buf[16] = {};
    memcpy(buf, c.in, size_t(c.n));
    swapBytes(buf, c.n);
    EXPECT_EQ(std::string(buf, size_t(c.n)), c.out) << c.in;
  }
}

TEST(ByteOrder, SwapEndianReversesEveryWidth) {
  EXPECT_EQ(SwapEndianShort(int16_t(0x1234)), int16_t(0x3412));
  // 0x0080 becomes 0x8000, which is -32768 as a signed 16-bit value.
  EXPECT_EQ(SwapEndianShort(int16_t(0x0080)), int16_t(-32768));
  EXPECT_EQ(SwapEndianLong(0x12345678), 0x78563412);
  EXPECT_EQ(SwapEndianLong(0x000000FF), int32_t(0xFF000000));
  EXPECT_EQ(SwapEndianULong(0xA1B2C3D4u), 0xD4C3B2A1u);
  EXPECT_EQ(SwapEndianLongLong(0x0102030405060708LL), 0x0807060504030201LL);
  // The lowest value has only its top bit set, so the swap must give plain 0x80 with no sign bits
  // carried along.
  EXPECT_EQ(SwapEndianLongLong(INT64_MIN), 0x80LL);
  for (double d : {1.0, -2.5, 1e300, 0.0}) {
    double swapped = SwapEndianDouble(d);
    std::string bytes = HexOf(d);
    std::string reversed;
    // Takes two hex digits at a time from the end, which reverses the bytes while keeping the
    // digits of each byte in order.
    for (size_t i = bytes.size(); i >= 2; i -= 2) reversed += bytes.substr(i - 2, 2);
    EXPECT_EQ(HexOf(swapped), reversed) << d;
    EXPECT_EQ(SwapEndianDouble(swapped), d);
  }
}

TEST(ByteOrder, HostToNetworkGivesBigEndianMemory) {
  uint32_t l = uhtonl(0x12345678u);
  EXPECT_EQ(HexOf(l), "12345678");
  // The result is wider than 16 bits, so it is narrowed first; otherwise the hex would include the
  // extension bytes.
  int16_t s = int16_t(uhtons(int16_t(0x1234)));
  EXPECT_EQ(HexOf(s), "1234");
  EXPECT_EQ(uhtons(int16_t(0x0080)), -32768) << "the 16-bit result is sign-extended";
  EXPECT_EQ(HexOf(uhtond(1.0)), "3FF0000000000000");
}

TEST(ByteOrder, BigEndianStoresAndLoadsAtAnyAlignment) {
  unsigned char buf[16];
  // Four successive offsets cover every alignment relative to a 4-byte boundary.
  for (size_t offset = 0; offset < 4; ++offset) {
    // The fill value makes a stray write visible, since the stores cover only six bytes from the
    // offset.
    memset(buf, 0xEE, sizeof buf);
    nstorelong(buf + offset, int32_t(0x89ABCDEF));
    nstoreshort(buf + offset + 4, int16_t(-2));
    EXPECT_EQ(Hex(buf + offset, 6), "89ABCDEFFFFE") << offset;
    EXPECT_EQ(nloadlong(buf + offset), int32_t(0x89ABCDEF));
    EXPECT_EQ(nloadshort(buf + offset + 4), -2) << "the 16-bit load is sign-extended";
    int32_t l = 0;
    int16_t s = 0;
    // The forms that write through a pointer must agree with those that return the value.
    nloadlong(&l, buf + offset);
    nloadshort(&s, buf + offset + 4);
    EXPECT_EQ(l, int32_t(0x89ABCDEF));
    EXPECT_EQ(s, -2);
    EXPECT_EQ(buf[offset + 6], 0xEE) << "nothing written past the value";
  }
  // With the top bit clear, sign extension must leave the value positive.
  const unsigned char positive[] = {0x7F, 0xFF};
  EXPECT_EQ(nloadshort(positive), 0x7FFF);
}

TEST(ByteOrder, StoreBytesReverses) {
  const unsigned char src[] = {1, 2, 3, 4, 5};
  unsigned char dst[6] = {};
  nstorebytes(dst, src, 5);
  // The sixth byte is still 0, so exactly five were written.
  EXPECT_EQ(Hex(dst, 6), "050403020100");
  // A count of zero writes nothing, so the first byte keeps its 5.
  nstorebytes(dst, src, 0);
  EXPECT_EQ(dst[0], 5);
}

TEST(ByteOrder, DoubleStoreKeepsHostOrderButLoadReverses) {
  unsigned char buf[9];
  // Starting at buf + 1 leaves exactly eight bytes and puts the store and the load one byte off
  // the start of the buffer.
  hstoredouble8(buf + 1, 1.0);
  EXPECT_EQ(Hex(buf + 1, 8), HexOf(1.0));
  EXPECT_NE(hloaddouble8(buf + 1), 1.0) << "store and load are not inverses";
  EXPECT_EQ(hloaddouble8(buf + 1), SwapEndianDouble(1.0));
  // The load expects the most significant byte first, so these bytes read as 1.0.
  const unsigned char bigEndianOne[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(hloaddouble8(bigEndianOne), 1.0);
}

}  // namespace
