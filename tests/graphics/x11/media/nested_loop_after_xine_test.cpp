// Looking for the xine library must leave nested main loops working: an event
// handler that turns the loop again (as a modal window or a message box does)
// has its inner events dispatched instead of waiting for ever.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "graphics/media/XineLibrary.h"

namespace {

int gOuterEvents = 0;
int gInnerEvents = 0;

void NestingHandler(GdkEvent* event, gpointer) {
  if (event->type != GDK_NOTHING) return gtk_main_do_event(event);
  if (gOuterEvents++ > 0) {
    ++gInnerEvents;
    return;
  }
  GdkEvent inner = {};
  inner.type = GDK_NOTHING;
  gdk_event_put(&inner);
  for (int turns = 0; turns < 100 && gInnerEvents == 0; ++turns) g_main_context_iteration(nullptr, FALSE);
}

TEST(NestedLoopAfterXine, AnEventHandlerCanTurnTheLoop) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  LoadXine();
  gdk_event_handler_set(NestingHandler, nullptr, nullptr);
  GdkEvent outer = {};
  outer.type = GDK_NOTHING;
  gdk_event_put(&outer);
  for (int turns = 0; turns < 100 && gOuterEvents == 0; ++turns) g_main_context_iteration(nullptr, FALSE);
  gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(gtk_main_do_event), nullptr, nullptr);
  EXPECT_EQ(1, gInnerEvents);
}

}  // namespace
