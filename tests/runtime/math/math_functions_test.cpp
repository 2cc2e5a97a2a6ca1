// The numeric global functions at their edges.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/math/MathFunctions.h"

namespace {

TEST(MathFunctions, DomainsSignsAndRounding) {
  EXPECT_TRUE(std::isnan(RuntimeACos(2)));
  EXPECT_TRUE(std::isnan(RuntimeASin(-1.5)));
  EXPECT_TRUE(std::isnan(RuntimeACos(NAN)));
  EXPECT_EQ(RuntimeACos(1), 0);
  EXPECT_EQ(RuntimeSign(-0.0), 0);
  EXPECT_EQ(RuntimeSign(NAN), 0);
  EXPECT_EQ(RuntimeSign(-2), -1);
  EXPECT_EQ(RuntimeSign(1e-300), 1);
  EXPECT_EQ(RuntimeAbs(-3), 3);
  EXPECT_TRUE(std::signbit(RuntimeAbs(-0.0)));  // -0 stays -0
  EXPECT_EQ(RuntimeRound(2.5), 3);
  EXPECT_EQ(RuntimeRound(-2.5), -3);
  EXPECT_DOUBLE_EQ(RuntimeATan2(1, -1), 3 * M_PI / 4);  // y first, quadrant of (x, y)
  EXPECT_DOUBLE_EQ(RuntimeATan(1), M_PI / 4);
  EXPECT_EQ(RuntimeFloor(-1.5), -2);
  EXPECT_EQ(RuntimeCeil(-1.5), -1);
  EXPECT_EQ(RuntimePow(2, 10), 1024);
}

TEST(MathFunctions, MaxAndMinOfTwoValues) {
  EXPECT_EQ(RuntimeMax(1, 2, nullptr), 2);
  EXPECT_EQ(RuntimeMax(3, 2, nullptr), 3);
  EXPECT_EQ(RuntimeMin(4, 2, nullptr), 2);
  EXPECT_EQ(RuntimeMax(NAN, 2, nullptr), 2);  // a NaN never replaces the result
  EXPECT_TRUE(std::isnan(RuntimeMax(2, NAN, nullptr)));  // b is where the result starts
}

}  // namespace
