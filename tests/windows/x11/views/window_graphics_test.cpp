// The Graphics property of a window object across a close: the cached object
// must not keep pointing into the closed native window (a kept one draws
// nothing), and a window shown again answers a new object over its new native
// window. Run natively, AddressSanitizer reports any drawing into a freed window.
#include <gtest/gtest.h>

#include "graphics/context/Graphics.h"
#include "graphics/language/GraphicsObject.h"
#include "windows/GtkDefaults.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/x11/pane_fixture.h"

namespace {

class WindowGraphics : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    InitGtkDefaults();
    mWindow = ObjectDefinition::NewInstance(GetWindowDefinition());
    ASSERT_NE(AsWindowObject(mWindow)->imp, nullptr);
    RuntimeShowWindow(mWindow);
    Shown();
  }
  // Waits until GTK has shown the native window: its drawing contexts need it.
  RuntimeViewWindow* Shown() {
    RuntimeViewWindow* view = AsWindowObject(mWindow)->imp;
    SyncAllWindows();
    panes::PumpUntil([&] { return view->GetGdkWindow() != nullptr; });
    return view;
  }
  void TearDown() override {
    RuntimeCloseWindow(mWindow);
    RuntimeUnlockObject(mWindow);
    panes::Pump();
  }
  RuntimeObject* mWindow = nullptr;
};

TEST_F(WindowGraphics, CachedWhileOpenDetachedByCloseAndNewAfterReopening) {
  RuntimeObject* kept = windowGraphicsGetter(mWindow, 0);
  RuntimeObject* again = windowGraphicsGetter(mWindow, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept, again);
  EXPECT_EQ(GraphicsContextOf(kept)->OwnerPane(), static_cast<Pane*>(AsWindowObject(mWindow)->imp));
  RuntimeUnlockObject(again);

  RuntimeCloseWindow(mWindow);
  panes::Pump();
  EXPECT_EQ(AsWindowObject(mWindow)->imp, nullptr);
  EXPECT_EQ(AsWindowObject(mWindow)->graphics, nullptr);
  EXPECT_EQ(GraphicsContextOf(kept), nullptr);
  RuntimeGraphicsFillRect(kept, 0, 0, 20, 20);  // nothing to draw into: no report, no drawing
  EXPECT_EQ(windowGraphicsGetter(mWindow, 0), nullptr);

  RuntimeShowAsWindow(mWindow);
  ASSERT_NE(AsWindowObject(mWindow)->imp, nullptr);
  RuntimeViewWindow* view = Shown();
  RuntimeObject* fresh = windowGraphicsGetter(mWindow, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, kept);
  EXPECT_EQ(GraphicsContextOf(fresh)->OwnerPane(), static_cast<Pane*>(view));
  RuntimeGraphicsFillRect(fresh, 0, 0, 20, 20);
  RuntimeUnlockObject(fresh);
  RuntimeUnlockObject(kept);
}

}  // namespace
