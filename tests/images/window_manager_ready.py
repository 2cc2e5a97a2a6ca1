#!/usr/bin/env python3
"""Waits until the window manager on DISPLAY has started, as the desktop tests'
Desktop does (tests/support/SharedDesktop.cpp, WaitForWindowManager).

The manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK)
before it has finished starting, and a window mapped in between may wait in
the manager's own queue, unmanaged, until some later event wakes it. So this
also asks the manager for the frame extents of a window of its own, again every
half second, until the manager answers from its event loop.
Exits 0 once it has, 1 when the manager did not within the timeout (seconds,
30 by default):
  window_manager_ready.py [timeout]
"""
import ctypes
import sys
import time
from ctypes import POINTER, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p

XA_CARDINAL, XA_WINDOW = 6, 33
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 19, 1 << 20
CLIENT_MESSAGE = 33

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = c_void_p
x11.XOpenDisplay.argtypes = [c_char_p]
x11.XDefaultRootWindow.restype = c_ulong
x11.XDefaultRootWindow.argtypes = [c_void_p]
x11.XInternAtom.restype = c_ulong
x11.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x11.XCreateSimpleWindow.restype = c_ulong
x11.XCreateSimpleWindow.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint, c_ulong, c_ulong]
x11.XGetWindowProperty.argtypes = [c_void_p, c_ulong, c_ulong, c_long, c_long, c_int, c_ulong, POINTER(c_ulong),
                                   POINTER(c_int), POINTER(c_ulong), POINTER(c_ulong), POINTER(c_void_p)]
x11.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, c_void_p]
x11.XFree.argtypes = [c_void_p]
x11.XFlush.argtypes = [c_void_p]
x11.XSync.argtypes = [c_void_p, c_int]
x11.XDestroyWindow.argtypes = [c_void_p, c_ulong]
x11.XCloseDisplay.argtypes = [c_void_p]


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p),
                ("window", c_ulong), ("message_type", c_ulong), ("format", c_int), ("data", c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessageEvent), ("pad", c_long * 24)]


def items_of(display, window, atom, kind):
    """How many values of that type the window's property holds (0 when none)."""
    actual, fmt, items, after, data = c_ulong(), c_int(), c_ulong(), c_ulong(), c_void_p()
    x11.XGetWindowProperty(display, window, atom, 0, 4, 0, kind, ctypes.byref(actual), ctypes.byref(fmt),
                           ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
    if data:
        x11.XFree(data)
    return items.value if actual.value == kind else 0


def main():
    deadline = time.monotonic() + (float(sys.argv[1]) if len(sys.argv) > 1 else 30)
    display = x11.XOpenDisplay(None)
    if not display:
        print("window_manager_ready.py: no display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    check = x11.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
    while items_of(display, root, check, XA_WINDOW) != 1:
        if time.monotonic() >= deadline:
            print("window_manager_ready.py: no window manager announced itself", file=sys.stderr)
            return 1
        time.sleep(0.05)
    window = x11.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    extents = x11.XInternAtom(display, b"_NET_FRAME_EXTENTS", 0)
    event = Event()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"_NET_REQUEST_FRAME_EXTENTS", 0)
    event.xclient.format = 32
    sent = None
    answered = False
    while not answered and time.monotonic() < deadline:
        if sent is None or time.monotonic() - sent >= 0.5:
            x11.XSendEvent(display, root, 0, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY, ctypes.byref(event))
            x11.XFlush(display)
            sent = time.monotonic()
        answered = items_of(display, window, extents, XA_CARDINAL) == 4
        if not answered:
            time.sleep(0.02)
    x11.XDestroyWindow(display, window)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)
    if not answered:
        print("window_manager_ready.py: the window manager never answered", file=sys.stderr)
    return 0 if answered else 1


if __name__ == "__main__":
    sys.exit(main())
