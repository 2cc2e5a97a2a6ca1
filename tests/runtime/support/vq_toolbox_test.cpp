// The toolbox vocabulary: handles, rectangles, and the tick and double-click
// conversions with injected clock values.
#include <gtest/gtest.h>

#include <sys/times.h>
#include <unistd.h>

#include <cstring>

#include "runtime/support/VQToolbox.h"

namespace {

using VQ::Rect;

// Prints in field order, top first, which differs from the left-first argument order of SetRect.
std::string Str(const Rect& r) {
  return "{" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) +
         "," + std::to_string(r.right) + "}";
}

TEST(VQHandle, ResizingKeepsTheLeadingBytes) {
  VQ::Handle h = VQ::NewHandle(4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(VQ::GetHandleSize(h), 4);
  // A handle points to the block's pointer, so the bytes are reached through *h. It is read afresh
  // after each resize because the block may have moved.
  memcpy(*h, "abcd", 4);

  VQ::SetHandleSize(h, 100);
  EXPECT_EQ(VQ::GetHandleSize(h), 100);
  EXPECT_EQ(memcmp(*h, "abcd", 4), 0);
  // Fills the grown part up to its last byte, 4 + 96 = 100, so the new size is really used.
  memset(*h + 4, 'x', 96);

  VQ::Ptr before = *h;
  VQ::SetHandleSize(h, 100);
  EXPECT_EQ(*h, before) << "the same size keeps the block";

  VQ::SetHandleSize(h, 2);
  EXPECT_EQ(VQ::GetHandleSize(h), 2);
  EXPECT_EQ(memcmp(*h, "ab", 2), 0);

  VQ::SetHandleSize(h, 0);
  EXPECT_EQ(VQ::GetHandleSize(h), 0);
  // Size zero still leaves a block pointer that is not null, and the handle must still be
  // disposed.
  EXPECT_NE(*h, nullptr);
  VQ::HUnlock(h);
  VQ::DisposeHandle(h);
}

TEST(VQHandle, NilAndInvalidSizes) {
  // A nil handle is accepted by all three calls: its size reads as 0, and resizing or disposing it
  // does nothing.
  EXPECT_EQ(VQ::GetHandleSize(nullptr), 0);
  VQ::SetHandleSize(nullptr, 10);
  VQ::DisposeHandle(nullptr);
  EXPECT_EQ(VQ::NewHandle(-1), nullptr);

  // An empty handle is not a nil one: size 0 succeeds where -1 gives nullptr.
  VQ::Handle empty = VQ::NewHandle(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(*empty, nullptr);
  EXPECT_EQ(VQ::GetHandleSize(empty), 0);
  VQ::SetHandleSize(empty, -5);
  EXPECT_EQ(VQ::GetHandleSize(empty), 0) << "a negative size changes nothing";
  VQ::DisposeHandle(empty);
}

TEST(VQMemory, PointersAndOverlappingMoves) {
  VQ::Ptr zeroed = VQ::NewPtrClear(64);
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(zeroed[i], 0);
  VQ::DisposePtr(zeroed);

  char buf[] = "0123456789";
  // The ranges overlap with the destination higher, so a plain forward copy would overwrite "234"
  // before reading it. "01234" lands at index 2, giving "01" + "01234" + "789".
  VQ::BlockMoveData(buf, buf + 2, 5);  // source first
  EXPECT_STREQ(buf, "0101234789");
  // The overlap the other way round: "01234" returns to the front and the tail "34789" stays as it
  // was.
  VQ::BlockMoveData(buf + 2, buf, 5);
  EXPECT_STREQ(buf, "0123434789");
  VQ::Ptr p = VQ::NewPtr(8);
  ASSERT_NE(p, nullptr);
  VQ::DisposePtr(p);
}

TEST(VQRect, LayoutAndSetRectArgumentOrder) {
  static_assert(sizeof(Rect) == 8, "four 16-bit coordinates");
  static_assert(offsetof(Rect, top) == 0 && offsetof(Rect, left) == 2 && offsetof(Rect, bottom) == 4 &&
                    offsetof(Rect, right) == 6,
                "top, left, bottom, right");
  // The second field at offset 4 shows that a point's coordinates take 32 bits, unlike the 16 of a
  // rectangle's.
  static_assert(offsetof(VQ::Point, v) == 0 && offsetof(VQ::Point, h) == 4, "v first");
  Rect r;
  VQ::SetRect(&r, 1, 2, 3, 4);  // left, top, right, bottom
  EXPECT_EQ(Str(r), "{2,1,4,3}");
  // The horizontal distance comes first: left 1 + 10 = 11 and right 13, top 2 - 20 = -18 and
  // bottom -16.
  VQ::OffsetRect(&r, 10, -20);
  EXPECT_EQ(Str(r), "{-18,11,-16,13}");
}

TEST(VQRect, InsetRect) {
  struct Case {
    Rect in;
    // dh moves left and right, dv moves top and bottom. Insetting the 10 by 10 square by 2 and 3
    // gives top 3, left 2, bottom 7, right 8.
    int16_t dh, dv;
    Rect out;
  } cases[] = {
      {{0, 0, 10, 10}, 5, 5, {5, 5, 5, 5}},    // equal edges are kept
      {{0, 0, 10, 10}, 6, 6, {0, 0, 0, 0}},    // crossed edges give all zeros
      {{0, 0, 10, 10}, 6, 0, {0, 0, 0, 0}},    // crossing in one direction is enough
      {{0, 0, 10, 10}, 0, 6, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, 2, 3, {3, 2, 7, 8}},
      {{5, 5, 10, 10}, -5, -5, {0, 0, 15, 15}},  // negative values grow
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    VQ::InsetRect(&r, c.dh, c.dv);
    EXPECT_TRUE(VQ::EqualRect(&r, &c.out)) << Str(c.in) << " by " << c.dh << "," << c.dv << " gave " << Str(r);
  }
}

TEST(VQRect, SectRect) {
  struct Case {
    Rect a, b;
    bool intersects;
    Rect out;
  } cases[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {}},  // touching side by side
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {}},  // touching one above the other
      {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {}},
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
      {{-5, -5, 5, 5}, {0, -10, 1, 10}, true, {0, -5, 1, 5}},
  };
  for (const Case& c : cases) {
    // Starts as ones so that the zeros expected for rectangles that do not meet must have been
    // written by the call.
    Rect out = {1, 1, 1, 1};
    EXPECT_EQ(VQ::SectRect(&c.a, &c.b, &out), c.intersects) << Str(c.a) << Str(c.b);
    EXPECT_TRUE(VQ::EqualRect(&out, &c.out)) << Str(out);
    // Output and operand are the same object here, so all coordinates must be read before the
    // first is stored. Both operand positions are tried.
    Rect a = c.a;  // the result may overwrite an operand
    VQ::SectRect(&a, &c.b, &a);
    EXPECT_TRUE(VQ::EqualRect(&a, &c.out)) << Str(a);
    Rect b = c.b;
    VQ::SectRect(&c.a, &b, &b);
    EXPECT_TRUE(VQ::EqualRect(&b, &c.out)) << Str(b);
  }
}

