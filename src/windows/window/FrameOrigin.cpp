// The cached origin of top-level windows and the event filter that spoils it.
#include "windows/window/FrameOrigin.h"

#include <X11/Xlib.h>

namespace {

// What the filter knows of a GdkWindow, kept on the GdkWindow itself so that
// the filter never outlives what it writes to. Absent: not watched yet.
struct FrameWatch {
  unsigned moves;      // events that may have moved the window; never 0
  bool parentKnown;    // watched since it was realized, so every reparent was seen
  bool parentIsRoot;
  bool haveRead;       // the place last read of the server, in root coordinates
  gint readX, readY;
  // Real configure events of the window itself: seen here, and handed to the
  // window's handler (see NoteConfiguredOrigin).
  unsigned configuresSeen, configuresHandled;
};

GQuark FrameWatchQuark() {
  static GQuark quark = g_quark_from_static_string("vq-frame-watch");
  return quark;
}

FrameWatch* WatchOf(GdkWindow* window) {
  return static_cast<FrameWatch*>(g_object_get_qdata(G_OBJECT(window), FrameWatchQuark()));
}

void NoteMove(FrameWatch* watch) {
  ++watch->moves;
  if (watch->moves == 0) watch->moves = 1;
}

// Whether the configure event puts the window where it was last read: the
// window manager's synthetic event gives the place in root coordinates, and
// so does a real one while the window's parent is the root window.
bool ConfirmsRead(const FrameWatch& watch, const XConfigureEvent& e) {
  if (!watch.haveRead) return false;
  if (!e.send_event && !(watch.parentKnown && watch.parentIsRoot)) return false;
  return e.x + e.border_width == watch.readX && e.y + e.border_width == watch.readY;
}

GdkFilterReturn NoteMovingEvent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  FrameWatch* watch = static_cast<FrameWatch*>(data);
  const XEvent* e = static_cast<XEvent*>(xevent);
  switch (e->type) {
    case ConfigureNotify:
      if (!e->xconfigure.send_event && e->xconfigure.event == e->xconfigure.window) ++watch->configuresSeen;
      if (!ConfirmsRead(*watch, e->xconfigure)) NoteMove(watch);
      break;
    case ReparentNotify:
      watch->parentIsRoot = e->xreparent.parent == DefaultRootWindow(e->xreparent.display);
      NoteMove(watch);
      break;
    case GravityNotify:
      NoteMove(watch);
      break;
    default:
      break;
  }
  return GDK_FILTER_CONTINUE;
}

// The window's watch, started now if it was not yet.
FrameWatch* Watched(GdkWindow* window, bool fromRealize) {
  FrameWatch* watch = WatchOf(window);
  if (!watch) {
    watch = g_new0(FrameWatch, 1);
    watch->moves = 1;
    watch->parentKnown = watch->parentIsRoot = fromRealize;
    g_object_set_qdata_full(G_OBJECT(window), FrameWatchQuark(), watch, g_free);
    gdk_window_add_filter(window, NoteMovingEvent, watch);
  }
  return watch;
}

// Keeps x, y as the server's answer at the time the count was stamp: the watch
// compares later configure events with it, and the cache answers until then.
void KeepOrigin(FrameWatch* watch, GdkWindow* window, unsigned stamp, FrameOriginCache* cache, gint x, gint y) {
  watch->haveRead = true;
  watch->readX = x;
  watch->readY = y;
  *cache = FrameOriginCache{window, stamp, x, y};
}

}  // namespace

void WatchFrameOrigin(GdkWindow* window) {
  if (window) Watched(window, true);
}

void FreshFrameOrigin(GdkWindow* window, FrameOriginCache* cache, gint* x, gint* y) {
  FrameWatch* watch = Watched(window, false);
  // The count is taken before the read: an event seen after it spoils the read.
  const unsigned moves = watch->moves;
  gdk_window_get_origin(window, x, y);
  KeepOrigin(watch, window, moves, cache, *x, *y);
}

void NoteConfiguredOrigin(GdkWindow* window, FrameOriginCache* cache, gint x, gint y) {
  FrameWatch* watch = WatchOf(window);
  if (!watch) return;
  // Only the latest configure event the filter has seen tells the place that
  // goes with the count; GDK may have translated later ones before this one
  // was handled, and the next read then asks the server.
  ++watch->configuresHandled;
  if (watch->configuresHandled != watch->configuresSeen) return;
  KeepOrigin(watch, window, watch->moves, cache, x, y);
}

void NoteRequestedOrigin(GdkWindow* window, FrameOriginCache* cache, gint x, gint y) {
  FrameWatch* watch = WatchOf(window);
  if (!watch || !watch->parentKnown || !watch->parentIsRoot) return;
  KeepOrigin(watch, window, watch->moves, cache, x, y);
}

void CachedFrameOrigin(GdkWindow* window, FrameOriginCache* cache, gint* x, gint* y) {
  const FrameWatch* watch = WatchOf(window);
  if (watch && cache->window == window && cache->stamp == watch->moves) {
    *x = cache->x;
    *y = cache->y;
    return;
  }
  FreshFrameOrigin(window, cache, x, y);
}
