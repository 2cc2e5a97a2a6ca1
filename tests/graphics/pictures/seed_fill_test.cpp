// The seed fill on pixel words against a breadth-first reference fill, over
// random mazes of several densities and seeds, with the bits outside the colour
// mask left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "graphics/pictures/SeedFill.h"

namespace {

// Compares SeedFill with a simple queue-based fill on random mazes, then checks seeds that must
// change nothing. Both fills get the same words and seed; they must agree on every word, including
// the top byte that kMask excludes from the colour. The box of changed pixels is computed from the
// reference result, so the reported bounds are checked independently of the fill under test.
constexpr uint32_t kMask = 0x00FFFFFF;

std::vector<uint32_t> Reference(std::vector<uint32_t> words, int width, int height, int x, int y, uint32_t fill) {
  const uint32_t old = words[size_t(y * width + x)] & kMask;
  // Without this return, filled pixels would still match the old colour and be queued again
  // without end.
  if (old == fill) return words;
  std::deque<std::pair<int, int>> queue{{x, y}};
  // A pixel is recoloured when it is queued, not when it is taken out, so no pixel enters the
  // queue twice.
  words[size_t(y * width + x)] = (words[size_t(y * width + x)] & ~kMask) | fill;
  while (!queue.empty()) {
    auto [px, py] = queue.front();
    queue.pop_front();
    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
      uint32_t& w = words[size_t(n[1] * width + n[0])];
      if ((w & kMask) != old) continue;
      w = (w & ~kMask) | fill;
      queue.push_back({n[0], n[1]});
    }
  }
  return words;
}

TEST(SeedFill, MatchesABreadthFirstFillOnRandomMazes) {
  // The fixed seed gives the same mazes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int density : {10, 30, 45, 60}) {
    for (int round = 0; round < 20; ++round) {
      const int width = 1 + int(random() % 40), height = 1 + int(random() % 30);
      std::vector<uint32_t> words(size_t(width * height));
      // Walls are black and open pixels white, with a random top byte. The seed may land on a
      // wall, in which case the connected wall is what gets filled.
      for (uint32_t& w : words) w = (random() % 100 < unsigned(density) ? 0x000000u : 0xFFFFFFu) | (random() << 24);
      const int x = int(random() % unsigned(width)), y = int(random() % unsigned(height));
      std::vector<uint32_t> filled = words;
      // No pixel has a coordinate of -7, so these values show whether the bounds were written.
      FillBounds bounds{-7, -7, -7, -7};
      const int64_t changed = SeedFill(filled.data(), width, width, height, x, y, 0x123456, kMask, &bounds);
      const std::vector<uint32_t> expected = Reference(words, width, height, x, y, 0x123456);
      ASSERT_EQ(expected, filled) << density << "% walls, " << width << " x " << height << " from " << x << "," << y;
      // The bounds are exactly the box of the changed pixels (untouched when none changed).
      std::vector<int> box{width, height, -1, -1};
      for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
          if (expected[size_t(py * width + px)] != words[size_t(py * width + px)])
            box = {std::min(box[0], px), std::min(box[1], py), std::max(box[2], px), std::max(box[3], py)};
      if (changed == 0) box = {-7, -7, -7, -7};
      // Right and bottom are inclusive: a single changed pixel at (3, 2) gives the box 3, 2, 3, 2.
      EXPECT_EQ(box, (std::vector<int>{bounds.left, bounds.top, bounds.right, bounds.bottom}))
          << density << "% walls, " << width << " x " << height << " from " << x << "," << y;
    }
  }
}

TEST(SeedFill, TheSeedsOwnColourAndSeedsOutsideChangeNothing) {
  std::vector<uint32_t> words(12, 0xFF336699);
  // The word is 0xFF336699, but under the mask it equals the fill colour, so nothing counts as
  // changed.
  EXPECT_EQ(0, SeedFill(words.data(), 4, 4, 3, 1, 1, 0x336699, kMask));
  EXPECT_EQ(0, SeedFill(words.data(), 4, 4, 3, 4, 0, 0x000000, kMask));
  EXPECT_EQ(0, SeedFill(words.data(), 4, 4, 3, 0, -1, 0x000000, kMask));
  EXPECT_EQ(std::vector<uint32_t>(12, 0xFF336699), words);
  // The seed is the last valid corner of the 4 x 3 picture, and all 12 pixels are connected to it.
  EXPECT_EQ(12, SeedFill(words.data(), 4, 4, 3, 3, 2, 0x000001, kMask));
  EXPECT_EQ(std::vector<uint32_t>(12, 0xFF000001), words);
}

}  // namespace