TEST(VQRect, PointsAndContainment) {
  const Rect r = {10, 20, 30, 40};
  struct PointCase {
    int32_t v, h;
    // Top and left belong to the rectangle, bottom and right do not: (29,39) is inside, while h =
    // 40 or v = 30 is already outside.
    bool inside;
  } points[] = {{10, 20, true}, {29, 39, true}, {20, 40, false}, {30, 30, false}, {9, 25, false}, {15, 19, false}};
  for (const PointCase& p : points) EXPECT_EQ(VQ::PtInRect(VQ::Point{p.v, p.h}, &r), p.inside) << p.v << "," << p.h;

  struct RectCase {
    Rect a;
    // "Smaller" compares sizes only and needs both height and width to be strictly less; position
    // plays no part. The 19 by 18 rectangle that sticks out is therefore smaller but not within.
    bool in, smaller;
  } rects[] = {
      {{10, 20, 30, 40}, true, false},   // the same rectangle: within, not smaller
      {{11, 21, 29, 39}, true, true},
      {{11, 20, 29, 40}, true, false},   // as wide
      {{9, 21, 28, 39}, false, true},    // smaller but sticking out
      {{0, 0, 5, 5}, false, true},
      {{10, 20, 31, 40}, false, false},
  };
  for (const RectCase& c : rects) {
    EXPECT_EQ(InRect(&c.a, &r), c.in) << Str(c.a);
    EXPECT_EQ(SmallerRect(&c.a, &r), c.smaller) << Str(c.a);
  }
  // Its height is 32767 + 32768 = 65535, which would turn into -1 in 16 bits and compare as less
  // than 1.
  const Rect wide = {-32768, -32768, 32767, 32767};
  const Rect narrow = {0, 0, 1, 1};
  EXPECT_TRUE(SmallerRect(&narrow, &wide)) << "sizes beyond 16 bits do not wrap";
}

TEST(VQTime, TickConversions) {
  // A tick is a sixtieth of a second, and fractions are dropped: 250 * 60 / 100 = 150, while 99 *
  // 60 / 100 = 59.4 gives 59.
  EXPECT_EQ(VQ::TicksFromClock(250, 100), 150u);
  EXPECT_EQ(VQ::TicksFromClock(0, 100), 0u);
  EXPECT_EQ(VQ::TicksFromClock(99, 100), 59u);
  EXPECT_EQ(VQ::TicksFromClock(1000, 1000), 60u);
  EXPECT_EQ(VQ::TicksFromClock(7, 60), 7u);
  EXPECT_EQ(VQ::TicksFromMilliseconds(400), 24u);
  EXPECT_EQ(VQ::TicksFromMilliseconds(250), 15u);
  // 16 * 60 / 1000 = 0.96 falls to 0, and 17 milliseconds are the first to reach a whole tick.
  EXPECT_EQ(VQ::TicksFromMilliseconds(16), 0u);
  EXPECT_EQ(VQ::TicksFromMilliseconds(17), 1u);
}

TEST(VQTime, TickCountFollowsTheProcessClock) {
  long rate = sysconf(_SC_CLK_TCK);
  // Readings taken before and after enclose TickCount's own, so the test needs no tolerance for
  // elapsed time. All three must use the same clock and rate.
  uint32_t before = VQ::TicksFromClock(times(nullptr), rate);
  uint32_t ticks = VQ::TickCount();
  uint32_t after = VQ::TicksFromClock(times(nullptr), rate);
  EXPECT_LE(before, ticks);
  EXPECT_LE(ticks, after);
}

TEST(VQTime, DoubleClickTimeWithoutADisplayIsGtksDefault) {
  // 15 ticks correspond to 250 milliseconds, as in the conversion test above.
  EXPECT_EQ(VQ::GetDblTime(), 15u);
  VQ::SysBeep(30);  // no display: nothing happens
}

}  // namespace
