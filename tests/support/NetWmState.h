// Asks the window manager to change a window's state the way pagers and
// task bars do: a _NET_WM_STATE client message to the root window. Xlib's own
// "Window" type is renamed while its header is read, so that files that also
// use the native window class can include this one (include it last: Xlib
// defines macros such as None and Bool).
#pragma once

#define Window XlibWindow
#include <X11/Xlib.h>
#undef Window

#include <string>

namespace netwm {

enum Action : long { kRemove = 0, kAdd = 1, kToggle = 2 };

// Sends the message for the window (its X id) on a connection of its own;
// property: "_NET_WM_STATE_MAXIMIZED_VERT" and the like; a second may be nil.
inline bool SendState(unsigned long xid, Action action, const char* first, const char* second = nullptr) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = action;
  event.xclient.data.l[1] = long(XInternAtom(display, first, False));
  event.xclient.data.l[2] = second ? long(XInternAtom(display, second, False)) : 0;
  event.xclient.data.l[3] = 1;  // a normal application
  Status sent = XSendEvent(display, DefaultRootWindow(display), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return sent != 0;
}

}  // namespace netwm
