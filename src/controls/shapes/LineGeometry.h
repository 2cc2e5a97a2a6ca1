// The geometry of the line control: where its pane lies for given endpoints
// and width, whether a click hits it, and the squares of a thick line.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/support/VQToolbox.h"

// The control's bounds for the endpoints drawn with the width w: the
// endpoints' box with w / 2 more on the left and top and the rest of w on the
// right and bottom.
VQ::Rect LineControlBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);

// A click at (px, py) hits the line when it lies within 6 pixels of the
// infinite line through the endpoints (squared distance at most 35); when the
// endpoints coincide, any click (inside the pane) hits it.
bool LineIsHit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);

// The top-left corners of the squares a thick line is painted with: one per
// pixel along the line's longer extent, from (x1, y1) to (x2, y2), so that a
// shallow or steep line has no gaps.
std::vector<VQ::Point> ThickLineSquares(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
