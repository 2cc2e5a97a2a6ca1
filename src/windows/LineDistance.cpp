// Squared distance from a line: cross² / length² of the line's direction and
// the point's offset, in exact 64-bit products and a 128-bit comparison.
#include "windows/LineDistance.h"

#include <cmath>
#include <cstdlib>

namespace {

// Computes a point's squared distance from a line, rounded down and capped at INT32_MAX.
// SquaredDistanceFromLine forms the cross product and squared length in checked 64-bit steps, and
// SquareOver then finds the quotient by comparing 128-bit products that Multiply builds. If a
// 64-bit step overflows, long double takes over and Clamped applies the cap.
struct Wide {
  uint64_t high, low;
  bool operator<=(const Wide& o) const { return high != o.high ? high < o.high : low <= o.low; }
};

Wide Multiply(uint64_t a, uint64_t b) {
  const uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // Three values below 2^32 can't overflow here; the upper half of the sum is the carry into the
  // high word.
  const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (p00 & 0xFFFFFFFF) | middle << 32};
}

// min(floor(a² / divisor), INT32_MAX), exactly; divisor > 0.
int32_t SquareOver(uint64_t a, uint64_t divisor) {
  const Wide square = Multiply(a, a);
  if (Multiply(INT32_MAX, divisor) <= square) return INT32_MAX;
  uint32_t q = 0;
  // Tries bits 30 down to 0 and keeps each one that leaves q * divisor at or below the square.
  for (int bit = 30; bit >= 0; bit--)
    if (Multiply(q | 1u << bit, divisor) <= square) q |= 1u << bit;
  return int32_t(q);
}

int32_t Clamped(long double v) { return v >= INT32_MAX ? INT32_MAX : int32_t(v); }

}  // namespace

int32_t SquaredDistanceFromLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  const int64_t ex = int64_t(px) - x1, ey = int64_t(py) - y1;
  if (dx == 0 && dy == 0) {
    const uint64_t ax = uint64_t(std::llabs(ex)), ay = uint64_t(std::llabs(ey));
    if (ax > 46341 || ay > 46341) return INT32_MAX;  // either square alone exceeds INT32_MAX
    const uint64_t d = ax * ax + ay * ay;
    return d > INT32_MAX ? INT32_MAX : int32_t(d);
  }
  int64_t along, across, cross, dxx, dyy, length2;
  if (__builtin_mul_overflow(ey, dx, &along) || __builtin_mul_overflow(ex, dy, &across) ||
      __builtin_sub_overflow(along, across, &cross) || __builtin_mul_overflow(dx, dx, &dxx) ||
      __builtin_mul_overflow(dy, dy, &dyy) || __builtin_add_overflow(dxx, dyy, &length2)) {
    const long double c = (long double)ey * dx - (long double)ex * dy;
    return Clamped(c * c / ((long double)dx * dx + (long double)dy * dy));
  }
  // Negated as unsigned, which is defined even for INT64_MIN.
  const uint64_t a = cross < 0 ? uint64_t(0) - uint64_t(cross) : uint64_t(cross);
  // For the line (0,0) to (10,0) and the point (5,3), a is 30 and length2 is 100, so 900 / 100
  // gives 9.
  return SquareOver(a, uint64_t(length2));
}
