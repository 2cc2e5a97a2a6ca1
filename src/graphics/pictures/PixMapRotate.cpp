// Rotation by three shears (Paeth): a quarter turn by unit shears when the angle
// is beyond a right angle, then shears by tan(a / 2), -sin a and tan(a / 2).
// Each shear moves a line by a whole number of pixels and blends the fractional
// part into the next pixel, so edges are anti-aliased.
#include "graphics/pictures/PixMapRotate.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A picture seen as lines of pixels: `lines` lines of `length` pixels, the pixels
// of a line `along` words apart and the lines `across` words apart. Rows and
// columns of the same buffer are the two views.
struct Lines {
  int32_t lines, length;
  ptrdiff_t along, across;
};

void ShearLines(const uint32_t* src, const Lines& s, uint32_t* dst, const Lines& d, double shear, int32_t flags) {
  const int32_t length = s.length;
  double offset = -0.5 * s.lines * shear;
  for (int32_t line = 0; line < s.lines; line++, offset += shear) {
    const uint32_t* in = src + line * s.across;
    uint32_t* out = dst + line * d.across;
    const int32_t skew = int32_t(offset < 0 ? offset - 1 : offset);
    const double frac = offset - skew;
    if (flags & kRotateFillWhite) {
      if (skew > 0) {
        for (int32_t i = 0; i < skew && i < length; i++) out[i * d.along] = kRotateWhite;
      } else if (skew < 0) {
        for (int32_t i = length + skew + 1 < 0 ? 0 : length + skew + 1; i < length; i++) out[i * d.along] = kRotateWhite;
      }
    }
    const uint32_t first = flags & kRotateExtendEdges ? in[0] : kRotateWhite;
    uint32_t carried = WeightedPixel(first, frac);
    for (int32_t j = 0; j < length; j++) {
      const uint32_t pixel = in[j * s.along];
      const uint32_t left = WeightedPixel(pixel, frac);
      const int64_t at = int64_t(j) + skew;
      if (at >= 0 && at < length) out[at * d.along] = carried + pixel - left;
      carried = left;
    }
    const int64_t end = int64_t(length) + skew;
    if (end >= 0 && end < length) {
      const uint32_t edge = flags & kRotateExtendEdges ? in[(length - 1) * s.along] : kRotateWhite;
      out[end * d.along] = carried + edge - WeightedPixel(edge, frac);
    }
  }
}

Lines Rows(int32_t stride, int32_t width, int32_t height) { return {height, width, 1, stride / 4}; }
Lines Columns(int32_t stride, int32_t width, int32_t height) { return {width, height, stride / 4, 1}; }

}  // namespace

uint32_t WeightedPixel(uint32_t pixel, double frac) {
  if (frac < 0.0039) return 0;
  if (frac > 0.96) return pixel;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= uint32_t(((pixel >> shift) & 0xFF) * frac) << shift;
  return out;
}

void ShearRows(const uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
               int32_t height, double shear, int32_t flags) {
  if (width <= 0 || height <= 0) return;
  ShearLines(src, Rows(srcStride, width, height), dst, Rows(dstStride, width, height), shear, flags);
}

void ShearColumns(const uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
                  int32_t height, double shear, int32_t flags) {
  if (width <= 0 || height <= 0) return;
  ShearLines(src, Columns(srcStride, width, height), dst, Columns(dstStride, width, height), shear, flags);
}

void CopyPixelRows(const uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
                   int32_t height) {
  if (width <= 0 || height <= 0) return;
  if (srcStride == dstStride) {
    // The last row of a pixbuf need not be padded to the stride.
    memcpy(dst, src, size_t(srcStride / 4) * size_t(height - 1) * 4 + size_t(width) * 4);
    return;
  }
  for (int32_t y = 0; y < height; y++) memcpy(dst + y * (dstStride / 4), src + y * (srcStride / 4), size_t(width) * 4);
}

int32_t RotatePixels(uint32_t* src, int32_t srcStride, uint32_t* dst, int32_t dstStride, int32_t width,
                     int32_t height, double angle, int32_t flags) {
  double a = std::fmod(angle, 2 * kPi);
  if (a > kPi) a -= 2 * kPi;
  if (a < -kPi) a += 2 * kPi;
  if (a >= kPi / 2 || a <= -kPi / 2) {
    const double unit = a > 0 ? 1.0 : -1.0;
    ShearRows(src, srcStride, dst, dstStride, width, height, unit, flags);
    ShearColumns(dst, dstStride, src, srcStride, width, height, -unit, flags);
    ShearRows(src, srcStride, dst, dstStride, width, height, unit, flags);
    a -= unit * kPi / 2;
    if (std::fabs(a) < 0.0001) return 0;
    CopyPixelRows(dst, dstStride, src, srcStride, width, height);
  }
  const double s = std::tan(a / 2);
  ShearRows(src, srcStride, dst, dstStride, width, height, s, flags);
  ShearColumns(dst, dstStride, src, srcStride, width, height, -2 * s / (s * s + 1), flags);
  ShearRows(src, srcStride, dst, dstStride, width, height, s, flags);
  return 0;
}
