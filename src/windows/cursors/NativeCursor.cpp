/*
 * Makes, copies and frees the small records that pair a GDK cursor with its source bitmap, and
 * keeps one of them as the current cursor. Makers hand an owned record to the caller, who ends it
 * with DeleteNativeCursor. The current cursor is a separate copy with its own GDK reference, so
 * deleting the original leaves it usable.
 */
#include "windows/cursors/NativeCursor.h"

namespace {

NativeCursor* gCurrentCursor = nullptr;

NativeCursor* NewNativeCursor(GdkCursor* cursor, const uint8_t* source) {
  return new NativeCursor{cursor, source};
}

}  // namespace

NativeCursor* NewDefaultNativeCursor() { return NewNativeCursor(nullptr, nullptr); }

NativeCursor* NewGdkNativeCursor(int32_t type) {
  if (type == kGdkCursorArrow) return NewDefaultNativeCursor();
  return NewNativeCursor(gdk_cursor_new(GdkCursorType(type)), nullptr);
}

NativeCursor* AdoptGdkNativeCursor(GdkCursor* cursor, const uint8_t* source) {
  return NewNativeCursor(cursor, source);
}

NativeCursor* NewBuiltInNativeCursor(int32_t id) {
  switch (id) {
    case 6601: return NewGdkNativeCursor(kGdkCursorHorizontalDoubleArrow);
    case 6602: return NewGdkNativeCursor(kGdkCursorLeftSide);
    case 6603: return NewGdkNativeCursor(kGdkCursorRightSide);
    default: return nullptr;
  }
}

void DeleteNativeCursor(NativeCursor* cursor) {
  if (!cursor) return;
  if (cursor->cursor) gdk_cursor_unref(cursor->cursor);
  delete cursor;
}

// Still owned here: the next SetCurrentCursor frees this record, so callers must not delete or
// keep it.
NativeCursor* GetCurrentCursor() { return gCurrentCursor; }

void SetCurrentCursor(NativeCursor* cursor) {
  DeleteNativeCursor(gCurrentCursor);
  gCurrentCursor = nullptr;
  if (cursor && cursor->cursor) {
    gCurrentCursor = NewNativeCursor(gdk_cursor_ref(cursor->cursor), cursor->source);
  }
}

NativeCursor* NativeCursorOf(RuntimeObject* mouseCursor) {
  if (!mouseCursor) return nullptr;
  return reinterpret_cast<MouseCursorObject*>(mouseCursor)->native;
}
