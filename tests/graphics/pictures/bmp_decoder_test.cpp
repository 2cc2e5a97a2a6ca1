// The bitmap decoder's core over fixtures written by the tests' own BMP writer:
// each valid fixture of a form the decoder converts is also decoded by
// gdk-pixbuf's BMP loader and the pixels must agree; malformed files fail
// without reading outside their buffer (the native build's address sanitizer
// watches) and without an alert.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

#include "graphics/pictures/BMPDecoder.h"
#include "support/BMPFixture.h"
#include "support/PixbufPeer.h"

namespace {

using Pixels = PeerPixels;

Pixels Unpack(const BMPPixels& p) {
  Pixels out;
  for (size_t i = 0; i + 2 < p.rgb.size(); i += 3) out.push_back(uint32_t(p.rgb[i]) << 16 | p.rgb[i + 1] << 8 | p.rgb[i + 2]);
  return out;
}

enum Peer { kComparedWithPixbuf, kNotCompared };

struct DecodeCase {
  const char* name;
  BMPFixture fixture;
  int32_t width, height;
  Pixels expected;
  Peer peer;
};

const std::array<uint8_t, 3> kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0},
    kWhite{255, 255, 255};

BMPFixture Fixture(int32_t width, int32_t height, uint16_t bits, std::vector<std::vector<uint8_t>> rows,
                   std::vector<std::array<uint8_t, 3>> table = {}) {
  BMPFixture f;
  f.width = width, f.height = height, f.bitCount = bits, f.rows = std::move(rows), f.table = std::move(table);
  return f;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  cases.push_back({"1x1 24-bit, row padded from 3 to 4 bytes", Fixture(1, 1, 24, {{0x30, 0x20, 0x10}}), 1, 1,
                   {0x102030}, kComparedWithPixbuf});
  cases.push_back({"3 wide 8-bit skips one padding byte per row",
                   Fixture(3, 2, 8, {{0, 1, 2}, {2, 1, 0}}, {kRed, kGreen, kBlue}), 3, 2,
                   {0x0000FF, 0x00FF00, 0xFF0000, 0xFF0000, 0x00FF00, 0x0000FF}, kComparedWithPixbuf});
  cases.push_back({"1-bit with a normal table", Fixture(3, 1, 1, {{0xA0}}, {kBlack, kWhite}), 3, 1,
                   {0xFFFFFF, 0x000000, 0xFFFFFF}, kComparedWithPixbuf});
  cases.push_back({"1-bit with an inverted table", Fixture(3, 1, 1, {{0xA0}}, {kWhite, kBlack}), 3, 1,
                   {0x000000, 0xFFFFFF, 0x000000}, kComparedWithPixbuf});
  cases.push_back({"1-bit with a coloured table", Fixture(9, 1, 1, {{0xFF, 0x00}}, {kRed, kBlue}), 9, 1,
                   {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000},
                   kComparedWithPixbuf});
  // A 1-bit row of 3 pixels takes one byte, padded to 4: the second row starts
  // 4 bytes after the first.
  cases.push_back({"1-bit, 3 wide and 2 rows that differ", Fixture(3, 2, 1, {{0xA0}, {0x40}}, {kBlack, kWhite}), 3, 2,
                   {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}, kComparedWithPixbuf});
  // gdk-pixbuf needs a table for indexed pixels, so this one has no peer.
  cases.push_back({"1-bit without a table: set bits white", Fixture(3, 1, 1, {{0xA0}}), 3, 1,
                   {0xFFFFFF, 0x000000, 0xFFFFFF}, kNotCompared});
  cases.push_back({"odd-width 4-bit reads the final high nibble",
                   Fixture(3, 1, 4, {{0x12, 0x0F}}, std::vector<std::array<uint8_t, 3>>(16, kWhite)), 3, 1,
                   {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, kComparedWithPixbuf});
  {
    std::vector<std::array<uint8_t, 3>> table(16, kBlack);
    table[1] = kRed, table[2] = kGreen, table[3] = kBlue;
    cases.push_back({"odd-width 4-bit, indices", Fixture(3, 1, 4, {{0x12, 0x3F}}, table), 3, 1,
                     {0xFF0000, 0x00FF00, 0x0000FF}, kComparedWithPixbuf});
  }
  {
    BMPFixture f = Fixture(2, 1, 1, {{0x40}}, {{{1, 2, 3}}, {{4, 5, 6}}});
    f.core = true;
    cases.push_back({"core header with a 2-entry table", f, 2, 1, {0x010203, 0x040506}, kComparedWithPixbuf});
  }
  cases.push_back({"32-bit ignores the fourth byte", Fixture(2, 1, 32, {{1, 2, 3, 0x00, 4, 5, 6, 0x80}}), 2, 1,
                   {0x030201, 0x060504}, kComparedWithPixbuf});
  cases.push_back({"top-down rows", Fixture(1, -2, 24, {{0, 0, 0xFF}, {0xFF, 0, 0}}), 1, 2, {0xFF0000, 0x0000FF},
                   kComparedWithPixbuf});
  cases.push_back({"bottom-up rows", Fixture(1, 2, 24, {{0, 0, 0xFF}, {0xFF, 0, 0}}), 1, 2, {0x0000FF, 0xFF0000},
                   kComparedWithPixbuf});
  {
    BMPFixture f = Fixture(2, 1, 32, {{1, 2, 3, 9, 4, 5, 6, 9}});
    f.compression = 3, f.masks = {0xFF0000, 0xFF00, 0xFF};
    cases.push_back({"bit fields with the plain masks", f, 2, 1, {0x030201, 0x060504}, kComparedWithPixbuf});
  }
  {
    BMPFixture f = Fixture(2, 1, 32, {{1, 2, 3, 9, 4, 5, 6, 9}});
    f.compression = 3, f.masks = {0xFF, 0xFF00, 0xFF0000};
    cases.push_back({"bit fields with other masks", f, 2, 1, {0x010203, 0x040506}, kComparedWithPixbuf});
  }
  // 16 bits: 5-5-5 without masks, 5-6-5 and 5-5-5 given as bit fields; the
  // middle values show the scaling of 5 and 6 bits to 8.
  cases.push_back({"16-bit 5-5-5", Fixture(4, 1, 16, {{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0x10, 0x42}}), 4, 1,
                   {0x0000FF, 0x00FF00, 0xFF0000, 0x848484}, kComparedWithPixbuf});
  {
    BMPFixture f = Fixture(4, 2, 16, {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}, {0x21, 0x08, 0, 0, 0, 0, 0xFF, 0xFF}});
    f.compression = 3, f.masks = {0xF800, 0x07E0, 0x001F};
    cases.push_back({"16-bit 5-6-5 bit fields", f, 4, 2,
                     {0x080408, 0x000000, 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x848284},
                     kComparedWithPixbuf});
  }
  {
    BMPFixture f = Fixture(2, 1, 16, {{0x1F, 0x00, 0x00, 0x7C}});
    f.compression = 3, f.masks = {0x7C00, 0x03E0, 0x001F};
    cases.push_back({"16-bit 5-5-5 bit fields", f, 2, 1, {0x0000FF, 0xFF0000}, kComparedWithPixbuf});
  }
  {
    // Every 6-bit green and 5-bit red and blue value, scaled to 8 bits as the peer does.
    std::vector<uint8_t> row;
    std::vector<uint32_t> expected;
    auto widen = [](uint32_t v, int bits) { return bits == 5 ? v << 3 | v >> 2 : v << 2 | v >> 4; };
    for (uint32_t v = 0; v < 64; ++v) {
      const uint32_t pixel = (v & 31) << 11 | v << 5 | (v & 31);
      row.push_back(uint8_t(pixel)), row.push_back(uint8_t(pixel >> 8));
      expected.push_back(widen(v & 31, 5) << 16 | widen(v, 6) << 8 | widen(v & 31, 5));
    }
    BMPFixture f = Fixture(64, 1, 16, {row});
    f.compression = 3, f.masks = {0xF800, 0x07E0, 0x001F};
    cases.push_back({"16-bit 5-6-5, every channel value", f, 64, 1, expected, kComparedWithPixbuf});
  }
  // Run lengths: the whole stream is the fixture's one "row" (a multiple of 4 bytes).
  {
    // Bottom row: a run of two index 0; end of row; top row: 1, then 0; end.
    BMPFixture f = Fixture(2, 2, 8, {{0x02, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00}},
                           {kRed, kGreen, kBlue});
    f.compression = 1;
    cases.push_back({"RLE8 runs and rows", f, 2, 2, {0x00FF00, 0xFF0000, 0xFF0000, 0xFF0000}, kComparedWithPixbuf});
  }
  {
    // A literal run of 3 (padded to 4 bytes), then a run past the right edge.
    BMPFixture f = Fixture(3, 1, 8, {{0x00, 0x03, 0x00, 0x01, 0x02, 0x00, 0x05, 0x01, 0x00, 0x01, 0x00, 0x00}},
                           {kRed, kGreen, kBlue});
    f.compression = 1;
    cases.push_back({"RLE8 literal, padded", f, 3, 1, {0xFF0000, 0x00FF00, 0x0000FF}, kComparedWithPixbuf});
  }
  {
    // Index 0 at the bottom left, then a move by (2, 1), index 2; unreached pixels stay black.
    BMPFixture f = Fixture(4, 2, 8, {{0x01, 0x00, 0x00, 0x02, 0x02, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0x00}},
                           {kRed, kGreen, kBlue});
    f.compression = 1;
    cases.push_back({"RLE8 move", f, 4, 2, {0, 0, 0, 0x0000FF, 0xFF0000, 0, 0, 0}, kNotCompared});
  }
  {
    std::vector<std::array<uint8_t, 3>> table(16, kBlack);
    table[1] = kRed, table[2] = kGreen, table[3] = kBlue;
    // Row 0: a run of 5 alternating 1 and 2; row 1: a literal of 3 nibbles (2 bytes) and one of 5 (3, padded).
    BMPFixture f = Fixture(8, 2, 4,
                           {{0x05, 0x12, 0x00, 0x00, 0x00, 0x03, 0x31, 0x20, 0x00, 0x05, 0x12, 0x31, 0x20, 0x00,
                             0x00, 0x01}},
                           table);
    f.compression = 2;
    cases.push_back({"RLE4 runs and literals", f, 8, 2,
                     {0x0000FF, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00,
                      0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000, 0, 0, 0},
                     kNotCompared});
  }
  {
    BMPFixture f = Fixture(3, 1, 8, {{0, 1, 2}}, {kRed, kGreen});
    f.colorsUsed = 256;  // declares a table that would run past the pixel offset
    cases.push_back({"table slots the file does not fill are black", f, 3, 1, {0xFF0000, 0x00FF00, 0x000000},
                     kNotCompared});
  }
  return cases;
}

