// The standard cursors' bitmaps: one table of 96-byte cursor bitmap records,
// and their conversion into the one-bit X bitmaps a GDK cursor is made from.
//
// A record: 16 rows of a big-endian 16-bit image word (bit 15 the leftmost
// pixel, 1 black), 16 rows of the mask in the same form (1: the pixel belongs
// to the cursor), the hot spot's row and column as little-endian signed 16-bit
// values at bytes 64 and 66, zeros to byte 95.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kCursorBitmapRecordSize = 96;

// The bitmap cursors, in the order of their records.
enum class CursorBitmap : int32_t {
  kHandOpen,
  kHandClosed,
  kArrowEastWest,
  kArrowNorthSouth,
  kArrowNortheastSouthwest,
  kArrowNorthwestSoutheast,
  kSplitterEastWest,
  kSplitterNorthSouth,
  kFingerPointer,
  kMagnifyLarger,
  kMagnifySmaller,
  kInvisible,
};
constexpr int32_t kCursorBitmapCount = 12;

// The first record; the others follow kCursorBitmapRecordSize bytes apart.
const uint8_t* CursorBitmapRecords();
const uint8_t* CursorBitmapRecord(CursorBitmap which);

// A record as X wants it: the leftmost pixel in bit 0 of each little-endian row,
// the source the complement of the image (so a black image pixel takes the
// cursor's background, black, and a clear one inside the mask its foreground,
// white), and the hot spot.
struct XCursorBitmaps {
  uint8_t source[32];
  uint8_t mask[32];
  int16_t hotX;  // column
  int16_t hotY;  // row
};
void ConvertCursorBitmapRecord(const uint8_t* record, XCursorBitmaps* out);
