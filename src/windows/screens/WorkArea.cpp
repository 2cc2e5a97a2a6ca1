// The cached work area of the root window and the watch that spoils it.
#include "windows/screens/WorkArea.h"

#include <gdk/gdkx.h>

#include <cstddef>

namespace {

struct WorkAreaCache {
  GdkWindow* root = nullptr;  // the root window watched and read
  bool current = false;       // no change notice since the read
  bool present = false;       // the property had four values
  int32_t area[4] = {};
};

WorkAreaCache gCache;

GdkAtom WorkAreaAtom() {
  static GdkAtom atom = gdk_atom_intern("_NET_WORKAREA", FALSE);
  return atom;
}

bool IsWorkAreaNotice(const XEvent* event, GdkWindow* root) {
  return event->type == PropertyNotify && event->xproperty.window == GDK_WINDOW_XID(root) &&
         event->xproperty.atom == gdk_x11_atom_to_xatom_for_display(gdk_drawable_get_display(root), WorkAreaAtom());
}

GdkFilterReturn NoteWorkAreaChange(GdkXEvent* xevent, GdkEvent*, gpointer) {
  if (gCache.root && IsWorkAreaNotice(static_cast<XEvent*>(xevent), gCache.root)) gCache.current = false;
  return GDK_FILTER_CONTINUE;
}

// Matches nothing: it only looks for a notice among the events not yet handed to GDK.
Bool SpotWorkAreaNotice(Display*, XEvent* event, XPointer found) {
  if (IsWorkAreaNotice(event, gCache.root)) *reinterpret_cast<bool*>(found) = true;
  return False;
}

bool NoticeWaiting() {
  bool found = false;
  XEvent unused;
  XCheckIfEvent(GDK_WINDOW_XDISPLAY(gCache.root), &unused, SpotWorkAreaNotice, reinterpret_cast<XPointer>(&found));
  return found;
}

// Asks for property notices on the root window besides what is already asked
// for there (GDK's settings watch among others), and watches them.
void Watch(GdkWindow* root) {
  if (gCache.root) gdk_window_remove_filter(gCache.root, NoteWorkAreaChange, nullptr);
  gCache = WorkAreaCache{};
  gCache.root = root;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(GDK_WINDOW_XDISPLAY(root), GDK_WINDOW_XID(root), &attributes))
    XSelectInput(GDK_WINDOW_XDISPLAY(root), GDK_WINDOW_XID(root), attributes.your_event_mask | PropertyChangeMask);
  gdk_window_add_filter(root, NoteWorkAreaChange, nullptr);
}

bool ReadFromServer(GdkWindow* root, int32_t area[4]) {
  static GdkAtom cardinal = gdk_atom_intern("CARDINAL", FALSE);
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(root, WorkAreaAtom(), cardinal, 0, 0x7FFFFFFF, FALSE, &type, &format, &length, &data))
    return false;
  // Format-32 data comes as an array of C longs, whatever their width.
  bool ok = type == cardinal && format == 32 && size_t(length) >= 4 * sizeof(long);
  if (ok) {
    const long* values = reinterpret_cast<const long*>(data);
    for (int i = 0; i < 4; ++i) area[i] = int32_t(values[i]);
  }
  g_free(data);
  return ok;
}

}  // namespace

bool ReadWorkArea(GdkWindow* root, int32_t area[4]) {
  if (root != gCache.root) Watch(root);
  if (gCache.current && NoticeWaiting()) gCache.current = false;
  if (!gCache.current) {
    // Marked current before the read: a notice seen after it spoils the read.
    gCache.current = true;
    gCache.present = ReadFromServer(root, gCache.area);
  }
  for (int i = 0; i < 4; ++i) area[i] = gCache.area[i];
  return gCache.present;
}
