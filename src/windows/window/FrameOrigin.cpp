// The cached origin of top-level windows and the event filter that spoils it.
#include "windows/window/FrameOrigin.h"

#include <X11/Xlib.h>

namespace {

// The count of moving events seen on a GdkWindow, kept on the GdkWindow itself
// so that the filter never outlives what it writes to. 0 means not watched yet.
GQuark MoveCountQuark() {
  static GQuark quark = g_quark_from_static_string("vq-frame-move-count");
  return quark;
}

unsigned MoveCount(GdkWindow* window) {
  return GPOINTER_TO_UINT(g_object_get_qdata(G_OBJECT(window), MoveCountQuark()));
}

void SetMoveCount(GdkWindow* window, unsigned count) {
  g_object_set_qdata(G_OBJECT(window), MoveCountQuark(), GUINT_TO_POINTER(count));
}

GdkFilterReturn NoteMovingEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  switch (static_cast<XEvent*>(xevent)->type) {
    case ConfigureNotify:
    case ReparentNotify:
    case MapNotify:
    case UnmapNotify:
    case GravityNotify: {
      GdkWindow* window = static_cast<GdkWindow*>(data);
      unsigned next = MoveCount(window) + 1;
      SetMoveCount(window, next == 0 ? 1 : next);  // 0 would read as not watched
      break;
    }
    default:
      break;
  }
  return GDK_FILTER_CONTINUE;
}

// The window's move count, watching it from now on if it was not yet.
unsigned WatchedMoveCount(GdkWindow* window) {
  unsigned count = MoveCount(window);
  if (count == 0) {
    count = 1;
    SetMoveCount(window, count);
    gdk_window_add_filter(window, NoteMovingEvent, window);
  }
  return count;
}

}  // namespace

void FreshFrameOrigin(GdkWindow* window, FrameOriginCache* cache, gint* x, gint* y) {
  // The count is taken before the read: an event seen after it spoils the read.
  const unsigned count = WatchedMoveCount(window);
  gdk_window_get_origin(window, x, y);
  *cache = FrameOriginCache{window, count, *x, *y};
}

void CachedFrameOrigin(GdkWindow* window, FrameOriginCache* cache, gint* x, gint* y) {
  if (cache->window == window && cache->stamp == MoveCount(window)) {
    *x = cache->x;
    *y = cache->y;
    return;
  }
  FreshFrameOrigin(window, cache, x, y);
}
