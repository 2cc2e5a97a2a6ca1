// The cursor shown over a window's content while the pointer moves: the
// application's MouseCursor when set, else the cursor of the topmost shown
// pane under the point that has one, else the current cursor, else the
// window's own. It is set on the content's GdkWindow only when it differs
// from the last one set (motion events arrive at pointer rate).
#pragma once

#include <gdk/gdk.h>

class Window;

// Shows the cursor for the point (content coordinates) in the window.
void UpdateWindowCursor(Window* window, int h, int v);

// What sets a cursor on a GdkWindow (nil cursor: the default arrow);
// gdk_window_set_cursor unless replaced. Answers the previous one.
using CursorSetter = void (*)(GdkWindow* window, GdkCursor* cursor);
CursorSetter SetCursorSetter(CursorSetter setter);

// Forgets the last cursor set, so the next motion sets its cursor again.
void ForgetLastWindowCursor();
