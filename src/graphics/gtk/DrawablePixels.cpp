// Reading a drawable's pixels back, and removing the exposure events of GDK's copy.
#include "graphics/gtk/DrawablePixels.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

struct CopySpan {
  GdkDisplay* display;
  unsigned long firstRequest;
};

// An exposure event that a request of the copy made on a drawable GDK does not
// know (GDK would drop it, one loop turn each).
Bool IsCopyExposure(Display*, XEvent* event, XPointer arg) {
  const auto* span = reinterpret_cast<const CopySpan*>(arg);
  Drawable drawable;
  if (event->type == NoExpose)
    drawable = event->xnoexpose.drawable;
  else if (event->type == GraphicsExpose)
    drawable = event->xgraphicsexpose.drawable;
  else
    return False;
  // Serials wrap: the difference tells whether the event followed the first request.
  if (long(event->xany.serial - span->firstRequest) < 0) return False;
  return gdk_xid_table_lookup_for_display(span->display, drawable) == nullptr;
}

}  // namespace

GdkPixbuf* CopyDrawablePixels(GdkPixbuf* dest, GdkDrawable* src, GdkColormap* colormap, int srcX, int srcY,
                              int destX, int destY, int width, int height) {
  GdkDisplay* display = gdk_drawable_get_display(src);
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  CopySpan span{display, NextRequest(xdisplay)};
  GdkPixbuf* answer = gdk_pixbuf_get_from_drawable(dest, src, colormap, srcX, srcY, destX, destY, width, height);
  // GDK waits for each tile's copy, so its events are queued by now.
  XEvent event;
  while (XCheckIfEvent(xdisplay, &event, IsCopyExposure, reinterpret_cast<XPointer>(&span))) {
  }
  return answer;
}
