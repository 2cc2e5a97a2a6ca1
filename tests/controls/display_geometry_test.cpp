// The display controls' arithmetic without a display: the static text's lines
// and their left edges by alignment and its dimmed colour, the progress bar's
// fill width (clamped, no overflow), and the line control's bounds, hit
// distance and the squares of a thick line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/display/ProgressBarPane.h"
#include "controls/display/StaticTextLayout.h"
#include "controls/shapes/LineGeometry.h"

namespace display_geometry_test {

TEST(StaticTextLayout, LinesSplitAtCrLfAndCrLfPairs) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},
      {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line between: only height
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
      {"end\r\n", {"end", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const string& line : SplitStaticTextLines(string(c.text))) got.push_back(line.CString());
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST(StaticTextLayout, LeftEdgeByAlignment) {
  struct Case {
    int alignment, width, left;
  } cases[] = {
      {0, 40, 10}, {1, 40, 40}, {2, 40, 70}, {1, 120, 0},  // wider than the label: starts left of it
      {5, 40, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(StaticTextLineLeft(10, 110, c.width, c.alignment), c.left) << c.alignment;
}

TEST(StaticTextLayout, DisabledColourIsGrey) {
  struct Case {
    int32_t color;
    bool enabled;
    uint16_t red, green, blue;
  } cases[] = {
      {0xFFFFFF, true, 65535, 65535, 65535},  // white is white (×257)
      {0x000000, false, 24576, 24576, 24576},
      {0xFFFFFF, false, 40959, 40959, 40959},
      {0x800040, true, 0x8080, 0, 0x4040},
  };
  for (const Case& c : cases) {
    RGBColor got = StaticTextColor(c.color, c.enabled);
    EXPECT_EQ(got.red, c.red) << std::hex << c.color;
    EXPECT_EQ(got.green, c.green) << std::hex << c.color;
    EXPECT_EQ(got.blue, c.blue) << std::hex << c.color;
  }
}

TEST(ProgressFill, ClampedAndWithoutOverflow) {
  struct Case {
    int32_t value, maximum, width, fill;
  } cases[] = {
      {50, 100, 104, 50},  {150, 100, 104, 100},  // above the maximum: full, not longer than the trough
      {-5, 100, 104, 0},   {0, 0, 104, 0},         {7, -1, 104, 0},
      {2000000000, 2100000000, 1004, 952},          // value × width beyond 32 bits
      {2147483647, 2147483647, 32004, 32000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressFillWidth(c.value, c.maximum, c.width), c.fill) << c.value << "/" << c.maximum;
}

TEST(LineGeometry, BoundsFromEndpointsAndWidth) {
  struct Case {
    int32_t x1, y1, x2, y2, width;
    int16_t left, top, right, bottom;
  } cases[] = {
      {10, 20, 50, 5, 1, 10, 5, 51, 21},
      {50, 5, 10, 20, 4, 8, 3, 52, 22},  // h = 2 before, w - h = 2 after
      {30, 30, 30, 30, 3, 29, 29, 32, 32},
  };
  for (const Case& c : cases) {
    VQ::Rect r = LineControlBounds(c.x1, c.y1, c.x2, c.y2, c.width);
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{c.left, c.top, c.right, c.bottom}))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " w" << c.width;
  }
}

TEST(LineGeometry, HitWithinSixPixels) {
  struct Case {
    int32_t x1, y1, x2, y2, px, py;
    bool hit;
  } cases[] = {
      {0, 0, 100, 0, 50, 5, true},    {0, 0, 100, 0, 50, 6, false},
      {0, 0, 30, 40, 19, 17, true},   // 5 pixels from the diagonal
      {0, 0, 30, 40, 15, 10, false},  // 6 pixels away
      {5, 5, 5, 5, 0, 0, true},       // coincident endpoints: anywhere in the pane
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineIsHit(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.hit) << c.px << "," << c.py;
}

TEST(LineGeometry, ThickLineSquaresLeaveNoGaps) {
  struct Case {
    int32_t x1, y1, x2, y2;
    size_t count;
  } cases[] = {{0, 0, 10, 2, 11}, {0, 0, 2, 10, 11}, {0, 5, 10, 5, 11}, {3, 0, 3, 7, 8}, {10, 8, 0, 0, 11}, {4, 4, 4, 4, 1}};
  for (const Case& c : cases) {
    std::vector<VQ::Point> squares = ThickLineSquares(c.x1, c.y1, c.x2, c.y2);
    ASSERT_EQ(squares.size(), c.count) << c.x2 << "," << c.y2;
    EXPECT_EQ(squares.front().h, c.x1);
    EXPECT_EQ(squares.front().v, c.y1);
    EXPECT_EQ(squares.back().h, c.x2);
    EXPECT_EQ(squares.back().v, c.y2);
    for (size_t i = 1; i < squares.size(); ++i) {
      EXPECT_LE(std::abs(squares[i].h - squares[i - 1].h), 1) << "contiguous at " << i;
      EXPECT_LE(std::abs(squares[i].v - squares[i - 1].v), 1) << "contiguous at " << i;
    }
  }
  // The shallow line of the edge case: x = 0, 1, ..., 10, not 0, 5, 10.
  std::vector<int32_t> xs;
  for (const VQ::Point& p : ThickLineSquares(0, 0, 10, 2)) xs.push_back(p.h);
  EXPECT_EQ(xs, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

}  // namespace display_geometry_test
