// The pressed-key set under real keyboard input: xdotool presses keys on a GTK
// window while the key snooper is installed.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

#include "support/XUser.h"
#include "windows/GtkDefaults.h"
#include "windows/keys/KeyCodes.h"
#include "windows/keys/KeyboardModule.h"

namespace {

using namespace std::chrono_literals;

bool Pressed(uint32_t keyval) {
  const SimpleVector<uint32_t>& keys = PressedKeys();
  for (uint32_t i = 0; i < keys.mQtyItems; ++i)
    if (keys.mItems[i] == keyval) return true;
  return false;
}

class PressedKeysTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    InitGtkDefaults();
    sWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(sWindow), "pressed-keys");
    gtk_widget_set_size_request(sWindow, 100, 100);
    gtk_widget_show(sWindow);
    PumpUntil([] { return gtk_widget_get_mapped(sWindow) != 0; });
    sId = std::to_string(GDK_WINDOW_XID(sWindow->window));
  }
  static void TearDownTestSuite() { gtk_widget_destroy(sWindow); }

  static bool PumpUntil(bool (*done)()) {
    return xuser::PollUntil(std::chrono::milliseconds(20000), [&] {
      while (gtk_events_pending()) gtk_main_iteration();
      return done();
    });
  }
  // Sends the xdotool key commands ("keydown shift+a") to the window.
  static void Keys(const std::string& commands) {
    ASSERT_EQ(0, xuser::Run("xdotool windowfocus --sync " + sId + " " + commands).status) << commands;
  }

  static GtkWidget* sWindow;
  static std::string sId;
};

GtkWidget* PressedKeysTest::sWindow = nullptr;
std::string PressedKeysTest::sId;

TEST_F(PressedKeysTest, ShiftAndALetterAreHeldAndReleased) {
  Keys("keydown shift+a");
  ASSERT_TRUE(PumpUntil([] { return Pressed(GDK_Shift_L) && Pressed(GDK_A); }));
  EXPECT_TRUE(IsKeyCodeDown(56));  // the left Shift key
  EXPECT_TRUE(IsKeyCodeDown(0));   // the A key
  EXPECT_TRUE(IsKeyCodeDown(GDK_Shift_L));
  EXPECT_FALSE(IsKeyCodeDown(60));  // the right Shift key
  Keys("keyup a keyup shift");
  ASSERT_TRUE(PumpUntil([] { return PressedKeys().mQtyItems == 0; }));
  EXPECT_FALSE(IsKeyCodeDown(56));
}

TEST_F(PressedKeysTest, VirtualCodesFindTheirKeys) {
  const struct {
    const char* key;
    uint32_t keyval;
    int32_t code;
  } cases[] = {
      {"a", GDK_a, 0},          // an unshifted letter is found by its capital's code
      {"equal", GDK_equal, 24},
      {"minus", GDK_minus, 27},
      {"backslash", GDK_backslash, 42},
      {"Return", GDK_Return, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    static uint32_t sAwaited;
    sAwaited = c.keyval;
    Keys(std::string("keydown ") + c.key);
    ASSERT_TRUE(PumpUntil([] { return Pressed(sAwaited); }));
    EXPECT_TRUE(IsKeyCodeDown(c.code));
    Keys(std::string("keyup ") + c.key);
    ASSERT_TRUE(PumpUntil([] { return PressedKeys().mQtyItems == 0; }));
    EXPECT_FALSE(IsKeyCodeDown(c.code));
  }
}

// A key is the key pressed: its release takes it out of the set whatever
// value the release names (W pressed, then Shift, then W released as "W").
TEST_F(PressedKeysTest, AKeyIsReleasedWhateverValueItsReleaseNames) {
  const struct {
    const char* keys;
    int32_t code;
  } cases[] = {
      {"keydown w keydown shift keyup w keyup shift", 13},
      {"keydown shift keydown w keyup shift keyup w", 13},
      {"keydown 1 keydown shift keyup 1 keyup shift", 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Keys(c.keys);
    // The last release reaches the snooper after every other key event.
    ASSERT_TRUE(PumpUntil([] { return PressedKeys().mQtyItems == 0; }))
        << PressedKeys().mQtyItems << " keys still held";
    EXPECT_FALSE(IsKeyCodeDown(c.code));
    EXPECT_FALSE(IsKeyCodeDown(56));
  }
}

// A key released while another program has the keyboard is not held for
// good: once the application loses the keyboard (a window's focus-out, as
// every runtime window reports it), the set follows the keyboard itself.
TEST_F(PressedKeysTest, KeysReleasedInAnotherProgramAreNotHeld) {
  gulong out = g_signal_connect(sWindow, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                                  PressedKeysFocusChanged(false);
                                  return FALSE;
                                }),
                                nullptr);
  gulong in = g_signal_connect(sWindow, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                                 PressedKeysFocusChanged(true);
                                 return FALSE;
                               }),
                               nullptr);
  // Another program's window, on a connection of its own.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  ::Window elsewhere = XCreateSimpleWindow(other, DefaultRootWindow(other), 300, 300, 80, 80, 0, 0, 0);
  XMapWindow(other, elsewhere);
  XFlush(other);
  const std::string elsewhereId = std::to_string(elsewhere);

  Keys("keydown ctrl");
  ASSERT_TRUE(PumpUntil([] { return IsKeyCodeDown(59); }));
  ASSERT_EQ(0, xuser::Run("xdotool windowfocus --sync " + elsewhereId + " keyup ctrl").status);
  EXPECT_TRUE(PumpUntil([] { return !IsKeyCodeDown(59); })) << "Control released elsewhere";
  EXPECT_FALSE(asyncModifierKeyGetter(nullptr, 0x1000));

  // Back with the application, keys are followed by their events again.
  Keys("keydown ctrl");
  EXPECT_TRUE(PumpUntil([] { return IsKeyCodeDown(59); }));
  Keys("keyup ctrl");
  EXPECT_TRUE(PumpUntil([] { return PressedKeys().mQtyItems == 0; }));

  XDestroyWindow(other, elsewhere);
  XCloseDisplay(other);
  g_signal_handler_disconnect(sWindow, out);
  g_signal_handler_disconnect(sWindow, in);
}

}  // namespace
