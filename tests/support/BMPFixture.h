// A small BMP writer of the tests' own, from the file layout: a file header, a
// core (12-byte) or info (40-byte) header, optional bit-field masks, a colour
// table and the pixel rows, each padded to a multiple of 4 bytes with a
// recognisable filler so that a decoder reading padding as pixels shows it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct BMPFixture {
  bool core = false;
  int32_t width = 1;
  int32_t height = 1;  // negative: top-down
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  std::vector<std::array<uint8_t, 3>> table;  // red, green, blue
  std::vector<uint32_t> masks;                // written after the info header
  int64_t colorsUsed = -1;                    // -1: the table's size
  std::vector<std::vector<uint8_t>> rows;     // raw row bytes in file order, unpadded
  uint8_t padding = 0xEE;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    auto u16 = [&b](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t headerSize = core ? 12 : 40;
    const uint32_t entrySize = core ? 3 : 4;
    const uint32_t pixelOffset = 14 + headerSize + uint32_t(masks.size()) * 4 + uint32_t(table.size()) * entrySize;
    b.push_back('B'), b.push_back('M');
    u32(0);  // file size, patched below
    u32(0);
    u32(pixelOffset);
    u32(headerSize);
    if (core) {
      u16(uint32_t(width)), u16(uint32_t(height)), u16(1), u16(bitCount);
    } else {
      u32(uint32_t(width)), u32(uint32_t(height)), u16(1), u16(bitCount);
      u32(compression);
      u32(0);                         // image size
      u32(2834), u32(2834);           // 72 dpi
      u32(uint32_t(colorsUsed < 0 ? table.size() : colorsUsed));
      u32(0);
      for (uint32_t m : masks) u32(m);
    }
    for (const auto& e : table) {
      b.push_back(e[2]), b.push_back(e[1]), b.push_back(e[0]);
      if (!core) b.push_back(0);
    }
    for (const auto& row : rows) {
      b.insert(b.end(), row.begin(), row.end());
      for (size_t n = row.size(); n % 4; n++) b.push_back(padding);
    }
    const uint32_t size = uint32_t(b.size());
    for (int i = 0; i < 4; i++) b[2 + i] = uint8_t(size >> (8 * i));
    return b;
  }
};

// Little-endian stores into a finished file, for forging fields.
inline void PokeU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
