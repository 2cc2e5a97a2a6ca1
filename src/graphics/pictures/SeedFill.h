// Flood fill of a 4-connected region on a buffer of 32-bit pixel words: a
// scan-line seed fill whose pending segments live in a growable list, so the
// whole region is filled however many segments it needs. Only the bits of the
// colour mask are compared and replaced; the others (a pixbuf's alpha) stay.
#pragma once

#include <cstdint>

// The smallest rectangle holding every changed pixel, edges included.
struct FillBounds {
  int32_t left, top, right, bottom;
};

// Fills the region of (x, y) (inside the buffer) with fill. Answers the number
// of pixels changed; 0 when the seed already has the fill colour. When pixels
// changed and bounds is given, it receives their bounding rectangle.
int64_t SeedFill(uint32_t* words, int32_t strideWords, int32_t width, int32_t height, int32_t x, int32_t y,
                 uint32_t fill, uint32_t colourMask, FillBounds* bounds = nullptr);
