// The bitmap (BMP) decoder's core: a whole BMP file in memory becomes a flat
// 24-bit RGB buffer, or failure. It touches no toolkit, so the picture classes
// wrap it and the fuzz target runs it alone. The file is hostile: every size and
// offset it declares is checked through ByteReader before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/drawables/PixelLimits.h"

// Largest side and area a bitmap may declare: those of every picture, so a
// forged header cannot make the decoder allocate without bound.
constexpr int32_t kBMPMaxSide = pixels::kMaxSide;
constexpr int64_t kBMPMaxPixels = pixels::kMaxPixels;

// The largest BMP file the decoder can take: the file header, the largest
// header read (a version-5 info header), a full colour table and the rows of the
// largest area at 32 bits per pixel. Callers refuse bigger files before reading them.
constexpr int64_t kBMPMaxFileSize = 14 + 124 + 1024 + kBMPMaxPixels * 4;

struct BMPPixels {
  int32_t width = 0;
  int32_t height = 0;
  // width x height x 3 bytes, red, green, blue; top row first, rows not padded.
  std::vector<uint8_t> rgb;
};

// Decodes the file's bytes into `out`. Fails (false, `out` cleared) when a size or
// offset reaches outside the buffer, when the header is neither a core header (12
// bytes) nor an info header (40 bytes or more), or when the width or height is 0
// or beyond the limits above, and for a form it does not know. A negative height
// is a top-down bitmap. It reads 1, 4, 8, 16, 24 and 32 bits per pixel; 16- and
// 32-bit pixels with the masks the file gives (bit fields: 5-6-5 and the like),
// else 5-5-5 and 8-8-8; and run-length 8- and 4-bit pixels (RLE8, RLE4).
bool DecodeBMPPixels(const uint8_t* file, size_t size, BMPPixels& out);
