// Clipboards by atom.
#include "windows/Clipboards.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

#include "graphics/gtk/XErrorTrap.h"

GtkClipboard* GetClipboard() {
  static GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern("CLIPBOARD", FALSE));
  return clipboard;
}

GtkClipboard* GetNamedClipboard(const char* name, bool create) {
  std::string atomName = std::string("_") + (name ? name : "");
  if (atomName.size() > kMaxAtomNameLength) return nullptr;
  // GDK makes every atom it is asked for, so whether one exists is asked of the
  // server; the name comes from the application, so the server may refuse it.
  Display* display = gdk_x11_get_default_xdisplay();
  if (!display) return nullptr;
  Atom atom = None;
  if (!RunTrappingXErrors([&] { atom = XInternAtom(display, atomName.c_str(), create ? False : True); }) ||
      atom == None)
    return nullptr;
  return gtk_clipboard_get(gdk_atom_intern(atomName.c_str(), FALSE));
}
