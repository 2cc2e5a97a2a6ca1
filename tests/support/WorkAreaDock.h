// A dock window of the test's own that reserves a strip along the top of the
// screen (_NET_WM_STRUT), so the window manager shrinks the work area it
// publishes in "_NET_WORKAREA". Needs GDK open on a desktop with a manager.
#pragma once

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <string>

#include "support/XUser.h"

class WorkAreaDock {
 public:
  // Maps a dock of the screen's width and the strip's height at the top, and
  // waits until the root window's work area begins below it. The window
  // manager reads the strut as it takes the dock on (support/Desktop.h waits
  // until it has finished starting, so it takes the dock on at once).
  testing::AssertionResult Show(int top) {
    GdkWindowAttr attributes = {};
    attributes.width = gdk_screen_width();
    attributes.height = top;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.type_hint = GDK_WINDOW_TYPE_HINT_DOCK;
    mWindow = gdk_window_new(nullptr, &attributes, GDK_WA_TYPE_HINT);
    long strut[4] = {0, 0, top, 0};  // left, right, top, bottom
    gdk_property_change(mWindow, gdk_atom_intern("_NET_WM_STRUT", FALSE), gdk_atom_intern("CARDINAL", FALSE), 32,
                        GDK_PROP_MODE_REPLACE, reinterpret_cast<guchar*>(strut), 4);
    gdk_window_show(mWindow);
    gdk_flush();
    std::string expected = "= 0, " + std::to_string(top) + ", ";
    std::string seen;
    bool shown = xuser::PollUntil(std::chrono::seconds(30), [&] {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      seen = xuser::Run("xprop -root _NET_WORKAREA _NET_CLIENT_LIST").output;
      return seen.find(expected) != std::string::npos;
    });
    if (shown) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the work area never began below the dock; the root window has\n" << seen;
  }
  ~WorkAreaDock() {
    if (mWindow) gdk_window_destroy(mWindow);
  }

 private:
  GdkWindow* mWindow = nullptr;
};
