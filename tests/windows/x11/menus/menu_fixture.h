// Menu items made through their class for the tests of the menu tree and the
// GTK menus, released after each test; the live-object count must come back.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "runtime/objects/RuntimeObject.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/XMenuGTK.h"

namespace menus {

class MenuFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    mLiveBefore = GetLiveObjectCount();
  }
  void TearDown() override {
    for (size_t i = mItems.size(); i-- > 0;) RuntimeUnlockObject(mItems[i]);
    mItems.clear();
    EXPECT_EQ(GetLiveObjectCount(), mLiveBefore);
  }
  // A MenuItem (or MenuBar) with the text and name, released after the test.
  RuntimeObject* Item(const char* text, const char* name = nullptr, bool bar = false) {
    RuntimeObject* item = ObjectDefinition::NewInstance(bar ? GetMenuBarDefinition() : GetMenuItemDefinition());
    MenuOf(item)->SetText(string(text));
    MenuOf(item)->SetName(string(name ? name : text));
    mItems.push_back(item);
    return item;
  }
  RuntimeObject* Bar() { return Item("", "MenuBar", true); }
  static Menu* M(RuntimeObject* item) { return MenuOf(item); }
  static XMenuGTK* X(RuntimeObject* item) { return XMenuOf(item); }

  std::vector<RuntimeObject*> mItems;
  int32_t mLiveBefore = 0;
};

}  // namespace menus
