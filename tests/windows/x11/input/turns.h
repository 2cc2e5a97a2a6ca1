// Turning the host's main loop from a test of real windows.
#pragma once

#include <gtk/gtk.h>

#include <chrono>

#include "runtime/loop/MainLoop.h"
#include "support/XUser.h"

namespace input {

// Turns of the main loop while events are pending, then a few more.
inline void Turns(int extra = 3) {
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) DoOneEvent(false);
  for (int i = 0; i < extra; ++i) {
    g_usleep(10000);
    while (gtk_events_pending()) DoOneEvent(false);
  }
}

// Turns of the main loop until the condition holds (30 s at most).
template <typename Condition>
bool TurnUntil(Condition condition) {
  return xuser::PollUntil(std::chrono::seconds(30), [&] {
    for (int i = 0; i < 20; ++i) DoOneEvent(false);
    return condition();
  });
}

}  // namespace input
