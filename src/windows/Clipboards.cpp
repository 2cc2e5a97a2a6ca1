// Clipboards by atom.
#include "windows/Clipboards.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

GtkClipboard* GetClipboard() {
  static GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern("CLIPBOARD", FALSE));
  return clipboard;
}

GtkClipboard* GetNamedClipboard(const char* name, bool create) {
  std::string atomName = std::string("_") + (name ? name : "");
  // GDK makes every atom it is asked for, so whether one exists is asked of the server.
  if (!create) {
    Display* display = gdk_x11_get_default_xdisplay();
    if (!display || XInternAtom(display, atomName.c_str(), True) == None) return nullptr;
  }
  return gtk_clipboard_get(gdk_atom_intern(atomName.c_str(), FALSE));
}
