// X requests whose sizes come from the application or another program run
// inside a GDK error trap: GDK's default handler ends the process on the first
// X error (a pixmap the server cannot allocate, an atom name it refuses), while
// a trapped failure only makes the request answer "could not".
#pragma once

#include <gdk/gdk.h>

// Runs the requests, waits until the server has answered them, and tells
// whether none of them failed.
template <typename Requests>
bool RunTrappingXErrors(Requests requests) {
  gdk_error_trap_push();
  requests();
  gdk_flush();
  return gdk_error_trap_pop() == 0;
}
