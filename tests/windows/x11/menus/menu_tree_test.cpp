// The menu tree: a node's defaults, the counted child list, lookups by name,
// the members of menu-item arrays installed at run time, and what a node
// releases when it goes.
#include <string>

#include "runtime/arrays/array_test_support.h"
#include "windows/x11/menus/menu_fixture.h"

namespace menus {
namespace {

class MenuTreeTest : public MenuFixture {};

std::string ChildNames(RuntimeObject* item) {
  std::string names;
  for (int32_t i = 0; i < MenuOf(item)->ChildCount(); ++i) {
    Menu* child = MenuOf(MenuOf(item)->ChildAt(i));
    names += (names.empty() ? "" : ",") + std::string(child->Name().CString());
    if (child->Index() != kNoMenuIndex) names += std::to_string(child->Index());
  }
  return names;
}

TEST_F(MenuTreeTest, NewNodeDefaults) {
  Menu node;
  EXPECT_TRUE(node.IsEnabled());
  EXPECT_TRUE(node.IsVisible());
  EXPECT_TRUE(node.AutoEnables());
  EXPECT_FALSE(node.IsChecked());
  EXPECT_EQ(node.Index(), -2147483647 - 1);
  EXPECT_TRUE(node.Text().IsEmpty());
  EXPECT_TRUE(node.Name().IsEmpty());
  EXPECT_EQ(node.ChildCount(), 0);
}

TEST_F(MenuTreeTest, ChildListCountsAndRanges) {
  RuntimeObject* menu = Item("File");
  RuntimeObject* a = Item("A");
  RuntimeObject* b = Item("B");
  RaisedExceptions raised;
  M(menu)->AppendChild(a);
  M(menu)->AppendChild(b);
  M(menu)->InsertChild(a, 1);
  EXPECT_EQ(ChildNames(menu), "A,A,B");
  EXPECT_EQ(a->refCount, 3);

  // GetChild at the count raises and changes nothing.
  EXPECT_EQ(M(menu)->GetChild(3), nullptr);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException"}));
  EXPECT_EQ(ChildNames(menu), "A,A,B");

  // The base node's RemoveChild drops every entry of the object, one reference each.
  Menu plain;
  plain.AppendChild(a);
  plain.AppendChild(b);
  plain.AppendChild(a);
  EXPECT_EQ(a->refCount, 5);
  plain.RemoveChild(a);
  EXPECT_EQ(plain.ChildCount(), 1);
  EXPECT_EQ(a->refCount, 3);

  // FindChildByName ignores case and counts its answer.
  RuntimeObject* found = M(menu)->FindChildByName(string("b"));
  EXPECT_EQ(found, b);
  RuntimeUnlockObject(found);
  EXPECT_EQ(M(menu)->FindChildByName(string("C")), nullptr);

  // The language's Insert checks its range before the item.
  RuntimeMenuItemInsert(menu, 4, b);
  RuntimeMenuItemRemoveIndex(menu, 3);
  EXPECT_EQ(raised.Take(), (Names{"OutOfBoundsException", "OutOfBoundsException"}));
  RuntimeMenuItemInsert(menu, 3, nullptr);
  RuntimeMenuItemInsert(menu, 3, b);
  EXPECT_EQ(ChildNames(menu), "A,A,B,B");
  RuntimeMenuItemRemoveItem(menu, b);  // the first occurrence
  EXPECT_EQ(ChildNames(menu), "A,A,B");
  RuntimeMenuItemItem(nullptr, 0);
  EXPECT_EQ(raised.Take(), (Names{"NilObjectException"}));
}

TEST_F(MenuTreeTest, DestroyingNodeReleasesChildrenTagAndIconsOnce) {
  RuntimeObject* menu = ObjectDefinition::NewInstance(GetMenuItemDefinition());
  RuntimeObject* child = Item("Child");
  RuntimeObject* tag = Item("Tag");
  RuntimeObject* icon = Item("IconStandIn");
  M(menu)->AppendChild(child);
  Menu* node = M(menu);
  node->Menu::SetTag(tag);
  node->Menu::SetEnabledIcon(icon);
  node->Menu::SetDisabledIcon(icon);
  EXPECT_EQ(child->refCount, 2);
  EXPECT_EQ(tag->refCount, 2);
  EXPECT_EQ(icon->refCount, 3);
  RuntimeUnlockObject(menu);
  EXPECT_EQ(child->refCount, 1);
  EXPECT_EQ(tag->refCount, 1);
  EXPECT_EQ(icon->refCount, 1);
}

TEST_F(MenuTreeTest, LookupByNameAndIndex) {
  RuntimeObject* bar = Bar();
  RuntimeObject* file = Item("File");
  RuntimeObject* zero = Item("Recent0", "Recent");
  RuntimeObject* plain = Item("Open", "Open");
  M(zero)->SetIndex(0);
  M(bar)->AppendChild(file);
  M(file)->AppendChild(zero);
  M(file)->AppendChild(plain);
  string recent("recent"), open("OPEN");
  EXPECT_EQ(RuntimeMenuItemLookup(bar, recent.Storage()), nullptr);
  RuntimeObject* found = RuntimeMenuItemLookupArray(bar, recent.Storage(), 0);
  EXPECT_EQ(found, zero);
  RuntimeUnlockObject(found);
  found = RuntimeMenuItemLookup(bar, open.Storage());
  EXPECT_EQ(found, plain);
  RuntimeUnlockObject(found);
}

TEST_F(MenuTreeTest, InstallCloneJoinsTheArrayAfterItsLastMember) {
  RuntimeObject* bar = Bar();
  RuntimeObject* file = Item("File");
  RuntimeObject* recent0 = Item("r0", "Recent");
  RuntimeObject* recent1 = Item("r1", "Recent");
  RuntimeObject* quit = Item("Quit");
  M(recent0)->SetIndex(0);
  M(recent1)->SetIndex(1);
  M(bar)->AppendChild(file);
  for (RuntimeObject* o : {recent0, recent1, quit}) M(file)->AppendChild(o);
  MenuBarInstallClone(bar, Item("r2", "Recent"));
  EXPECT_EQ(ChildNames(file), "Recent0,Recent1,Recent2,Quit");
  // Named children that end the menu: appended.
  M(file)->RemoveChildAt(3);
  MenuBarInstallClone(bar, Item("r3", "recent"));
  EXPECT_EQ(ChildNames(file), "Recent0,Recent1,Recent2,recent3");
  // No item of that name: nothing installed.
  MenuBarInstallClone(bar, Item("x", "Missing"));
  EXPECT_EQ(M(file)->ChildCount(), 4);
}

// An item put into itself or anywhere below itself would make every copy of
// the menu copy that subtree again without end: each way of asking for it is
// refused with InvalidParentException, leaving the counts as they were.
TEST_F(MenuTreeTest, AnItemIsNoChildOfItsOwnSubtree) {
  const struct {
    const char* name;
    void (*put)(RuntimeObject* top, RuntimeObject* middle, RuntimeObject* bottom);
  } cases[] = {
      {"Append into itself", [](RuntimeObject* top, RuntimeObject*, RuntimeObject*) { RuntimeMenuItemAppend(top, top); }},
      {"Insert into itself",
       [](RuntimeObject* top, RuntimeObject*, RuntimeObject*) { RuntimeMenuItemInsert(top, 0, top); }},
      {"Append into its child",
       [](RuntimeObject* top, RuntimeObject* middle, RuntimeObject*) { RuntimeMenuItemAppend(middle, top); }},
      {"Insert into a grandchild",
       [](RuntimeObject* top, RuntimeObject*, RuntimeObject* bottom) { RuntimeMenuItemInsert(bottom, 0, top); }},
      {"Swap into its child",
       [](RuntimeObject*, RuntimeObject* middle, RuntimeObject* bottom) {
         RuntimeMenuItemSwap(bottom, string("Leaf").Storage(), middle);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RuntimeObject* top = Item("Top");
    RuntimeObject* middle = Item("Middle");
    RuntimeObject* bottom = Item("Bottom");
    M(top)->AppendChild(middle);
    M(middle)->AppendChild(bottom);
    M(bottom)->AppendChild(Item("Leaf"));
    const int32_t counts[] = {top->refCount, middle->refCount, bottom->refCount};
    RaisedExceptions raised;
    c.put(top, middle, bottom);
    EXPECT_EQ(raised.Take(), (Names{"InvalidParentException"}));
    EXPECT_EQ(ChildNames(top), "Middle");
    EXPECT_EQ(ChildNames(middle), "Bottom");
    EXPECT_EQ(ChildNames(bottom), "Leaf");
    EXPECT_EQ(top->refCount, counts[0]);
    EXPECT_EQ(middle->refCount, counts[1]);
    EXPECT_EQ(bottom->refCount, counts[2]);
  }
  // One item under two parents is no cycle.
  RuntimeObject* shared = Item("Shared");
  RuntimeObject* left = Item("Left");
  RuntimeObject* right = Item("Right");
  RaisedExceptions raised;
  RuntimeMenuItemAppend(left, shared);
  RuntimeMenuItemAppend(right, shared);
  RuntimeMenuItemAppend(left, right);
  EXPECT_EQ(raised.Take(), Names{});
  EXPECT_EQ(ChildNames(left), "Shared,Right");
}

}  // namespace
}  // namespace menus
