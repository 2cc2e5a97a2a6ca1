// Rotation of a picture's pixels about its centre by three shears, with
// anti-aliased edges, on 32-bit pixel words as they lie in a pixbuf with alpha:
// the colour channels are the word's low three bytes, the fourth is carried
// along; white is 0x00FFFFFF. Strides are in bytes. The picture classes wrap
// these with their pixbufs.
#pragma once

#include <cstdint>

enum PixMapRotateFlags : int {
  kRotateFillWhite = 1,   // pixels a shear uncovers become white
  kRotateExtendEdges = 2  // rows and columns continue with their own edge pixel, not white
};

constexpr uint32_t kRotateWhite = 0x00FFFFFF;

class Drawable;

// Rotates the pixels of src into dst (two different drawables of the same size)
// through their cached pixbufs, then draws the result into dst's pixmap; the
// fourth byte of each word is not drawn. Both cached pixbufs are dropped
// afterwards: src's served as scratch space, so later reads see its real pixels.
// Anything else is reported as an internal failure and draws nothing.
void RotatePixMap(Drawable* src, Drawable* dst, double angle, int32_t flags);

// Rotates src by angle (radians) into dst, both width x height; src is scratch
// space and is left changed. Answers 0.
int32_t RotatePixels(uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
                     int32_t height, double angle, int32_t flags);

// One shear from src into dst: each row (ShearRows) or column (ShearColumns) is
// moved by `shear` pixels per row (column), about the middle one.
void ShearRows(const uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
               int32_t height, double shear, int32_t flags);
void ShearColumns(const uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
                  int32_t height, double shear, int32_t flags);

// Copies height rows of width words (one block copy when the strides are equal).
void CopyPixelRows(const uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
                   int32_t height);

// A pixel with each colour channel scaled by frac (truncated) and the fourth byte
// cleared; 0 below frac 0.0039 and the pixel itself above 0.96.
uint32_t WeightedPixel(uint32_t pixel, double frac);
