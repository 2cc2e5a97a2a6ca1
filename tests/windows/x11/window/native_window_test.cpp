// Native windows under a real window manager: how each kind is made (read back
// with xprop), the order of the frame reports of one turn, hidden windows in the
// window order, titles in UTF-8, and placement under a work area narrowed by a dock.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "support/Desktop.h"
#include "support/WorkAreaDock.h"
#include "support/XUser.h"
#include "windows/window/Window.h"
#include "windows/window/WindowList.h"

// From GDK's and Xlib's headers, whose X "Window" type would hide the native window class.
extern "C" unsigned long gdk_x11_drawable_get_xid(GdkDrawable* drawable);
extern "C" struct _XDisplay* gdk_x11_get_default_xdisplay();
extern "C" unsigned long XNextRequest(struct _XDisplay* display);

namespace {

// Records its frame reports.
class LoggingWindow : public Window {
 public:
  LoggingWindow(const char* title, int left, int top, int right, int bottom, int32_t kind, int32_t frameFlags = 0,
                uint32_t encoding = kEncodingUTF8)
      : Window(string(title, uint32_t(strlen(title)), encoding), VQ::Point{top, left}, VQ::Point{bottom, right}, kind,
               0, true, frameFlags) {}
  void Moved() override { log += "Moved "; }
  void Resized() override { log += "Resized "; }
  std::string log;
};

void Pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Turns of the main loop's window step until the window is viewable.
bool ShowNow(Window* w) {
  return xuser::PollUntil(std::chrono::seconds(30), [&] {
    SyncAllWindows();
    Pump();
    GtkWidget* widget = GTK_WIDGET(w->GetGtkWindow());
    return widget->window && gdk_window_is_viewable(widget->window);
  });
}

std::string Xid(Window* w) {
  return std::to_string(gdk_x11_drawable_get_xid(GTK_WIDGET(w->GetGtkWindow())->window));
}

std::string Property(Window* w, const char* name) {
  return xuser::Run("xprop -id " + Xid(w) + " " + name).output;
}

class NativeWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDesktop.Start("1280x800x24"));
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  void TearDown() override {
    while (GetWindowChainCount() > 0) GetWindowChainEntry(0)->Close();
  }
  Desktop mDesktop;
};

