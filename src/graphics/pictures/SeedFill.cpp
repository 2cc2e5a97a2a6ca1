// The scan-line seed fill over a stack of row segments.
#include "graphics/pictures/SeedFill.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Row y + dy is still to be scanned between xl and xr, coming from row y.
struct Segment {
  int32_t y, xl, xr, dy;
};

class Filler {
 public:
  Filler(uint32_t* words, int32_t stride, int32_t width, int32_t height, uint32_t old, uint32_t fill, uint32_t mask)
      : m_words(words), m_stride(stride), m_width(width), m_height(height), m_old(old), m_fill(fill), m_mask(mask) {}

  void Push(int32_t y, int32_t xl, int32_t xr, int32_t dy) {
    if (y + dy >= 0 && y + dy < m_height) m_stack.push_back({y, xl, xr, dy});
  }

  int64_t Run() {
    while (!m_stack.empty()) {
      Segment s = m_stack.back();
      m_stack.pop_back();
      const int32_t y = s.y + s.dy;
      uint32_t* row = m_words + int64_t(y) * m_stride;
      int32_t x = s.xl;
      while (x >= 0 && IsOld(row[x])) Set(row[x--]);
      int32_t left;
      // A run reaching back from xl is finished at least once; otherwise the
      // scan starts at the next pixel of the old colour.
      bool run = x < s.xl;
      if (run) {
        left = x + 1;
        Changed(y, left, s.xl);
        if (left < s.xl) Push(y, left, s.xl - 1, -s.dy);
        x = s.xl + 1;
      } else {
        x = SkipSet(row, x + 1, s.xr);
        left = x;
      }
      for (; run || x <= s.xr; run = false) {
        const int32_t from = x;
        while (x < m_width && IsOld(row[x])) Set(row[x++]);
        if (x > from) Changed(y, from, x - 1);
        Push(y, left, x - 1, s.dy);
        if (x > s.xr + 1) Push(y, s.xr + 1, x - 1, -s.dy);
        x = SkipSet(row, x + 1, s.xr);
        left = x;
      }
    }
    return m_changed;
  }

  FillBounds Bounds() const { return m_bounds; }

 private:
  bool IsOld(uint32_t w) const { return (w & m_mask) == m_old; }
  void Set(uint32_t& w) {
    w = (w & ~m_mask) | m_fill;
    ++m_changed;
  }
  void Changed(int32_t y, int32_t from, int32_t to) {
    m_bounds.left = std::min(m_bounds.left, from), m_bounds.right = std::max(m_bounds.right, to);
    m_bounds.top = std::min(m_bounds.top, y), m_bounds.bottom = std::max(m_bounds.bottom, y);
  }
  // The first x from x up to xr (or xr + 1) whose pixel has the old colour.
  int32_t SkipSet(const uint32_t* row, int32_t x, int32_t xr) const {
    while (x <= xr && !IsOld(row[x])) ++x;
    return x;
  }

  uint32_t* m_words;
  int32_t m_stride, m_width, m_height;
  uint32_t m_old, m_fill, m_mask;
  std::vector<Segment> m_stack;
  int64_t m_changed = 0;
  FillBounds m_bounds{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), -1, -1};
};

}  // namespace

int64_t SeedFill(uint32_t* words, int32_t strideWords, int32_t width, int32_t height, int32_t x, int32_t y,
                 uint32_t fill, uint32_t colourMask, FillBounds* bounds) {
  if (!words || x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint32_t old = words[int64_t(y) * strideWords + x] & colourMask;
  fill &= colourMask;
  if (old == fill) return 0;
  Filler filler(words, strideWords, width, height, old, fill, colourMask);
  filler.Push(y, x, x, 1);
  filler.Push(y + 1, x, x, -1);
  const int64_t changed = filler.Run();
  if (bounds && changed > 0) *bounds = filler.Bounds();
  return changed;
}
