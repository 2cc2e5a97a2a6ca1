// The bitmap writer's core: the 54-byte header and the padded BGR rows.
#include "graphics/pictures/BMPEncoder.h"

#include <cstring>

namespace {

// EncodeBMP takes the row size from BMPRowStride, writes the header low byte first through Put16
// and Put32, then copies the rows last to first, swapping red and blue.
constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr double kInchesPerMetre = 39.37007874015748;

void Put16(uint8_t* at, uint32_t v) { at[0] = uint8_t(v), at[1] = uint8_t(v >> 8); }
void Put32(uint8_t* at, uint32_t v) { Put16(at, v & 0xFFFF), Put16(at + 2, v >> 16); }

}  // namespace

int32_t PixelsPerMetre(int32_t dpi) { return int32_t(double(dpi) * kInchesPerMetre); }

// Adding 3 and clearing the low two bits rounds up: width 5 gives 15 + 3 = 18, cut to 16.
int64_t BMPRowStride(int32_t width) { return (int64_t(width) * 3 + 3) & ~int64_t(3); }

std::vector<uint8_t> EncodeBMP(const uint8_t* rgb, int64_t rgbStride, int32_t width, int32_t height,
                               int32_t horizontalDpi, int32_t verticalDpi) {
  if (!rgb || width < 1 || height < 1) return {};
  const int64_t stride = BMPRowStride(width);
  const int64_t total = stride * height + kHeaderBytes;
  if (total > int64_t(UINT32_MAX)) return {};
  // The zero fill supplies the header fields not set below and each row's padding, since the loops
  // write pixel bytes only.
  std::vector<uint8_t> file(size_t(total), 0);
  uint8_t* h = file.data();
  h[0] = 'B', h[1] = 'M';
  Put32(h + 2, uint32_t(total));
  Put32(h + 10, kHeaderBytes);
  Put32(h + 14, kInfoHeaderSize);
  Put32(h + 18, uint32_t(width));
  // A positive height declares bottom-up rows, so the row loop must start from the last one.
  Put32(h + 22, uint32_t(height));
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  Put32(h + 38, uint32_t(PixelsPerMetre(horizontalDpi)));
  Put32(h + 42, uint32_t(PixelsPerMetre(verticalDpi)));
  uint8_t* out = h + kHeaderBytes;
  for (int32_t y = height - 1; y >= 0; --y, out += stride) {
    const uint8_t* in = rgb + y * rgbStride;
    for (int32_t x = 0; x < width; ++x, in += 3) {
      out[3 * x] = in[2];
      out[3 * x + 1] = in[1];
      out[3 * x + 2] = in[0];
    }
  }
  return file;
}
