// The bulk byte work of the write paths: copies, fills and offset shifts of every
// length and alignment reach exactly their bytes, whole 16- and 64-byte steps and
// the ragged ends alike, and leave the bytes around them alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/engine/PageBytes.h"

namespace page_bytes_test {

using namespace vqdb;

constexpr size_t kGuard = 80;

TEST(PageBytesTest, CopiesExactlyTheBytesAskedForAtAnyAlignment) {
  const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 321, 4000, 4020, kPageSize};
  const size_t offsets[] = {0, 1, 6, 15};
  std::vector<uint8_t> from(kPageSize + 2 * kGuard), to(kPageSize + 2 * kGuard);
  for (size_t i = 0; i < from.size(); ++i) from[i] = uint8_t(i * 7 + i / 251);
  for (size_t length : lengths) {
    for (size_t fromAt : offsets) {
      for (size_t toAt : offsets) {
        std::fill(to.begin(), to.end(), uint8_t(0xEE));
        CopyBytes(to.data() + kGuard + toAt, from.data() + fromAt, length);
        for (size_t i = 0; i < to.size(); ++i) {
          const bool inside = i >= kGuard + toAt && i < kGuard + toAt + length;
          const uint8_t want = inside ? from[i - kGuard - toAt + fromAt] : uint8_t(0xEE);
          ASSERT_EQ(to[i], want) << "length " << length << ", from +" << fromAt << ", to +" << toAt << ", byte " << i;
        }
      }
    }
  }
}

TEST(PageBytesTest, ZeroesAnImageFromAnyOffsetToItsEnd) {
  for (size_t from : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), kPageHeaderSize, size_t(4038),
                      kPageSize - 1, kPageSize}) {
    std::vector<uint8_t> image(kPageSize + kGuard, 0xEE);
    ZeroImageFrom(image.data(), from);
    for (size_t i = 0; i < image.size(); ++i)
      ASSERT_EQ(image[i], i >= from && i < kPageSize ? 0 : 0xEE) << "from " << from << ", byte " << i;
  }
}

TEST(PageBytesTest, ZeroesExactlyTheBytesAskedForAtAnyAlignment) {
  const size_t lengths[] = {0, 1, 15, 16, 17, 255, 256, 257, 271, 4020, kPageSize};
  for (size_t length : lengths) {
    for (size_t at : {0, 1, 6, 15}) {
      std::vector<uint8_t> bytes(kPageSize + 2 * kGuard, 0xEE);
      ZeroBytes(bytes.data() + kGuard + at, length);
      for (size_t i = 0; i < bytes.size(); ++i) {
        const bool inside = i >= kGuard + at && i < kGuard + at + length;
        ASSERT_EQ(bytes[i], inside ? 0 : 0xEE) << "length " << length << ", at +" << at << ", byte " << i;
      }
    }
  }
}

TEST(PageBytesTest, ShiftsEachOffsetOfARunAndNoOther) {
  // Runs starting at an odd place as well: the shifted part of a page's offsets
  // starts wherever the insertion falls.
  for (size_t count : {0, 1, 7, 8, 9, 16, 23, 600}) {
    for (size_t start : {0, 1, 3}) {
      std::vector<uint16_t> offsets(start + count + 4);
      for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = uint16_t(i * 13 + (i % 3 ? 8000 : 0));
      const std::vector<uint16_t> before = offsets;
      ShiftOffsets(offsets.data() + start, count, 42);
      for (size_t i = 0; i < offsets.size(); ++i) {
        const bool shifted = i >= start && i < start + count;
        ASSERT_EQ(offsets[i], uint16_t(before[i] + (shifted ? 42 : 0)))
            << "count " << count << ", start " << start << ", offset " << i;
      }
    }
  }
}

}  // namespace page_bytes_test
