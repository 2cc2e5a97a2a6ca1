// The bitmap decoder's core: headers, colour table and pixel rows read through
// the bounds-checked byte reader into a flat RGB buffer.
#include "graphics/pictures/BMPDecoder.h"

#include <cstring>

#include "runtime/support/ByteReader.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kTableEntries = 256;

enum Compression : uint32_t { kUncompressed = 0, kBitFields = 3 };

// What the headers declare.
struct Layout {
  uint32_t pixelOffset = 0;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  uint16_t bitCount = 0;
  uint32_t compression = kUncompressed;
};

bool ReadLayout(const ByteReader& file, Layout& l) {
  if (!file.U32At(10, l.pixelOffset) || !file.U32At(kFileHeaderSize, l.headerSize)) return false;
  if (!file.Contains(kFileHeaderSize, l.headerSize)) return false;
  ByteReader r(file);
  if (!r.Seek(kFileHeaderSize + 4)) return false;
  if (l.headerSize == kCoreHeaderSize) {
    int16_t w, h;
    uint16_t planes;
    if (!r.ReadI16(w) || !r.ReadI16(h) || !r.ReadU16(planes) || !r.ReadU16(l.bitCount)) return false;
    l.width = w, l.height = h;
    return true;
  }
  if (l.headerSize < kInfoHeaderSize) return false;
  uint32_t w, h;
  uint16_t planes;
  if (!r.ReadU32(w) || !r.ReadU32(h) || !r.ReadU16(planes) || !r.ReadU16(l.bitCount) || !r.ReadU32(l.compression))
    return false;
  l.width = int32_t(w), l.height = int32_t(h);
  return true;
}

// Bit fields decode only as the plain masks of 24-bit colour in 32-bit pixels,
// which is exactly an uncompressed 32-bit file.
bool PlainBitFields(const ByteReader& file, const Layout& l) {
  if (l.bitCount != 32) return false;
  uint32_t red, green, blue;
  const size_t masks = kFileHeaderSize + kInfoHeaderSize;
  return file.U32At(masks, red) && file.U32At(masks + 4, green) && file.U32At(masks + 8, blue) &&
         red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
}

bool Converts(const ByteReader& file, const Layout& l) {
  switch (l.bitCount) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return false;
  }
  if (l.headerSize == kCoreHeaderSize || l.compression == kUncompressed) return true;
  return l.compression == kBitFields && PlainBitFields(file, l);
}

// 256 entries of red, green, blue; slots the file does not fill stay black.
struct ColourTable {
  uint8_t rgb[kTableEntries][3] = {};
  int count = 0;
};

// The entries run from the end of the header up to the pixel data (the caller
// has checked that the pixel offset lies inside the buffer, past the header).
void ReadColourTable(const ByteReader& file, const Layout& l, ColourTable& table) {
  const size_t entrySize = l.headerSize == kCoreHeaderSize ? 3 : 4;
  ByteReader r(file);
  const size_t start = kFileHeaderSize + l.headerSize;
  if (!r.Seek(start)) return;
  size_t available = (l.pixelOffset - start) / entrySize;
  if (available > kTableEntries) available = kTableEntries;
  for (size_t i = 0; i < available; i++) {
    const uint8_t* e;
    if (!r.ReadSpan(entrySize, e)) return;
    table.rgb[i][0] = e[2], table.rgb[i][1] = e[1], table.rgb[i][2] = e[0];
    table.count = int(i + 1);
  }
}

void PutIndexed(uint8_t* out, const ColourTable& table, uint8_t index) { memcpy(out, table.rgb[index], 3); }

void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, uint16_t bitCount, const ColourTable& table) {
  switch (bitCount) {
    case 1:
      for (int32_t x = 0; x < width; x++, out += 3) {
        const bool set = in[x >> 3] & (0x80 >> (x & 7));
        if (table.count) {
          PutIndexed(out, table, set);
        } else {
          memset(out, set ? 0xFF : 0, 3);
        }
      }
      break;
    case 4:
      for (int32_t x = 0; x < width; x++, out += 3) PutIndexed(out, table, x & 1 ? in[x >> 1] & 0x0F : in[x >> 1] >> 4);
      break;
    case 8:
      for (int32_t x = 0; x < width; x++, out += 3) PutIndexed(out, table, in[x]);
      break;
    case 24:
      for (int32_t x = 0; x < width; x++, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
      break;
    case 32:
      for (int32_t x = 0; x < width; x++, in += 4, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
      break;
  }
}

}  // namespace

bool DecodeBMPPixels(const uint8_t* data, size_t size, BMPPixels& out) {
  out = BMPPixels();
  if (!data) return false;
  const ByteReader file(data, size);
  Layout l;
  if (!ReadLayout(file, l)) return false;
  const int64_t height = l.height < 0 ? -int64_t(l.height) : l.height;
  if (l.width <= 0 || height == 0 || l.width > kBMPMaxSide || height > kBMPMaxSide ||
      int64_t(l.width) * height > kBMPMaxPixels)
    return false;
  if (l.pixelOffset < kFileHeaderSize + l.headerSize || l.pixelOffset > size) return false;

  const size_t rowOut = size_t(l.width) * 3;
  if (!Converts(file, l)) {
    out.width = l.width, out.height = int32_t(height);
    out.rgb.assign(rowOut * size_t(height), 0xFF);
    return true;
  }
  const size_t stride = ((size_t(l.width) * l.bitCount + 31) / 32) * 4;
  if (!file.Contains(l.pixelOffset, stride * size_t(height))) return false;

  ColourTable table;
  if (l.bitCount <= 8) ReadColourTable(file, l, table);
  out.width = l.width, out.height = int32_t(height);
  out.rgb.resize(rowOut * size_t(height));
  ByteReader rows(file);
  rows.Seek(l.pixelOffset);
  const bool bottomUp = l.height > 0;
  for (int64_t r = 0; r < height; r++) {
    const uint8_t* in;
    if (!rows.ReadSpan(stride, in)) {
      out = BMPPixels();
      return false;
    }
    const int64_t y = bottomUp ? height - 1 - r : r;
    ConvertRow(in, out.rgb.data() + size_t(y) * rowOut, l.width, l.bitCount, table);
  }
  return true;
}
