// The bitmap writer's core: the 54-byte header field by field, zero padding,
// and files of several widths read back identically by the own decoder and by
// gdk-pixbuf's BMP loader.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/pictures/BMPDecoder.h"
#include "graphics/pictures/BMPEncoder.h"
#include "support/PixbufPeer.h"

namespace {

// Encodes small RGB pictures and checks the bytes in two ways: against header fields and row
// layout worked out by hand, and by decoding the file again with the decoder and the pixbuf peer.
// RGBRows makes the source picture, and its Pixels() gives the top-down 0xRRGGBB words that both
// decoded results are compared with. U16 and U32 assemble little-endian fields byte by byte, so
// the machine's byte order does not matter; they check no bounds, which is why the file size is
// asserted first.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

// A picture of distinct pixels, rows padded to a stride the way a pixbuf's are.
struct RGBRows {
  int32_t width, height, stride;
  std::vector<uint8_t> bytes;
  // The stride rounds up to a multiple of 4: width 5 takes 15 bytes, stored as 16. The 0xCC fill
  // makes source padding non-zero, so an encoder that copied it would fail the zero-padding check.
  RGBRows(int32_t w, int32_t h) : width(w), height(h), stride((w * 3 + 3) & ~3), bytes(size_t(stride * h), 0xCC) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* p = &bytes[size_t(y * stride + x * 3)];
        // The casts wrap modulo 256: at x = 32 the red is 547, stored as 35.
        p[0] = uint8_t(17 * x + 3), p[1] = uint8_t(41 * y + 7), p[2] = uint8_t(x * y + 100);
      }
  }
  PeerPixels Pixels() const {
    PeerPixels out;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = &bytes[size_t(y * stride + x * 3)];
        out.push_back(uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
      }
    return out;
  }
};

TEST(BMPEncoder, HeaderOfAThreeByTwoPictureAt72Dpi) {
  RGBRows rows(3, 2);
  std::vector<uint8_t> file = EncodeBMP(rows.bytes.data(), rows.stride, 3, 2, 72, 72);
  ASSERT_EQ(12u * 2 + 54, file.size());
  struct Field {
    size_t at;
    int bytes;
    uint32_t value;
  };
  // Two-byte values are little-endian, so 'B' comes first in the file. The positive height 2 at
  // offset 22 means that rows are stored bottom-up.
  const Field fields[] = {{0, 2, 'B' | 'M' << 8}, {2, 4, 12 * 2 + 54}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40},
                          {18, 4, 3},           {22, 4, 2},         {26, 2, 1}, {28, 2, 24}, {30, 4, 0},
                          {34, 4, 0},           {38, 4, 2834},      {42, 4, 2834}, {46, 4, 0}, {50, 4, 0}};
  for (const Field& f : fields)
    EXPECT_EQ(f.value, f.bytes == 2 ? U16(file, f.at) : U32(file, f.at)) << "offset " << f.at;
  // Each row: 9 bytes of pixels (blue, green, red), then 3 zero bytes; bottom row first.
  for (int row = 0; row < 2; ++row) {
    const uint8_t* stored = &file[54 + size_t(row) * 12];
    const uint8_t* source = &rows.bytes[size_t((1 - row) * rows.stride)];
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(source[3 * x + 2], stored[3 * x]);
      EXPECT_EQ(source[3 * x], stored[3 * x + 2]);
    }
    EXPECT_EQ(0, stored[9] | stored[10] | stored[11]) << "padding of row " << row;
  }
}

TEST(BMPEncoder, ResolutionsBecomePixelsPerMetre) {
  // 72 / 0.0254 is 2834.6, so the fraction is dropped; rounding would give 2835.
  EXPECT_EQ(2834, PixelsPerMetre(72));
  EXPECT_EQ(11811, PixelsPerMetre(300));
  EXPECT_EQ(0, PixelsPerMetre(0));
}

TEST(BMPEncoder, WrittenFilesReadBackIdenticallyByTheDecoderAndGdkPixbuf) {
  // Widths 1, 2, 3 and 4 need 1, 2, 3 and 0 padding bytes per row, which covers each possible
  // remainder.
  const int sizes[][2] = {{1, 1}, {2, 3}, {3, 2}, {4, 1}, {5, 4}, {33, 7}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
    RGBRows rows(size[0], size[1]);
    std::vector<uint8_t> file = EncodeBMP(rows.bytes.data(), rows.stride, size[0], size[1], 96, 150);
    ASSERT_FALSE(file.empty());
    BMPPixels own;
    ASSERT_TRUE(DecodeBMPPixels(file.data(), file.size(), own));
    EXPECT_EQ(size[0], own.width);
    EXPECT_EQ(size[1], own.height);
    PeerPixels ownPixels;
    for (size_t i = 0; i + 2 < own.rgb.size(); i += 3)
      ownPixels.push_back(uint32_t(own.rgb[i]) << 16 | own.rgb[i + 1] << 8 | own.rgb[i + 2]);
    EXPECT_EQ(rows.Pixels(), ownPixels);
    int w = 0, h = 0;
    PeerPixels peer;
    ASSERT_TRUE(PixbufDecode(file, w, h, peer));
    EXPECT_EQ(size[0], w);
    EXPECT_EQ(size[1], h);
    EXPECT_EQ(rows.Pixels(), peer);
  }
}

TEST(BMPEncoder, RefusesEmptyPictures) {
  // The buffer is real, so in the first two calls the zero side alone must cause the refusal.
  uint8_t pixel[4] = {};
  EXPECT_TRUE(EncodeBMP(pixel, 4, 0, 1, 72, 72).empty());
  EXPECT_TRUE(EncodeBMP(pixel, 4, 1, 0, 72, 72).empty());
  EXPECT_TRUE(EncodeBMP(nullptr, 4, 1, 1, 72, 72).empty());
}

}  // namespace
