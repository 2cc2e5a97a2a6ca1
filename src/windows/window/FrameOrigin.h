// Where a top-level GdkWindow is on the screen, asked of the X server only
// when the server has said the window may have moved.
//
// Reading the origin is a round trip to the server; the main loop's window
// step reads it for every shown window at every turn. A filter on the GdkWindow
// notes each event that can move it (configure, including the window manager's
// synthetic one after it moves the frame; reparent; gravity), and the cached
// origin stays good until such an event has been seen. A configure event that
// tells the window's place on the root window, and tells the place last read,
// leaves it good too: the window manager's synthetic one, or any while the
// window is still a child of the root window (known from watching it since it
// was realized). Mapping and unmapping move nothing.
#pragma once

#include <gdk/gdk.h>

struct FrameOriginCache {
  GdkWindow* window = nullptr;  // the GdkWindow the origin was read of
  unsigned stamp = 0;           // the window's event count at that read
  gint x = 0;
  gint y = 0;
};

// Watches a top-level GdkWindow from its realization on, before a window
// manager can have reparented it.
void WatchFrameOrigin(GdkWindow* window);

// The window's origin on the screen: the cached one while no moving event has
// been seen since it was read, else read from the server (and cached).
void CachedFrameOrigin(GdkWindow* window, FrameOriginCache* cache, gint* x, gint* y);

// The origin read from the server now, kept in the cache for the next turn.
void FreshFrameOrigin(GdkWindow* window, FrameOriginCache* cache, gint* x, gint* y);

// The place a mapped window was just asked to move to, while its parent is
// still the root window: with no window manager in between the server puts it
// there, so the cache holds it as a read of the server would once the move is
// done, and the move's own configure event confirms it. Any other event that
// may move the window spoils it as it would spoil a read. A window a window
// manager has reparented keeps what it had.
void NoteRequestedOrigin(GdkWindow* window, FrameOriginCache* cache, gint x, gint y);

// The origin GDK read from the server as it translated a real configure event
// of the window (GDK asks for it as gdk_window_get_origin does), kept in the
// cache as a read of that moment when no later event may have moved the window:
// the window step need not ask again. Called once for each such event.
void NoteConfiguredOrigin(GdkWindow* window, FrameOriginCache* cache, gint x, gint y);
