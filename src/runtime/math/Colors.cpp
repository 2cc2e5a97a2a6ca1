// Colours: 0x00RRGGBB values built from RGB, HSV or CMY components, and each
// component read back.
#include "runtime/math/Colors.h"

#include <cmath>
#include <cstdint>

namespace {

// Builds a colour by turning each component into a byte and shifting the three into one integer,
// and takes it apart with masks, so bits 24 to 31 of a colour passed in never affect a result.
// Integer components are clamped, while fractions go through ComponentByte, after HSV input has
// first become RGB fractions. Hue and saturation are worked out from fractions between 0 and 1 and
// take the largest component from readColorValue. There is no shared state, so calls may come in
// any order.
int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A component from 0 to 1 as a byte: times 255, truncated, then clamped. A
// component that is not a number gives 0.
int32_t ComponentByte(double c) {
  double scaled = c * 255.0;
  // Negated on purpose: comparisons with NaN are false, so a plain scaled <= 0 would let NaN reach
  // the integer cast.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255) return 255;
  return int32_t(scaled);
}

int32_t Pack(int32_t red, int32_t green, int32_t blue) { return red << 16 | green << 8 | blue; }

double Red(int32_t c) { return double((c >> 16) & 0xFF) / 255.0; }
double Green(int32_t c) { return double((c >> 8) & 0xFF) / 255.0; }
double Blue(int32_t c) { return double(c & 0xFF) / 255.0; }

}  // namespace

extern "C" int32_t RuntimeRGB(int32_t red, int32_t green, int32_t blue) {
  return Pack(ClampByte(red), ClampByte(green), ClampByte(blue));
}

extern "C" int32_t RuntimeCMY(double cyan, double magenta, double yellow) {
  return Pack(ComponentByte(1 - cyan), ComponentByte(1 - magenta), ComponentByte(1 - yellow));
}

extern "C" int32_t RuntimeHSV(double h, double s, double v) {
  if (s == 0) {
    int32_t grey = ComponentByte(v);
    return Pack(grey, grey, grey);
  }
  // A hue outside the range becomes 0 and does not wrap: 1.25 gives red, not the hue at 0.25. NaN
  // fails both tests and is caught after the sextant is known.
  if (h >= 1 || h <= 0) h = 0;
  double sextant = std::floor(6 * h);
  double f = 6 * h - sextant;
  // For h = 0.25, s = 1, v = 1: 6h is 1.5, so sextant 1 and f = 0.5, giving p = 0 and q = 0.5.
  // Case 1 then packs 127, 255, 0.
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  if (!(sextant >= 0 && sextant <= 5)) return 0;  // a hue that is not a number
  double r, g, b;
  switch (int(sextant)) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    case 5: r = v, g = p, b = q; break;
    default: return 0;
  }
  return Pack(ComponentByte(r), ComponentByte(g), ComponentByte(b));
}

extern "C" int32_t readColorRed(int32_t c) { return (c >> 16) & 0xFF; }
extern "C" int32_t readColorGreen(int32_t c) { return (c >> 8) & 0xFF; }
extern "C" int32_t readColorBlue(int32_t c) { return c & 0xFF; }
extern "C" double readColorCyan(int32_t c) { return double(255 - readColorRed(c)) / 255.0; }
extern "C" double readColorMagenta(int32_t c) { return double(255 - readColorGreen(c)) / 255.0; }
extern "C" double readColorYellow(int32_t c) { return double(255 - readColorBlue(c)) / 255.0; }

extern "C" double readColorValue(int32_t c) { return std::fmax(Red(c), std::fmax(Green(c), Blue(c))); }

extern "C" double readColorSaturation(int32_t c) {
  double max = readColorValue(c);
  double min = std::fmin(Red(c), std::fmin(Green(c), Blue(c)));
  // Black has a largest component of 0 and would otherwise divide 0 by 0.
  return max == 0 ? 0 : (max - min) / max;
}

extern "C" double readColorHue(int32_t c) {
  // Greys leave here, which keeps d below from being 0.
  if (readColorSaturation(c) == 0) return 0;
  double r = Red(c), g = Green(c), b = Blue(c);
  double max = readColorValue(c), min = std::fmin(r, std::fmin(g, b));
  double d = max - min;
  double h = r == max ? (g - b) / d : g == max ? 2 + (b - r) / d : 4 + (r - g) / d;
  h /= 6;
  // Magenta, 0xFF00FF, takes the red branch: (0 - 1) / 1 / 6 is -1/6, brought back into range as
  // 5/6.
  return h < 0 ? h + 1 : h;
}
