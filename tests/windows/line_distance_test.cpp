// The squared distance of a click from a line, exact over the coordinates of
// real screens, with the coincident-points case answered as a point distance.
#include <gtest/gtest.h>

#include "windows/LineDistance.h"

namespace {

struct LineCase {
  const char* name;
  int32_t x1, y1, x2, y2, px, py;
  int32_t expected;
};

TEST(SquaredDistanceFromLine, Cases) {
  const LineCase cases[] = {
      {"on the line", 0, 0, 10, 0, 7, 0, 0},
      {"above the middle", 0, 0, 10, 0, 5, 5, 25},
      {"at the hit limit", 0, 0, 10, 0, 5, 6, 36},
      {"beyond the segment's end: the whole line counts", 0, 0, 10, 0, 100, 3, 9},
      {"diagonal", 0, 0, 3, 4, 4, -3, 25},
      {"truncated toward zero", 0, 0, 2, 1, 0, 1, 0},  // 4 / 5
      {"reversed points", 10, 0, 0, 0, 5, -6, 36},
      {"coincident points: distance to the point", 2, 3, 2, 3, 5, 7, 25},
      {"coincident points, far", 0, 0, 0, 0, 50000, 0, INT32_MAX},
      {"corners of a 64,000 square", -32000, -32000, 32000, 32000, 32000, -32000, 2048000000},
      {"near +-32,000, not a whole quotient", -32000, 31999, 32000, -32000, 31999, 31999, 2047904001},
      {"square beyond 32 bits", -2147483647 - 1, 0, 2147483647, 0, 0, 2147483647, INT32_MAX},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(c.expected, SquaredDistanceFromLine(c.x1, c.y1, c.x2, c.y2, c.px, c.py)) << c.name;
}

}  // namespace
