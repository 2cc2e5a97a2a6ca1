// Cursor bitmap records into X bitmaps, and the GDK cursors made from them.
#include "windows/cursors/CursorBitmaps.h"

#include "windows/cursors/NativeCursor.h"

namespace {

// Turns a 96-byte record into a native cursor: the rows are read as big-endian words, mirrored and
// written as X bitmap data, from which GDK builds the cursor handed to AdoptGdkNativeCursor
// together with its record.
uint16_t ReadBigEndian(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

int16_t ReadLittleEndian(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

void WriteLittleEndian(uint8_t* p, uint16_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

// Bit i becomes bit 15 - i: the leftmost pixel moves from bit 15 to bit 0.
uint16_t ReverseBits(uint16_t word) {
  uint16_t reversed = 0;
  for (int i = 0; i < 16; ++i)
    if (word & (1u << i)) reversed |= uint16_t(1u << (15 - i));
  return reversed;
}

GdkCursor* NewGdkCursorFromRecord(const uint8_t* record) {
  // Without a display no pixmap can be made, so the result is null.
  if (!gdk_display_get_default()) return nullptr;
  XCursorBitmaps bitmaps;
  ConvertCursorBitmapRecord(record, &bitmaps);
  GdkPixmap* source = gdk_bitmap_create_from_data(nullptr, reinterpret_cast<const gchar*>(bitmaps.source), 16, 16);
  GdkPixmap* mask = gdk_bitmap_create_from_data(nullptr, reinterpret_cast<const gchar*>(bitmaps.mask), 16, 16);
  GdkColor white = {0, 0xFFFF, 0xFFFF, 0xFFFF};
  GdkColor black = {0, 0, 0, 0};
  GdkCursor* cursor = nullptr;
  if (source && mask) cursor = gdk_cursor_new_from_pixmap(source, mask, &white, &black, bitmaps.hotX, bitmaps.hotY);
  // The X server keeps its own form of the cursor's image, so both pixmaps can be released even
  // after success.
  if (source) g_object_unref(source);
  if (mask) g_object_unref(mask);
  return cursor;
}

}  // namespace

void ConvertCursorBitmapRecord(const uint8_t* record, XCursorBitmaps* out) {
  for (int row = 0; row < 16; ++row) {
    // Image word 0x1A70 mirrors to 0x0E58; its complement 0xF1A7 is stored as A7 F1.
    uint16_t image = ReverseBits(ReadBigEndian(record + 2 * row));
    uint16_t mask = ReverseBits(ReadBigEndian(record + 32 + 2 * row));
    WriteLittleEndian(out->source + 2 * row, uint16_t(~image));
    WriteLittleEndian(out->mask + 2 * row, mask);
  }
  // The record holds the row first, so y comes before x.
  out->hotY = ReadLittleEndian(record + 64);
  out->hotX = ReadLittleEndian(record + 66);
}

NativeCursor* NewBitmapNativeCursor(const uint8_t* record) {
  return AdoptGdkNativeCursor(record ? NewGdkCursorFromRecord(record) : nullptr, record);
}
