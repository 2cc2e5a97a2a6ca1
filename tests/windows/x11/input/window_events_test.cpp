// Window events through the window manager: closing with Alt+F4, minimizing,
// maximizing and restoring, bounds given before the first turn, and the size
// hints that fixed-size kinds and size limits give.
#include <gdk/gdkx.h>

#include "input_fixture.h"
#include "support/NetWmState.h"
#include "windows/window/WindowEventSeams.h"

namespace input {
namespace {

using WindowEventsTest = InputTest;

TEST_F(WindowEventsTest, AltF4AsksTheWindowWhetherItMayClose) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "closing", 100, 100, 200, 120);
  ASSERT_TRUE(ShowAndFocus(w));
  Xdo(w, "key alt+F4");
  ASSERT_TRUE(TurnUntil([&] { return !log.empty(); }));
  Turns(10);
  EXPECT_EQ(Log{"window CloseRequested"}, log);
  // It answered to stay open: GTK left it alone.
  EXPECT_TRUE(w->IsGtkShown());
  EXPECT_EQ(1, GetWindowChainCount());
}

TEST_F(WindowEventsTest, MinimizeMaximizeAndRestore) {
  Log& log = mLog;
  LogWindow* w = new LogWindow(&log, "states", 100, 100, 200, 120);
  ASSERT_TRUE(ShowAndFocus(w));
  log.clear();
  Xdo(w, "windowminimize --sync " + Xid(w));
  ASSERT_TRUE(TurnUntil([&] { return log.size() == 1; }));
  EXPECT_TRUE(w->IsMinimizedFlag());
  Xdo(w, "windowactivate --sync " + Xid(w));
  ASSERT_TRUE(TurnUntil([&] { return log.size() == 2; }));
  EXPECT_FALSE(w->IsMinimizedFlag());
  const unsigned long xid = std::stoul(Xid(w));
  ASSERT_TRUE(netwm::SendState(xid, netwm::kAdd, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"));
  ASSERT_TRUE(TurnUntil([&] { return log.size() == 3; }));
  EXPECT_TRUE(w->IsMaximizedFlag());
  ASSERT_TRUE(netwm::SendState(xid, netwm::kRemove, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"));
  ASSERT_TRUE(TurnUntil([&] { return log.size() == 4; }));
  Turns(10);
  EXPECT_EQ((Log{"window Minimized", "window Restored", "window Maximized", "window Restored"}), log);
  EXPECT_FALSE(w->IsMaximizedFlag());
}

// The application's EnableMenuItems, run by the menu-enabling pass as a window
// with a menu bar shows, closes that window: the show handler must stop
// touching it (under the sanitizer a use after free fails here).
void WindowEventsCloseWhileEnabling(bool, Window* window) { window->Close(); }

TEST_F(WindowEventsTest, MenuEnablingThatClosesTheWindowAsItShows) {
  WindowEventSeams seams = {};
  seams.enableMenuItemsFor = WindowEventsCloseWhileEnabling;
  WindowEventSeams previous = SetWindowEventSeams(seams);
  LogWindow* w = new LogWindow(&mLog, "closing as it shows", 100, 100, 200, 120);
  w->SetHasMenuBar(true);
  const bool gone = TurnUntil([&] { return GetWindowChainCount() == 0; });
  SetWindowEventSeams(previous);
  EXPECT_TRUE(gone);
  EXPECT_EQ(Log{"window deleted"}, mLog);
}

TEST_F(WindowEventsTest, BoundsGivenBeforeTheFirstTurnAreWhereItShows) {
  LogWindow* w = new LogWindow(nullptr, "moved early", 100, 100, 200, 120);
  w->ResizeTo(320, 180, false);
  w->MoveTo(300, 200, false);
  ASSERT_TRUE(Show(w));
  VQ::Rect frame;
  EXPECT_TRUE(TurnUntil([&] {
    w->GetFrameBounds(&frame);
    return frame.left == 300 && frame.top == 200 && frame.right == 620 && frame.bottom == 380;
  })) << frame.left << "," << frame.top << " " << frame.right - frame.left << "x" << frame.bottom - frame.top;
}

// The application's size wins over one the user gave the window, also when it
// is the size the application asked for before; asked again, it stays.
TEST_F(WindowEventsTest, ResizingBackAfterTheUserResized) {
  LogWindow* w = new LogWindow(nullptr, "resized", 100, 100, 200, 120);
  ASSERT_TRUE(Show(w));
  VQ::Rect frame;
  auto sizeBecomes = [&](int width, int height) {
    return TurnUntil([&] {
      w->GetFrameBounds(&frame);
      return frame.right - frame.left == width && frame.bottom - frame.top == height;
    });
  };
  ASSERT_TRUE(sizeBecomes(200, 120));
  const unsigned long xid = GDK_WINDOW_XID(GTK_WIDGET(w->GetGtkWindow())->window);
  ASSERT_EQ(0, xuser::Run("xdotool windowsize " + std::to_string(xid) + " 260 170").status);
  ASSERT_TRUE(sizeBecomes(260, 170)) << frame.right - frame.left << "x" << frame.bottom - frame.top;
  for (int again = 0; again < 2; ++again) {
    w->ResizeTo(200, 120, false);
    EXPECT_TRUE(sizeBecomes(200, 120)) << again << ": " << frame.right - frame.left << "x" << frame.bottom - frame.top;
  }
}

// A window with size limits.
class LimitedWindow : public LogWindow {
 public:
  LimitedWindow(int32_t kind, WindowSizeLimits limits)
      : LogWindow(nullptr, "limited", 100, 100, 200, 120, kind), mLimits(limits) {}
  void GetSizeLimits(WindowSizeLimits* limits) override { *limits = mLimits; }

 private:
  WindowSizeLimits mLimits;
};

// "200 by 120" from xprop's WM_NORMAL_HINTS for "minimum" or "maximum"; "" when absent.
std::string SizeHint(const std::string& hints, const char* which) {
  const std::string key = std::string("program specified ") + which + " size: ";
  size_t at = hints.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return hints.substr(at, hints.find('\n', at) - at);
}

TEST_F(WindowEventsTest, SizeHintsOfFixedKindsAndSizeLimits) {
  const struct {
    int32_t kind;
    WindowSizeLimits limits;  // min height, min width, max height, max width
    const char* minimum;
    const char* maximum;
  } cases[] = {
      {kWindowPlainBox, {0, 0, 0, 0}, "200 by 120", "200 by 120"},
      {kWindowShadowedBox, {0, 0, 0, 0}, "200 by 120", "200 by 120"},
      {kWindowRounded, {0, 0, 0, 0}, "200 by 120", "200 by 120"},
      {kWindowFixed, {0, 0, 0, 0}, "200 by 120", "200 by 120"},
      {kWindowDocument, {100, 150, 32000, 32000}, "150 by 100", ""},
      {kWindowDocument, {100, 150, 300, 400}, "150 by 100", "400 by 300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.minimum);
    LimitedWindow* w = new LimitedWindow(c.kind, c.limits);
    ASSERT_TRUE(Show(w));
    std::string hints;
    EXPECT_TRUE(TurnUntil([&] {
      hints = xuser::Run("xprop -id " + Xid(w) + " WM_NORMAL_HINTS").output;
      return SizeHint(hints, "minimum") == c.minimum && SizeHint(hints, "maximum") == c.maximum;
    })) << hints;
    w->Close();
    Turns();
  }
}

}  // namespace
}  // namespace input
