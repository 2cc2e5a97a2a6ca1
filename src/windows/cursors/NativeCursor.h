// The native cursor record behind every MouseCursor object, and the one
// process-wide current cursor that panes set while the mouse is over them.
//
// A NativeCursor is a GDK cursor of a built-in type, one made from a 16 x 16
// one-bit image with a mask and a hot spot (its source record), or no GDK
// cursor at all, which stands for the default arrow.
//
// Main thread only.
#pragma once

#include <gdk/gdk.h>

#include <cstddef>
#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

struct NativeCursor {
  GdkCursor* cursor;      // one reference owned; nil = the default arrow
  const uint8_t* source;  // the bitmap record it was made from (not owned); nil for built-in types
};

// The MouseCursor language object: the header, 4 reserved bytes, the owned
// native cursor (nil for an object made with New).
struct MouseCursorObject {
  RuntimeObject header;
  uint32_t reserved;
  NativeCursor* native;
};

#if defined(__i386__)
static_assert(sizeof(MouseCursorObject) == 32, "a MouseCursor instance is 32 bytes");
static_assert(offsetof(MouseCursorObject, native) == 28, "the native cursor is at byte 28");
#endif

// GDK cursor types the run time makes.
constexpr int32_t kGdkCursorArrow = 2;  // never made: the default arrow
constexpr int32_t kGdkCursorFleur = 52;
constexpr int32_t kGdkCursorLeftSide = 70;
constexpr int32_t kGdkCursorRightSide = 96;
constexpr int32_t kGdkCursorHorizontalDoubleArrow = 108;
constexpr int32_t kGdkCursorWatch = 150;
constexpr int32_t kGdkCursorXterm = 152;

// A cursor without GDK cursor: the default arrow.
NativeCursor* NewDefaultNativeCursor();
// A cursor of the GDK type; type 2 (the arrow) makes no GDK cursor.
NativeCursor* NewGdkNativeCursor(int32_t type);
// The listbox header's cursors: 6601 horizontal resize, 6602 left edge,
// 6603 right edge; nil for any other id.
NativeCursor* NewBuiltInNativeCursor(int32_t id);
// A cursor made from a 96-byte cursor bitmap record, which stays its source
// (CursorBitmaps.cpp).
NativeCursor* NewBitmapNativeCursor(const uint8_t* record);
// A cursor that takes over one reference of the GDK cursor (nil: the default arrow).
NativeCursor* AdoptGdkNativeCursor(GdkCursor* cursor, const uint8_t* source = nullptr);
// Unrefs the GDK cursor and frees the record; nothing for nil.
void DeleteNativeCursor(NativeCursor* cursor);

// The current cursor (a private copy), nil when none.
NativeCursor* GetCurrentCursor();
// Replaces the current cursor with a copy of the cursor when it has a GDK
// cursor; otherwise (nil, or the default arrow) there is no current cursor.
void SetCurrentCursor(NativeCursor* cursor);

// The native cursor of a MouseCursor object; nil for nil or an object without one.
NativeCursor* NativeCursorOf(RuntimeObject* mouseCursor);