TEST(BMPDecoder, DecodesTheFixtureTableLikeGdkPixbuf) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = c.fixture.Bytes();
    BMPPixels p;
    ASSERT_TRUE(DecodeBMPPixels(file.data(), file.size(), p));
    EXPECT_EQ(c.width, p.width);
    EXPECT_EQ(c.height, p.height);
    EXPECT_EQ(c.expected, Unpack(p));
    if (c.peer == kComparedWithPixbuf) {
      int w = 0, h = 0;
      Pixels peer;
      ASSERT_TRUE(PixbufDecode(file, w, h, peer));
      EXPECT_EQ(p.width, w);
      EXPECT_EQ(p.height, h);
      EXPECT_EQ(peer, Unpack(p));
    }
  }
}

// A run-length file of no runs is a picture of its declared size.
TEST(BMPDecoder, DeclaredSizeOfARunLengthFileIsCapped) {
  BMPFixture f = Fixture(1000, 2000, 8, {}, {kRed});
  f.compression = 1;
  std::vector<uint8_t> file = f.Bytes();
  BMPPixels p;
  ASSERT_TRUE(DecodeBMPPixels(file.data(), file.size(), p));
  EXPECT_EQ(1000, p.width);
  EXPECT_EQ(2000, p.height);
  EXPECT_EQ(size_t(1000 * 2000 * 3), p.rgb.size());
  PokeU32(file, 18, 100000), PokeU32(file, 22, 100000);
  EXPECT_FALSE(DecodeBMPPixels(file.data(), file.size(), p));
  PokeU32(file, 18, 20000), PokeU32(file, 22, 20000);  // each side allowed, the area not
  EXPECT_FALSE(DecodeBMPPixels(file.data(), file.size(), p));
  EXPECT_EQ(0, p.width);
  EXPECT_TRUE(p.rgb.empty());
}

