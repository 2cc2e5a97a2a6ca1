// Keeping window rectangles on screen: the screen a rectangle is mostly on, and
// the corrections that keep it inside that screen's available area.
#pragma once

#include <cstdint>

#include "runtime/support/VQToolbox.h"

// The screen whose full rectangle shares the most area with the rectangle (the
// first on ties); when none shares any, the one whose top-left corner is nearest
// the rectangle's; 0 when there are no screens.
int32_t ScreenOfRect(const VQ::Rect& rect);

// Mode 0: moves the rectangle into the available area of its screen, its top at
// least 25 below the area's top. Mode 1: the same corrections in another order,
// then clips the right and bottom 2 inside the area. Mode 2: pulls the bottom
// up into the area of the screen under the top-left corner. Mode 3: pushes the
// top down into the area of the screen under the bottom-left corner.
void ConstrainRectToScreen(VQ::Rect* rect, int32_t mode);
