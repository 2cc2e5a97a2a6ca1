// The squared distance of a point from the infinite line through two points,
// with which a line control decides whether a click hits it (within 6 pixels:
// below 36).
#pragma once

#include <cstdint>

// Exact for coordinate spans up to 2^31 (beyond, the products no longer fit in
// 64 bits and the answer is rounded); distances whose square exceeds INT32_MAX
// answer INT32_MAX. When both line points coincide the answer is the squared
// distance to that point.
int32_t SquaredDistanceFromLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