TEST(BMPDecoder, EveryTruncationFails) {
  for (const BMPFixture& f : {Fixture(2, 2, 24, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}),
                              Fixture(3, 1, 8, {{0, 1, 1}}, {kRed, kBlue})}) {
    const std::vector<uint8_t> file = f.Bytes();
    BMPPixels p;
    ASSERT_TRUE(DecodeBMPPixels(file.data(), file.size(), p));
    for (size_t n = 0; n < file.size(); n++) {
      // An exact-size copy, so that any read past its end is the sanitizer's to see.
      std::vector<uint8_t> cut(file.begin(), file.begin() + n);
      EXPECT_FALSE(DecodeBMPPixels(cut.data(), cut.size(), p)) << "cut at " << n;
    }
  }
}

// Forms the decoder does not know, and run lengths it cannot follow: nil, no
// white picture that looks decoded.
TEST(BMPDecoder, UnknownFormsFail) {
  struct Case {
    const char* name;
    BMPFixture fixture;
  };
  auto with = [](BMPFixture f, uint32_t compression, std::vector<uint32_t> masks = {}) {
    f.compression = compression, f.masks = std::move(masks);
    return f;
  };
  const BMPFixture rle8 = Fixture(4, 1, 8, {{0x00, 0x04, 0x00, 0x01}}, {kRed, kGreen});
  const Case cases[] = {
      {"2-bit", Fixture(2, 1, 2, {{0x50}}, {kRed, kGreen, kBlue, kBlack})},
      {"16-bit run lengths", with(Fixture(2, 1, 16, {{0, 0, 0, 0}}), 1)},
      {"24-bit bit fields", with(Fixture(1, 1, 24, {{0, 0, 0}}), 3, {0xFF0000, 0xFF00, 0xFF})},
      {"JPEG inside", with(Fixture(1, 1, 24, {{0, 0, 0}}), 4)},
      {"RLE4 on 8-bit pixels", with(rle8, 2)},
      {"RLE8 top-down", [&] {
         BMPFixture f = with(rle8, 1);
         f.height = -1;
         return f;
       }()},
      {"RLE8 literal cut short", with(rle8, 1)},
      {"RLE8 move cut short", with(Fixture(4, 1, 8, {{0x00, 0x02, 0x01}}, {kRed}), 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = c.fixture.Bytes();
    if (c.fixture.compression == 1 || c.fixture.compression == 2) {
      // Drop the fixture's row padding: the run data ends where the stream does.
      while (!file.empty() && file.back() == c.fixture.padding) file.pop_back();
    }
    BMPPixels p;
    EXPECT_FALSE(DecodeBMPPixels(file.data(), file.size(), p));
    EXPECT_TRUE(p.rgb.empty());
  }
}

struct MalformedCase {
  const char* name;
  std::vector<std::pair<size_t, uint32_t>> fields;  // offset, forged value
};

TEST(BMPDecoder, MalformedHeadersFail) {
  const BMPFixture base = Fixture(2, 2, 8, {{0, 1}, {1, 0}}, {kRed, kBlue});
  const MalformedCase cases[] = {
      {"pixel offset beyond the end", {{10, 100000}}},
      {"pixel offset inside the header", {{10, 30}}},
      {"pixel data one byte short", {{10, 14 + 40 + 8 + 1}}},
      {"header size 20", {{14, 20}}},
      {"header size 0", {{14, 0}}},
      {"header size beyond the file", {{14, 0xFFFFFFF0}}},
      {"zero width", {{18, 0}}},
      {"negative width", {{18, uint32_t(-2)}}},
      {"zero height", {{22, 0}}},
      {"most negative height", {{22, 0x80000000}}},
      {"100,000 x 100,000", {{18, 100000}, {22, 100000}}},
      {"rows beyond the end", {{22, 3}}},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = base.Bytes();
    for (const auto& field : c.fields) PokeU32(file, field.first, field.second);
    BMPPixels p;
    EXPECT_FALSE(DecodeBMPPixels(file.data(), file.size(), p));
  }
  BMPPixels p;
  EXPECT_FALSE(DecodeBMPPixels(nullptr, 100, p));
}

}  // namespace

