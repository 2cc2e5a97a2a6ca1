// The standard cursors' bitmap records and their conversion into X bitmaps, and
// MouseCursor objects without a native cursor.
#include <gtest/gtest.h>

#include <bitset>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/cursors/CursorBitmaps.h"
#include "windows/cursors/MouseCursorClass.h"

namespace {

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint16_t LittleWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

TEST(CursorBitmapRecords, OneTableOfRecordsWithTheirHotSpots) {
  const struct {
    CursorBitmap which;
    int16_t row, column;
  } cases[] = {
      {CursorBitmap::kHandOpen, 9, 8},
      {CursorBitmap::kHandClosed, 9, 8},
      {CursorBitmap::kArrowEastWest, 7, 7},
      {CursorBitmap::kArrowNorthSouth, 7, 7},
      {CursorBitmap::kArrowNortheastSouthwest, 7, 7},
      {CursorBitmap::kArrowNorthwestSoutheast, 7, 7},
      {CursorBitmap::kSplitterEastWest, 8, 8},
      {CursorBitmap::kSplitterNorthSouth, 8, 8},
      {CursorBitmap::kFingerPointer, 0, 7},
      {CursorBitmap::kMagnifyLarger, 5, 5},
      {CursorBitmap::kMagnifySmaller, 5, 5},
      {CursorBitmap::kInvisible, 0, 0},
  };
  ASSERT_EQ(kCursorBitmapCount, int32_t(std::size(cases)));
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.which));
    const uint8_t* record = CursorBitmapRecord(c.which);
    EXPECT_EQ(record, CursorBitmapRecords() + int(c.which) * kCursorBitmapRecordSize);
    EXPECT_EQ(uint16_t(c.row), LittleWord(record + 64));
    EXPECT_EQ(uint16_t(c.column), LittleWord(record + 66));
    for (size_t i = 68; i < kCursorBitmapRecordSize; ++i) EXPECT_EQ(0, record[i]) << i;
    int pixels = 0;
    for (int row = 0; row < 16; ++row) {
      uint16_t image = Word(record + 2 * row), mask = Word(record + 32 + 2 * row);
      EXPECT_EQ(0, image & ~mask) << "a black pixel outside the mask in row " << row;
      pixels += int(std::bitset<16>(mask).count());
    }
    if (c.which == CursorBitmap::kInvisible) {
      EXPECT_EQ(0, pixels);
      continue;
    }
    // The hot spot lies on a black pixel of the drawn cursor, except the
    // hands', which lie on the palm.
    uint16_t hotBit = uint16_t(0x8000u >> c.column);
    EXPECT_TRUE(Word(record + 32 + 2 * c.row) & hotBit);
    if (c.which != CursorBitmap::kHandOpen && c.which != CursorBitmap::kHandClosed) {
      EXPECT_TRUE(Word(record + 2 * c.row) & hotBit);
    }
  }
}

TEST(CursorBitmapConversion, ReversesBitsComplementsTheImageAndReadsTheHotSpot) {
  uint8_t record[kCursorBitmapRecordSize] = {};
  record[0] = 0x80, record[1] = 0x00;        // row 0: the leftmost pixel black
  record[2] = 0x00, record[3] = 0x01;        // row 1: the rightmost pixel black
  record[32] = 0xC0, record[33] = 0x00;      // mask row 0: the two leftmost pixels
  record[34] = 0x00, record[35] = 0x01;      // mask row 1: the rightmost pixel
  record[64] = 0x03, record[65] = 0x00;      // hot spot row 3
  record[66] = 0xFE, record[67] = 0xFF;      // hot spot column -2
  XCursorBitmaps x;
  ConvertCursorBitmapRecord(record, &x);
  EXPECT_EQ(0xFE, x.source[0]);  // row 0: bit 0 (the leftmost pixel) clear, the rest set
  EXPECT_EQ(0xFF, x.source[1]);
  EXPECT_EQ(0xFF, x.source[2]);  // row 1: bit 15 (the rightmost pixel) clear
  EXPECT_EQ(0x7F, x.source[3]);
  EXPECT_EQ(0xFF, x.source[4]);  // an empty row: all set
  EXPECT_EQ(0x03, x.mask[0]);
  EXPECT_EQ(0x00, x.mask[1]);
  EXPECT_EQ(0x00, x.mask[2]);
  EXPECT_EQ(0x80, x.mask[3]);
  EXPECT_EQ(0x00, x.mask[4]);
  EXPECT_EQ(3, x.hotY);
  EXPECT_EQ(-2, x.hotX);
}

TEST(CursorBitmapConversion, FingerPointerTipAndInvisibleCursor) {
  XCursorBitmaps finger;
  ConvertCursorBitmapRecord(CursorBitmapRecord(CursorBitmap::kFingerPointer), &finger);
  EXPECT_EQ(7, finger.hotX);
  EXPECT_EQ(0, finger.hotY);
  // Row 0 holds only the fingertip, columns 6 and 7, both black.
  EXPECT_EQ(0xC0, finger.mask[0]);
  EXPECT_EQ(0x00, finger.mask[1]);
  EXPECT_EQ(0x3F, finger.source[0]);
  EXPECT_EQ(0xFF, finger.source[1]);

  XCursorBitmaps invisible;
  ConvertCursorBitmapRecord(CursorBitmapRecord(CursorBitmap::kInvisible), &invisible);
  for (uint8_t byte : invisible.mask) EXPECT_EQ(0, byte);
}

TEST(MouseCursorObject, MadeWithNewHasNoNativeCursorAndItsFinalizerDoesNothing) {
  RuntimeObject* cursor = ObjectDefinition::NewInstance(GetMouseCursorDefinition());
  ASSERT_NE(nullptr, cursor);
#if defined(__i386__)
  EXPECT_EQ(32, ObjectDefinition::GetRuntimeClass(GetMouseCursorDefinition())->instanceSize);
#endif
  EXPECT_EQ(nullptr, NativeCursorOf(cursor));
  mouseCursorDestructor(cursor);
  EXPECT_EQ(nullptr, NativeCursorOf(cursor));
  RuntimeUnlockObject(cursor);  // the finalizer runs again, on the last reference
}

}  // namespace
