// Colours: the edge cases of packing and reading, and HSV and CMY against an
// independent conversion over a grid of components.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runtime/math/Colors.h"

namespace {

// The mask after the shift drops the higher channels, and also the sign bits that a negative color
// would shift in.
int Channel(int32_t color, int shift) { return (color >> shift) & 0xFF; }

// HSV to RGB by the closed form f(n) = v - v s max(0, min(k, 4 - k, 1)),
// k = (n + 6h) mod 6, a formulation other than the sextant table.
int32_t ReferenceHSV(double h, double s, double v) {
  // For h = 0, s = 1, v = 1, f(5) has k = 5 and keeps v, while f(3) and f(1) reach the full dip
  // and give 0, so the colour is 0xFF0000.
  auto f = [&](double n) {
    double k = std::fmod(n + 6 * h, 6);
    double c = v - v * s * std::max(0.0, std::min({k, 4 - k, 1.0}));
    return std::clamp(int(c * 255), 0, 255);
  };
  return f(5) << 16 | f(3) << 8 | f(1);
}

// Two floating-point formulas can truncate to either side of a whole number, so each channel may
// differ by 1. Comparing the packed integers would not do: 0x0100 and 0x00FF differ by 1 but are
// far apart in colour.
void ExpectNear(int32_t actual, int32_t expected, const char* what) {
  for (int shift : {16, 8, 0}) {
    EXPECT_LE(std::abs(Channel(actual, shift) - Channel(expected, shift)), 1)
        << what << std::hex << " actual 0x" << actual << " expected 0x" << expected;
  }
}

// 0.5 * 255 is 127.5, which truncates to 0x7F. Hue 1 is red again, like hue 0. A NaN hue gives
// black, while a NaN cyan clears only the red channel.
TEST(Colors, BuildersClampAndTruncate) {
  EXPECT_EQ(RuntimeRGB(300, -5, 128), 0xFF0080);
  EXPECT_EQ(RuntimeHSV(0, 0, 0.5), 0x7F7F7F);
  EXPECT_EQ(RuntimeHSV(1, 1, 1), 0xFF0000);
  EXPECT_EQ(RuntimeHSV(1.0 / 3, 1, 1), 0x00FF00);
  EXPECT_EQ(RuntimeHSV(NAN, 1, 1), 0);
  EXPECT_EQ(RuntimeHSV(0.5, 1, 2), 0x00FFFF);  // components above 1 clamp
  EXPECT_EQ(RuntimeCMY(0, 0, 0), 0xFFFFFF);
  EXPECT_EQ(RuntimeCMY(1, 1, 1), 0);
  EXPECT_EQ(RuntimeCMY(NAN, 0, 0), 0x00FFFF);
}

// Hue is a fraction of the full circle. Grey has no hue, and black would lead the usual saturation
// formula to 0 / 0, so both are expected to read as 0.
TEST(Colors, ReadersOfTheEdgeCases) {
  EXPECT_DOUBLE_EQ(readColorHue(0xFFFF00), 1.0 / 6);
  EXPECT_DOUBLE_EQ(readColorHue(0xFF00FF), 5.0 / 6);
  EXPECT_EQ(readColorSaturation(0x808080), 0);
  EXPECT_EQ(readColorHue(0x808080), 0);
  EXPECT_EQ(readColorValue(0), 0);
  EXPECT_EQ(readColorSaturation(0), 0);
  EXPECT_EQ(readColorCyan(0x00FFFF), 1);
  EXPECT_EQ(readColorYellow(0xFFFF00), 1);
  EXPECT_EQ(readColorYellow(0x0000FF), 0);
  EXPECT_EQ(readColorRed(0x123456), 0x12);
  EXPECT_EQ(readColorGreen(0x123456), 0x34);
  EXPECT_EQ(readColorBlue(0x123456), 0x56);
}

TEST(Colors, HSVAgreesWithAnIndependentConversion) {
  for (int hi = 1; hi < 60; ++hi) {
    for (double s : {0.1, 0.5, 0.77, 1.0}) {
      for (double v : {0.2, 0.6, 1.0}) {
        double h = hi / 60.0;
        ExpectNear(RuntimeHSV(h, s, v), ReferenceHSV(h, s, v), "HSV");
      }
    }
  }
}

// The steps 17, 51 and 85 all divide 255, so each channel takes both 0 and 255 while the grid
// stays at 16 * 6 * 4 = 384 colours.
TEST(Colors, ComponentsReadBackRebuildTheColour) {
  for (int r = 0; r < 256; r += 17) {
    for (int g = 0; g < 256; g += 51) {
      for (int b = 0; b < 256; b += 85) {
        int32_t c = RuntimeRGB(r, g, b);
        ExpectNear(RuntimeHSV(readColorHue(c), readColorSaturation(c), readColorValue(c)), c, "HSV round trip");
        ExpectNear(RuntimeCMY(readColorCyan(c), readColorMagenta(c), readColorYellow(c)), c, "CMY round trip");
        EXPECT_DOUBLE_EQ(readColorMagenta(c), (255 - g) / 255.0);
      }
    }
  }
}

}  // namespace
