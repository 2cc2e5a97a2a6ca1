// The Toolbar, ToolItem and ToolButton classes without a display: their sizes,
// the items' first values, the toolbar's list before it has a pane (Item hands
// out a reference, Remove outside the list does nothing, Insert outside it
// raises), the mapping of list indexes to the pane's (only ToolButtons have
// widgets), and the references the finalizer gives back.
#include <gtest/gtest.h>

#include <vector>

#include "controls/toolbar/ToolbarObjects.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "support/RaiseCapture.h"
#include "windows/Windows.h"

namespace toolbar_class_test {

class ToolbarClass : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitIntrinsicClasses();
    RegisterControlClasses();
  }
  static RuntimeObject* NewButton() { return ObjectDefinition::NewInstance(GetToolButtonDefinition()); }
  static RuntimeObject* NewPlainItem() { return ObjectDefinition::NewInstance(GetToolItemDefinition()); }
  static RuntimeObject* NewToolbar() { return ObjectDefinition::NewInstance(GetToolbarDefinition()); }
};

TEST_F(ToolbarClass, SizesAndFirstValues) {
#if defined(__i386__)
  // The sizes compiled subclasses place their fields after.
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(GetToolbarDefinition())->instanceSize, 128);
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(GetToolItemDefinition())->instanceSize, 48);
  EXPECT_EQ(ObjectDefinition::GetRuntimeClass(GetToolButtonDefinition())->instanceSize, 72);
#endif
  RuntimeObject* button = NewButton();
  EXPECT_EQ(AsToolItem(button)->enabled, 1);
  EXPECT_EQ(AsToolButton(button)->style, kToolStylePushButton);
  EXPECT_TRUE(IsToolButtonObject(button));
  RuntimeObject* plain = NewPlainItem();
  EXPECT_FALSE(IsToolButtonObject(plain));
  RuntimeUnlockObject(button);
  RuntimeUnlockObject(plain);
}

TEST_F(ToolbarClass, ListIndexesMapToTheButtonsBeforeThem) {
  RuntimeObject* toolbar = NewToolbar();
  std::vector<RuntimeObject*> items = {NewButton(), NewPlainItem(), NewButton(), NewPlainItem(), NewButton()};
  for (RuntimeObject* item : items) ToolbarAppendItem(toolbar, item);
  const int32_t expected[] = {0, 1, 1, 2, 2, 3};
  for (int32_t i = 0; i <= 5; ++i) EXPECT_EQ(ToolbarPaneIndex(toolbar, i), expected[i]) << "list index " << i;
  RuntimeUnlockObject(toolbar);
  for (RuntimeObject* item : items) RuntimeUnlockObject(item);
}

TEST_F(ToolbarClass, TheListBeforeThePane) {
  RuntimeObject* toolbar = NewToolbar();
  RuntimeObject* a = NewButton();
  RuntimeObject* b = NewPlainItem();
  RuntimeObject* c = NewButton();
  ToolbarAppendItem(toolbar, a);
  ToolbarAppendItem(toolbar, c);
  ToolbarInsertItem(toolbar, 1, b);
  EXPECT_EQ(ToolbarItemCount(toolbar), 3);
  EXPECT_EQ(b->refCount, 2) << "the list holds one reference";
  RuntimeObject* got = ToolbarGetItem(toolbar, 1);
  EXPECT_EQ(got, b);
  EXPECT_EQ(b->refCount, 3) << "Item hands out one reference";
  RuntimeUnlockObject(got);
  EXPECT_EQ(ToolbarGetItem(toolbar, 3), nullptr);
  EXPECT_EQ(ToolbarGetItem(toolbar, -1), nullptr);
  ToolbarRemoveItem(toolbar, 7);
  EXPECT_EQ(ToolbarItemCount(toolbar), 3);
  {
    RaiseCapture capture;
    ToolbarInsertItem(toolbar, 4, a);
    ToolbarInsertItem(toolbar, -1, a);
    EXPECT_EQ(capture.classNames(), (std::vector<std::string>{"OutOfBoundsException", "OutOfBoundsException"}));
  }
  EXPECT_EQ(ToolbarItemCount(toolbar), 3);
  ToolbarRemoveItem(toolbar, 1);
  EXPECT_EQ(b->refCount, 1);
  got = ToolbarGetItem(toolbar, 1);
  EXPECT_EQ(got, c) << "the items above move down";
  RuntimeUnlockObject(got);
  RuntimeUnlockObject(toolbar);
  EXPECT_EQ(a->refCount, 1) << "the finalizer releases every item";
  EXPECT_EQ(c->refCount, 1);
  for (RuntimeObject* item : {a, b, c}) RuntimeUnlockObject(item);
}

}  // namespace toolbar_class_test
