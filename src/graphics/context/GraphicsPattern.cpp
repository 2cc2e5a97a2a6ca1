// Fill patterns: the standard kinds and their alignment to the origin plus the
// pattern offset, so that patterns stay continuous across scrolled drawing.
#include "graphics/context/Graphics.h"

// Builds 8 x 8 patterns and keeps a second, aligned copy beside the one that was set. The setters
// for pattern, origin and offset store their value first and then call UpdatePattern, because the
// aligned copy is computed from all three.
Pattern8 StandardPattern(int kind) {
  Pattern8 p;
  for (int i = 0; i < 8; ++i) {
    switch (kind) {
      case kPatternCheckerboard: p.rows[i] = (i & 1) ? 0xAA : 0x55; break;
      case kPatternAlternateRows: p.rows[i] = (i & 1) ? 0x00 : 0xFF; break;
      case kPatternAlternateColumns: p.rows[i] = 0xAA; break;
      default: p.rows[i] = 0xFF; break;
    }
  }
  return p;
}

Pattern8 AlignPattern(const Pattern8& pattern, int x, int y) {
  unsigned v = unsigned(y) & 7, h = unsigned(x) & 7;
  Pattern8 out;
  for (unsigned i = 0; i < 8; ++i) {
    // Masking with 7 also wraps negative offsets: y = -1 starts at row 7. For x = 3, row 0xF0
    // becomes 0x780 | 0x07, cut to 0x87.
    unsigned row = pattern.rows[(v + i) & 7];
    out.rows[i] = uint8_t(h ? (row << h | row >> (8 - h)) : row);
  }
  return out;
}

void Graphics::UpdatePattern() {
  mAlignedPattern = AlignPattern(mPattern, mOriginX + mPatternOffsetX, mOriginY + mPatternOffsetY);
}

void Graphics::SetPattern(const Pattern8& pattern) {
  mPattern = pattern;
  UpdatePattern();
}

void Graphics::SetStandardPattern(int kind) { SetPattern(StandardPattern(kind)); }

void Graphics::SetOrigin(int x, int y) {
  mOriginX = x;
  mOriginY = y;
  UpdatePattern();
}

void Graphics::SetPatternOffset(int x, int y) {
  mPatternOffsetX = x;
  mPatternOffsetY = y;
  UpdatePattern();
}
