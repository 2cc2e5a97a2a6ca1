// Rotation by three shears on small word buffers: the quarter turn by unit
// shears, the remaining angle, near-identity angles, the edge flags and the
// weighting of a sheared pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/pictures/PixMapRotate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSide = 8;  // even: the unit shears move whole pixels
constexpr int kStride = kSide * 4;
using Words = std::vector<uint32_t>;

// Each pixel a different word, so that every move shows.
Words Numbered() {
  Words w(kSide * kSide);
  for (size_t i = 0; i < w.size(); i++) w[i] = uint32_t(i + 1);
  return w;
}

uint32_t At(const Words& w, int x, int y) { return w[size_t(y * kSide + x)]; }

TEST(RotatePixels, RightAngleIsAQuarterTurnEndingAfterThreeUnitShears) {
  for (int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    Words src = Numbered(), dst(src.size(), 0xABCDEF);
    const Words original = src;
    EXPECT_EQ(0, RotatePixels(src.data(), kStride, dst.data(), kStride, kSide, kSide, sign * kPi / 2, 0));
    // Around the centre every pixel has turned a quarter, exactly.
    for (int y = 1; y < kSide; y++)
      for (int x = 1; x < kSide; x++) {
        if (std::abs(x - 4) + std::abs(y - 4) > 3) continue;
        const uint32_t expected = sign > 0 ? At(original, 8 - y, x) : At(original, y, 8 - x);
        EXPECT_EQ(expected, At(dst, x, y)) << x << "," << y;
      }
    // The work ended there: the source holds the second shear, not a copy of the result.
    Words s = original, d(src.size(), 0xABCDEF);
    ShearRows(s.data(), kStride, d.data(), kStride, kSide, kSide, sign, 0);
    ShearColumns(d.data(), kStride, s.data(), kStride, kSide, kSide, -sign, 0);
    EXPECT_EQ(s, src);
    EXPECT_NE(dst, src);
  }
}

TEST(RotatePixels, ThreeQuartersOfPiIsAQuarterTurnThenAnEighth) {
  Words src = Numbered(), dst(src.size(), 0);
  Words s = src, d = dst;
  RotatePixels(src.data(), kStride, dst.data(), kStride, kSide, kSide, 3 * kPi / 4, 1);
  ShearRows(s.data(), kStride, d.data(), kStride, kSide, kSide, 1.0, 1);
  ShearColumns(d.data(), kStride, s.data(), kStride, kSide, kSide, -1.0, 1);
  ShearRows(s.data(), kStride, d.data(), kStride, kSide, kSide, 1.0, 1);
  CopyPixelRows(d.data(), kStride, s.data(), kStride, kSide, kSide);
  const double t = std::tan(kPi / 8);
  ShearRows(s.data(), kStride, d.data(), kStride, kSide, kSide, t, 1);
  ShearColumns(d.data(), kStride, s.data(), kStride, kSide, kSide, -2 * t / (t * t + 1), 1);
  ShearRows(s.data(), kStride, d.data(), kStride, kSide, kSide, t, 1);
  EXPECT_EQ(d, dst);
  EXPECT_EQ(s, src);
}

TEST(RotatePixels, FullTurnPlusATinyAngleIsNearIdentity) {
  for (double angle : {2 * kPi + 0.00005, 0.0, -2 * kPi - 0.00005}) {
    SCOPED_TRACE(angle);
    Words src = Numbered(), dst(src.size(), 0);
    const Words original = src;
    RotatePixels(src.data(), kStride, dst.data(), kStride, kSide, kSide, angle, kRotateExtendEdges);
    EXPECT_EQ(original, dst);
  }
}

// A solid red picture turned an eighth: which pixels are white, red, or a blend.
struct EdgeCase {
  int flags;
  bool cornerWhite;  // the uncovered corner
  bool blends;       // edge pixels mixed with white
};

TEST(RotatePixels, FlagsFillUncoveredCornersAndExtendEdges) {
  constexpr uint32_t kRed = 0x0000FF, kScratch = 0x00000000;
  const EdgeCase cases[] = {
      {0, false, true},
      {kRotateFillWhite, true, true},
      {kRotateExtendEdges, false, false},
      // The white one shear fills in is a pixel like any other to the next.
      {kRotateFillWhite | kRotateExtendEdges, true, true},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.flags);
    Words src(kSide * kSide, kRed), dst(src.size(), kScratch);
    RotatePixels(src.data(), kStride, dst.data(), kStride, kSide, kSide, kPi / 4, c.flags);
    EXPECT_EQ(kRed, At(dst, 4, 4));
    EXPECT_EQ(c.cornerWhite, At(dst, 0, 0) == kRotateWhite);
    bool blended = false;
    for (uint32_t w : dst) blended |= w != kRed && w != kScratch && w != kRotateWhite;
    EXPECT_EQ(c.blends, blended);
  }
}

TEST(ShearRows, HalfPixelWeightsWhiteToChannelsOf127) {
  EXPECT_EQ(0x7F7F7Fu, WeightedPixel(kRotateWhite, 0.5));
  EXPECT_EQ(0u, WeightedPixel(0xFF123456, 0.0038));
  EXPECT_EQ(0xFF123456u, WeightedPixel(0xFF123456, 0.97));
  EXPECT_EQ(0x091A2Bu, WeightedPixel(0xFF123456, 0.5));  // the fourth byte is cleared
  // One row sheared by half a pixel: white blends into the black that follows it.
  const Words src = {kRotateWhite, 0, 0};
  Words dst(3, 0x55);
  ShearRows(src.data(), 12, dst.data(), 12, 3, 1, 1.0, 0);
  EXPECT_EQ((Words{0x7F7F7F, 0, 0x808080}), dst);
}

TEST(CopyPixelRows, CopiesOnlyEachRowsPixels) {
  const Words src = {1, 2, 99, 3, 4, 99};
  Words same(6, 0), narrow(4, 0);
  CopyPixelRows(src.data(), 12, same.data(), 12, 2, 2);
  EXPECT_EQ((Words{1, 2, 99, 3, 4, 0}), same);  // the last row ends at its last pixel
  CopyPixelRows(src.data(), 12, narrow.data(), 8, 2, 2);
  EXPECT_EQ((Words{1, 2, 3, 4}), narrow);
}

}  // namespace
