// Window objects of the test window class with test controls on them, shown
// through their native windows, for the tests of the window views and the
// control services. Everything made is closed and released after each test.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "runtime/objects/GenericAccessors.h"
#include "support/TestClasses.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObjectEvents.h"
#include "windows/x11/pane_fixture.h"

namespace views {

// Gives the object its own handler of the event.
inline void Install(RuntimeObject* o, const char* event, void* handler) {
  string name(event);
  RuntimeInstallInstanceEventHandler(o, name.Storage(), handler);
}

// Window objects of the test window class and test controls made by a test,
// closed and released by Release.
class WindowObjects {
 protected:
  void Release() {
    for (RuntimeObject* w : mWindows) {
      if (AsWindowObject(w)->imp) TryCloseWindow(w, false);
      RuntimeUnlockObject(w);
    }
    for (RuntimeObject* c : mControls) RuntimeUnlockObject(c);
    mWindows.clear();
    mControls.clear();
  }

  // A window object (not shown yet) with its content at (left, top).
  RuntimeObject* NewWindow(int left, int top, int width, int height, int32_t frame = 0) {
    RuntimeObject* w = ObjectDefinition::NewInstance(GetTestWindowDefinition());
    VQ::SetRect(&AsWindowObject(w)->bounds, int16_t(left), int16_t(top), int16_t(left + width),
                int16_t(top + height));
    AsWindowObject(w)->frame = frame;
    mWindows.push_back(w);
    return w;
  }
  // A visible, enabled test control registered with the window.
  RuntimeObject* AddControl(RuntimeObject* w, const char* name, int left, int top, int width, int height) {
    RuntimeObject* c = ObjectDefinition::NewInstance(GetTestControlDefinition());
    string n(name);
    stringSetter(c, int32_t(offsetof(ControlObject, name)), n.Storage());
    AsControl(c)->visible = AsControl(c)->enabled = 1;
    VQ::SetRect(&AsControl(c)->bounds, int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height));
    TestWindowAddControl(w, c);
    mControls.push_back(c);
    return c;
  }

  std::vector<RuntimeObject*> mWindows;
  std::vector<RuntimeObject*> mControls;
};

class ViewFixture : public testing::Test, protected WindowObjects {
 protected:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void TearDown() override {
    Release();
    panes::Pump();
  }

  // Makes the native window and waits until GTK has shown it.
  RuntimeViewWindow* Show(RuntimeObject* w) {
    CreateWindowImp(w);
    RuntimeViewWindow* view = AsWindowObject(w)->imp;
    SyncAllWindows();
    panes::PumpUntil([&] { return view->GetGdkWindow() != nullptr; });
    return view;
  }
};

}  // namespace views
