// The root window's "_NET_WORKAREA", read from the X server once per change.
//
// Placing a window reads the screen's areas several times; each read of the
// property was a round trip. The value is kept until a property notice for it
// arrives on the root window, whether GDK has dispatched that notice yet or it
// still waits in the connection's queue, so a change made by another client is
// seen as soon as the server has made it.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>

// The first four values (left, top, width, height) of the root window's work
// area; false when the root window has none (or not four 32-bit values).
bool ReadWorkArea(GdkWindow* root, int32_t area[4]);
