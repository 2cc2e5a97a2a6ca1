// The colour of drawing contexts: three unsigned 16-bit components. The
// language's 0xRRGGBB colour maps to it by multiplying each byte by 257 and back
// by taking the high byte of each component.
#pragma once

#include <cstdint>

struct RGBColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

inline bool operator==(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const RGBColor& a, const RGBColor& b) { return !(a == b); }

inline RGBColor RGBFromColor(uint32_t color) {
  return RGBColor{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                  uint16_t((color & 0xFF) * 257)};
}

inline uint32_t ColorFromRGB(const RGBColor& c) {
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}