TEST_F(NativeWindowTest, EachKindIsMadeAsItsTableSays) {
  new LoggingWindow("parent", 50, 80, 350, 280, kWindowDocument);
  const struct {
    int32_t kind;
    int32_t frameFlags;
    int32_t storedKind;
    bool utility, transient, undecorated, gtkModal, isModal;
  } cases[] = {
      {0, 0, 0, false, false, false, false, false},    {1, 0, 1, true, false, false, false, false},
      {2, 0, 2, false, true, false, true, true},       {3, 0, 3, false, true, false, true, true},
      {4, 0, 4, false, true, true, true, false},       {5, 0, 5, false, true, true, true, true},
      {6, 0, 6, false, false, false, false, false},    {7, 0, 7, false, false, false, false, false},
      {8, 0, 8, false, false, false, false, false},    {9, 0, 9, true, false, false, false, false},
      {10, 0, 10, false, true, false, true, true},     {11, 0, 8, false, false, false, false, false},
      {12, 0, 1, true, false, false, false, false},    {13, 0, 13, false, true, false, false, false},
      {8, 1040, 8, false, false, true, false, false},  {1, 1040, 1, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    std::string title = "kind " + std::to_string(c.kind);
    LoggingWindow* w = new LoggingWindow(title.c_str(), 100, 120, 300, 260, c.kind, c.frameFlags);
    ASSERT_TRUE(ShowNow(w)) << title;
    SCOPED_TRACE(title + " flags " + std::to_string(c.frameFlags));
    EXPECT_EQ(c.storedKind, w->Kind());
    EXPECT_EQ(c.isModal, w->IsModal());
    EXPECT_EQ(c.utility, Property(w, "_NET_WM_WINDOW_TYPE").find("UTILITY") != std::string::npos);
    EXPECT_EQ(c.transient, Property(w, "WM_TRANSIENT_FOR").find("window id") != std::string::npos);
    EXPECT_EQ(c.undecorated, Property(w, "_MOTIF_WM_HINTS").find("= 0x2, 0x0, 0x0") != std::string::npos);
    EXPECT_EQ(c.gtkModal, Property(w, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL") != std::string::npos);
    // Fixed-size kinds ignore the resizable argument.
    EXPECT_EQ(c.storedKind < 4 || c.storedKind > 7, w->IsResizable());
    w->Close();
  }
}

TEST_F(NativeWindowTest, FrameStepAsksTheServerOnlyAfterAMoveAndReportsMovedFirst) {
  LoggingWindow* w = new LoggingWindow("moving", 100, 100, 400, 300, kWindowDocument);
  ASSERT_TRUE(ShowNow(w));
  Pump();
  SyncAllWindows();
  // With nothing changed since, a turn's window step asks the server nothing.
  const unsigned long next = XNextRequest(gdk_x11_get_default_xdisplay());
  SyncAllWindows();
  EXPECT_EQ(next, XNextRequest(gdk_x11_get_default_xdisplay()));
  w->log.clear();
  // The move comes from the window manager: the step still sees it.
  xuser::Run("xdotool windowmove " + Xid(w) + " 200 150 windowsize " + Xid(w) + " 350 250");
  ASSERT_TRUE(xuser::PollUntil(std::chrono::seconds(30), [&] {
    Pump();
    GtkWidget* widget = GTK_WIDGET(w->GetGtkWindow());
    gint x = 0, y = 0;
    gdk_window_get_origin(widget->window, &x, &y);
    return x != 100 && widget->allocation.width == 350;
  }));
  SyncAllWindows();
  EXPECT_EQ("Moved Resized ", w->log);
  SyncAllWindows();
  EXPECT_EQ("Moved Resized ", w->log);  // nothing changed since
}

bool Collect(Window* w, void* argument) {
  static_cast<std::vector<Window*>*>(argument)->push_back(w);
  return true;
}

TEST_F(NativeWindowTest, HiddenWindowStaysAtTheBackOfTheOrder) {
  LoggingWindow* a = new LoggingWindow("a", 10, 60, 110, 160, kWindowDocument);
  LoggingWindow* b = new LoggingWindow("b", 30, 80, 130, 180, kWindowDocument);
  ASSERT_TRUE(ShowNow(a));
  ASSERT_TRUE(ShowNow(b));
  // A window the user activates comes to the front of the order.
  xuser::Run("xdotool windowactivate --sync " + Xid(b));
  EXPECT_TRUE(xuser::PollUntil(std::chrono::seconds(30), [&] {
    Pump();
    return b->IsActive() && GetFrontWindow() == b;
  }));
  HideWindow(b);
  EXPECT_FALSE(b->IsVisible());
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(GTK_WIDGET(b->GetGtkWindow())));
  EXPECT_EQ(a, GetFrontWindow());
  std::vector<Window*> visited;
  EXPECT_TRUE(ForEachWindow(Collect, &visited));
  EXPECT_EQ((std::vector<Window*>{a, b}), visited);
  SyncAllWindows();
  EXPECT_FALSE(GTK_WIDGET_VISIBLE(GTK_WIDGET(b->GetGtkWindow())));  // stays hidden
  b->Show();
  EXPECT_TRUE(ShowNow(b));
}

constexpr uint32_t kISOLatin1 = 0x0201;

TEST_F(NativeWindowTest, TitlesReachTheDesktopInUtf8) {
  // Titles in other encodings are converted on their way to GTK, at construction too.
  LoggingWindow* w = new LoggingWindow("Gr\xFC\xDF" "e", 10, 60, 110, 160, kWindowDocument, 0, kISOLatin1);
  ASSERT_TRUE(ShowNow(w));
  EXPECT_NE(std::string::npos, Property(w, "_NET_WM_NAME").find("\"Grüße\"")) << Property(w, "_NET_WM_NAME");
  EXPECT_EQ(kISOLatin1, w->Title().Encoding());
  string latin1("Stra\xDF" "e", 6, kISOLatin1);
  w->SetTitle(latin1);
  Pump();
  EXPECT_NE(std::string::npos, Property(w, "_NET_WM_NAME").find("\"Straße\"")) << Property(w, "_NET_WM_NAME");
  EXPECT_EQ(uint32_t(kEncodingUTF8), latin1.Encoding());
}

VQ::Rect Placed(int width, int height, int32_t placement, int32_t kind) {
  VQ::Rect r;
  VQ::SetRect(&r, 0, 0, int16_t(width), int16_t(height));
  PlaceWindowRect(&r, placement, kind);
  return r;
}

TEST_F(NativeWindowTest, PlacementUnderTheDockWorkArea) {
  WorkAreaDock dock;
  ASSERT_TRUE(dock.Show(24));
  VQ::Rect first = Placed(300, 200, 4, kWindowDocument);  // stagger without a document window
  EXPECT_EQ(10, first.left);
  EXPECT_EQ(50, first.top);
  LoggingWindow* a = new LoggingWindow("first", first.left, first.top, first.right, first.bottom, kWindowDocument);
  VQ::Rect second = Placed(300, 200, 4, kWindowDocument);
  EXPECT_EQ(30, second.left);
  EXPECT_EQ(70, second.top);
  // A reference window whose staggered copy would pass the available area.
  LoggingWindow* far = new LoggingWindow("far", 1000, 590, 1265, 790, kWindowDocument);
  VQ::Rect third = Placed(300, 200, 4, kWindowDocument);
  EXPECT_EQ(10, third.left);
  EXPECT_EQ(50, third.top);
  // A sheet centred on the front modal window, 30 below its top.
  LoggingWindow* modal = new LoggingWindow("modal", 200, 200, 600, 500, kWindowModal);
  VQ::Rect sheet = Placed(200, 100, 1, kWindowSheet);
  EXPECT_EQ(300, sheet.left);
  EXPECT_EQ(230, sheet.top);
  // Centred on the screen a third of the way down; half way for placement 5.
  VQ::Rect centred = Placed(280, 200, 2, kWindowNormal);
  EXPECT_EQ(500, centred.left);
  EXPECT_EQ(200, centred.top);
  VQ::Rect alert = Placed(280, 200, 5, kWindowNormal);
  EXPECT_EQ(300, alert.top);
  VQ::Rect plain = Placed(280, 200, 0, kWindowNormal);
  EXPECT_EQ(4, plain.left);
  EXPECT_EQ(100, plain.top);
  modal->Close();
  far->Close();
  a->Close();
}

}  // namespace
