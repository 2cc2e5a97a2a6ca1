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

enum Compression : uint32_t { kUncompressed = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3 };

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

// One colour channel of a 16- or 32-bit pixel: its mask, where it starts and
// its largest value, scaled to 8 bits. A channel of fewer than 8 contiguous
// bits has its bits repeated down from the top (5 bits v give v << 3 | v >> 2),
// as other readers widen them; any other is scaled and rounded.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;  // 0: not fewer than 8 contiguous bits
  uint32_t maximum = 0;
  uint8_t Of(uint32_t pixel) const {
    if (!maximum) return 0;
    const uint32_t value = (pixel & mask) >> shift;
    if (bits) {
      uint32_t repeated = 0;
      int filled = 0;
      for (; filled < 8; filled += bits) repeated = repeated << bits | value;
      return uint8_t(repeated >> (filled - 8));
    }
    return uint8_t((uint64_t(value) * 255 + maximum / 2) / maximum);
  }
};

Channel ChannelOf(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (!mask) return c;
  c.shift = __builtin_ctz(mask);
  c.maximum = mask >> c.shift;
  if ((c.maximum & (c.maximum + 1)) == 0 && c.maximum < 0xFF) c.bits = 32 - __builtin_clz(c.maximum);
  return c;
}

// Red, green and blue of 16- and 32-bit pixels: the masks the file gives with
// bit-field compression, else 5-5-5 for 16 bits and 8-8-8 for 32.
struct PixelMasks {
  Channel red, green, blue;
};

bool ReadMasks(const ByteReader& file, const Layout& l, PixelMasks& masks) {
  uint32_t red = 0x7C00, green = 0x03E0, blue = 0x001F;
  if (l.bitCount == 32) red = 0xFF0000, green = 0xFF00, blue = 0xFF;
  if (l.headerSize != kCoreHeaderSize && l.compression == kBitFields) {
    // The masks follow a 40-byte header and sit at the same place inside the longer ones.
    const size_t at = kFileHeaderSize + kInfoHeaderSize;
    if (!file.U32At(at, red) || !file.U32At(at + 4, green) || !file.U32At(at + 8, blue)) return false;
  }
  masks.red = ChannelOf(red), masks.green = ChannelOf(green), masks.blue = ChannelOf(blue);
  return true;
}

enum class Pixels { kRows, kRLE, kNone };

// How the file's pixels are stored, or kNone for a form this decoder does not know.
Pixels StorageOf(const Layout& l) {
  const bool core = l.headerSize == kCoreHeaderSize;
  switch (l.bitCount) {
    case 1: case 24: return core || l.compression == kUncompressed ? Pixels::kRows : Pixels::kNone;
    case 4: case 8:
      if (core || l.compression == kUncompressed) return Pixels::kRows;
      if (l.compression == (l.bitCount == 8 ? kRLE8 : kRLE4)) return Pixels::kRLE;
      return Pixels::kNone;
    case 16: case 32:
      return core || l.compression == kUncompressed || l.compression == kBitFields ? Pixels::kRows : Pixels::kNone;
    default: return Pixels::kNone;
  }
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

void PutMasked(uint8_t* out, const PixelMasks& m, uint32_t pixel) {
  out[0] = m.red.Of(pixel), out[1] = m.green.Of(pixel), out[2] = m.blue.Of(pixel);
}

void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, uint16_t bitCount, const ColourTable& table,
                const PixelMasks& masks) {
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
    case 16:
      for (int32_t x = 0; x < width; x++, in += 2, out += 3) PutMasked(out, masks, uint32_t(in[0]) | uint32_t(in[1]) << 8);
      break;
    case 24:
      for (int32_t x = 0; x < width; x++, in += 3, out += 3) out[0] = in[2], out[1] = in[1], out[2] = in[0];
      break;
    case 32:
      for (int32_t x = 0; x < width; x++, in += 4, out += 3)
        PutMasked(out, masks, uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
      break;
  }
}

// Run-length pixels of 8 or 4 bits, bottom-up: (count, index) pairs, or 0 and
// an escape: 0 ends the row, 1 the bitmap, 2 moves by the next two bytes, and
// n >= 3 gives n literal indices padded to an even byte count. Pixels no run
// reaches stay black; runs past the right edge or the top are dropped, and
// the data may end early. Fails only on a move or literal run cut short.
bool DecodeRLE(ByteReader r, const Layout& l, int64_t height, const ColourTable& table, BMPPixels& out) {
  const bool four = l.bitCount == 4;
  const size_t rowOut = size_t(l.width) * 3;
  int64_t x = 0, row = 0;  // row 0 is the bottom one
  auto put = [&](uint8_t index) {
    if (x < l.width && row < height)
      PutIndexed(out.rgb.data() + size_t(height - 1 - row) * rowOut + size_t(x) * 3, table, index);
    ++x;
  };
  uint8_t count, value;
  while (row < height && r.ReadU8(count) && r.ReadU8(value)) {
    if (count) {
      for (int i = 0; i < count; i++) put(four ? (i & 1 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0, ++row;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      uint8_t dx, dy;
      if (!r.ReadU8(dx) || !r.ReadU8(dy)) return false;
      x += dx, row += dy;
    } else {
      const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      const uint8_t* literal;
      if (!r.ReadSpan(bytes, literal) || !r.Skip(bytes & 1)) return false;
      for (int i = 0; i < value; i++) put(four ? (i & 1 ? literal[i >> 1] & 0x0F : literal[i >> 1] >> 4) : literal[i]);
    }
  }
  return true;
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
  const Pixels storage = StorageOf(l);
  if (storage == Pixels::kNone) return false;
  // Run lengths are stored bottom-up only.
  if (storage == Pixels::kRLE && l.height < 0) return false;
  PixelMasks masks;
  if ((l.bitCount == 16 || l.bitCount == 32) && !ReadMasks(file, l, masks)) return false;
  const size_t stride = ((size_t(l.width) * l.bitCount + 31) / 32) * 4;
  if (storage == Pixels::kRows && !file.Contains(l.pixelOffset, stride * size_t(height))) return false;

  ColourTable table;
  if (l.bitCount <= 8) ReadColourTable(file, l, table);
  out.width = l.width, out.height = int32_t(height);
  ByteReader rows(file);
  rows.Seek(l.pixelOffset);
  if (storage == Pixels::kRLE) {
    out.rgb.assign(rowOut * size_t(height), 0);
    if (!DecodeRLE(rows, l, height, table, out)) out = BMPPixels();
    return !out.rgb.empty();
  }
  out.rgb.resize(rowOut * size_t(height));
  const bool bottomUp = l.height > 0;
  for (int64_t r = 0; r < height; r++) {
    const uint8_t* in;
    if (!rows.ReadSpan(stride, in)) {
      out = BMPPixels();
      return false;
    }
    const int64_t y = bottomUp ? height - 1 - r : r;
    ConvertRow(in, out.rgb.data() + size_t(y) * rowOut, l.width, l.bitCount, table, masks);
  }
  return true;
}
