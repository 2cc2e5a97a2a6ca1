// The bitmap (BMP) writer's core: RGB rows become a whole 24-bit BMP file with a
// 54-byte header, rows stored bottom-up and padded to 4 bytes with zeros. Like
// the decoder it touches no toolkit.
#pragma once

#include <cstdint>
#include <vector>

// Pixels per metre of a resolution in dots per inch, truncated (72 gives 2834).
int32_t PixelsPerMetre(int32_t dpi);
// The bytes of one stored row: 3 per pixel, rounded up to a multiple of 4.
int64_t BMPRowStride(int32_t width);

// The file of width x height pixels taken from rgb (red, green, blue bytes; rows
// rgbStride bytes apart, top row first) at the given resolutions. Empty for a
// side below 1 or a file that would not fit the format's 32-bit size field.
std::vector<uint8_t> EncodeBMP(const uint8_t* rgb, int64_t rgbStride, int32_t width, int32_t height,
                               int32_t horizontalDpi, int32_t verticalDpi);
