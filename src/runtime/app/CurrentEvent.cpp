// The current GTK event's time and kind.
#include "runtime/app/CurrentEvent.h"

#include <gtk/gtk.h>

#include "runtime/app/ApplicationObject.h"

// Answers questions about the event GTK is handling; a time stamp of 500 milliseconds becomes 30
// ticks.
int32_t GetCurrentEventTicks() { return TicksFromEventTime(gtk_get_current_event_time()); }

namespace {

__attribute__((noinline)) int32_t IsContextualPress() {
  // GTK returns a copy that the caller owns, hence the gdk_event_free below.
  GdkEvent* event = gtk_get_current_event();
  if (!event) return 0;
  bool contextual = event->type == GDK_BUTTON_PRESS && event->button.button == 3;
  gdk_event_free(event);
  return contextual ? 1 : 0;
}

}  // namespace

extern "C" int32_t IsCMMClick() { return IsContextualPress(); }
