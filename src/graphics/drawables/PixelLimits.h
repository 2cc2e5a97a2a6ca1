// The one rule for pixel sizes that come from the application or another
// program: checked here, in 64 bits, before they reach the X server or an
// allocation. The bitmap decoder's caps serve everywhere: room for real
// photographs (a 50-megapixel frame is 8,688 x 5,792), while no size can make a
// pixmap the server refuses or a buffer whose byte count wraps.
#pragma once

#include <cstdint>

namespace pixels {

constexpr int32_t kMaxSide = 30000;
constexpr int64_t kMaxPixels = int64_t(64) << 20;

// Whether a pane of width x height may be made. Sides of 0 or less get a
// one-pixel pixmap (as the offscreen pane has always made them) and are counted
// as 1; a side may not pass kMaxSide either way, so it fits a pane's 16-bit rectangle.
inline bool SizeAllowed(int64_t width, int64_t height) {
  if (width > kMaxSide || height > kMaxSide || width < -kMaxSide || height < -kMaxSide) return false;
  return (width < 1 ? 1 : width) * (height < 1 ? 1 : height) <= kMaxPixels;
}

// width x height x bytesPerPixel + extra, into *bytes, when both sides are at
// least 0, the size is allowed and nothing overflows.
inline bool BufferBytes(int64_t width, int64_t height, int64_t bytesPerPixel, int64_t extra, int64_t* bytes) {
  if (width < 0 || height < 0 || !SizeAllowed(width, height)) return false;
  int64_t area = 0, total = 0;
  if (__builtin_mul_overflow(width, height, &area) || __builtin_mul_overflow(area, bytesPerPixel, &total) ||
      __builtin_add_overflow(total, extra, &total))
    return false;
  *bytes = total;
  return true;
}

}  // namespace pixels
