// The cursor choice of the motion handler and the memory of the last cursor set.
#include "windows/window/WindowCursor.h"

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeGlobals.h"
#include "windows/cursors/NativeCursor.h"
#include "windows/window/Window.h"

namespace {

void SetCursorOnGdkWindow(GdkWindow* window, GdkCursor* cursor) { gdk_window_set_cursor(window, cursor); }

CursorSetter gSetter = SetCursorOnGdkWindow;

// The last cursor set: its type (2, the arrow, when set without a cursor),
// the cursor itself, held so that its address is never another cursor's, and
// the GdkWindow it went to (held too), so that another window gets its cursor.
struct LastCursor {
  int32_t type = -2;  // none yet
  GdkCursor* cursor = nullptr;
  GdkWindow* window = nullptr;
};
LastCursor gLast;

void Remember(int32_t type, GdkCursor* cursor, GdkWindow* window) {
  if (cursor) gdk_cursor_ref(cursor);
  if (window) g_object_ref(window);
  if (gLast.cursor) gdk_cursor_unref(gLast.cursor);
  if (gLast.window) g_object_unref(gLast.window);
  gLast = LastCursor{type, cursor, window};
}

NativeCursor* ChooseCursor(Window* window, int h, int v) {
  if (RuntimeObject* app = gRuntimeGlobals.gApplicationObject)
    if (NativeCursor* cursor = NativeCursorOf(reinterpret_cast<ApplicationObject*>(app)->mouseCursor)) return cursor;
  const SimpleVector<SubPane*>& panes = window->PaneList();
  for (uint32_t i = panes.size(); i-- > 0;) {
    SubPane* pane = panes[i];
    if (!pane->MouseCursor()) continue;
    if (!PaneIsHit(pane, h, v)) continue;
    if (NativeCursor* cursor = NativeCursorOf(pane->MouseCursor())) return cursor;
  }
  NativeCursor* current = GetCurrentCursor();
  if (current && current->cursor) return current;
  return NativeCursorOf(window->MouseCursor());
}

}  // namespace

void UpdateWindowCursor(Window* window, int h, int v) {
  GtkWidget* content = window->GetWidget();
  GdkWindow* target = content ? content->window : nullptr;
  if (!target) return;
  NativeCursor* chosen = ChooseCursor(window, h, v);
  GdkCursor* cursor = chosen ? chosen->cursor : nullptr;
  const int32_t type = cursor ? int32_t(cursor->type) : kGdkCursorArrow;
  // Bitmap cursors are told apart by the cursor itself, the others by type.
  bool same = gLast.window == target && gLast.type == type &&
              (type != int32_t(GDK_CURSOR_IS_PIXMAP) || gLast.cursor == cursor);
  if (same) return;
  gSetter(target, cursor);
  Remember(type, cursor, target);
}

CursorSetter SetCursorSetter(CursorSetter setter) {
  CursorSetter previous = gSetter;
  gSetter = setter ? setter : SetCursorOnGdkWindow;
  return previous;
}

void ForgetLastWindowCursor() { Remember(-2, nullptr, nullptr); }
