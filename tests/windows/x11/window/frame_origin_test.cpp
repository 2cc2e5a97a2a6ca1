// The window step's frame reports of a shown window that the application moves,
// on a display without a window manager: the server puts the window where it
// was asked, and the step reports no move of its own in between.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

// From GDK's and Xlib's headers, whose X "Window" type would hide the native window class.
extern "C" struct _XDisplay* gdk_x11_get_default_xdisplay();
extern "C" unsigned long XNextRequest(struct _XDisplay* display);
extern "C" const char* gdk_x11_screen_get_window_manager_name(GdkScreen* screen);

namespace {

// Records its frame reports.
class MoveReportingWindow : public Window {
 public:
  MoveReportingWindow()
      : Window(string("moved by the application"), VQ::Point{100, 100}, VQ::Point{300, 400}, kWindowDocument, 0,
               true, 0) {}
  void Moved() override { log += "Moved "; }
  void Resized() override { log += "Resized "; }
  std::string log;
};

void PumpPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Turns until the condition holds, for at most a few seconds.
template <typename Condition>
bool TurnUntilTrue(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    SyncAllWindows();
    PumpPending();
    if (condition()) return true;
    g_usleep(10000);
  }
  return false;
}

TEST(FrameOriginWithoutWindowManager, AMoveOfAShownWindowIsReportedAtNoOtherPlace) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  if (std::string(gdk_x11_screen_get_window_manager_name(gdk_screen_get_default())) != "unknown")
    GTEST_SKIP() << "a window manager runs on this display";
  MoveReportingWindow* w = new MoveReportingWindow;
  GdkWindow* gdkWindow = nullptr;
  ASSERT_TRUE(TurnUntilTrue([&] {
    gdkWindow = GTK_WIDGET(w->GetGtkWindow())->window;
    return gdkWindow && gdk_window_is_viewable(gdkWindow);
  }));
  PumpPending();
  SyncAllWindows();
  w->log.clear();

  w->MoveTo(300, 200, false);
  // The turn right after the move, before the server's configure event is in:
  // neither a report of the old place nor a question to the server.
  const unsigned long next = XNextRequest(gdk_x11_get_default_xdisplay());
  SyncAllWindows();
  EXPECT_EQ(next, XNextRequest(gdk_x11_get_default_xdisplay()));
  EXPECT_EQ("", w->log);

  // The server's configure event puts it there.
  ASSERT_TRUE(TurnUntilTrue([&] {
    gint x = 0, y = 0;
    gdk_window_get_position(gdkWindow, &x, &y);
    return x == 300 && y == 200;
  }));
  SyncAllWindows();
  EXPECT_EQ("", w->log);
  VQ::Rect frame;
  w->GetFrameBounds(&frame);  // asks the server
  EXPECT_EQ(300, frame.left);
  EXPECT_EQ(200, frame.top);
  EXPECT_EQ(600, frame.right);
  EXPECT_EQ(400, frame.bottom);

  // A move the application did not ask for is still seen.
  gdk_window_move(gdkWindow, 320, 230);
  ASSERT_TRUE(TurnUntilTrue([&] { return !w->log.empty(); }));
  EXPECT_EQ("Moved ", w->log);
  w->GetFrameBounds(&frame);
  EXPECT_EQ(320, frame.left);
  EXPECT_EQ(230, frame.top);
  w->Close();
  PumpPending();
}

}  // namespace
