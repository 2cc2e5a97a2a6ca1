// The entry points of MenuItem and MenuBar: life, properties, the child list,
// lookups and the run-time members of menu-item arrays.
#include <deque>

#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/XMenuGTK.h"

namespace {

// Carries the language's calls on menu items over to the node behind each item. Property accessors
// go through Get or Set, which fetch the node and run a small lambda on it; the longer operations
// have helpers of their own, called by the thin extern "C" functions at the end. The initializer
// has to come first, because it creates the node, and the finalizer deletes it. Child lists hold
// runtime objects, not nodes, so each step down the tree goes through MenuOf again and has to
// expect an object without a node.
constexpr const char* kSource = "../Common/menubar";
// Reported together with kSource to tell the failed checks apart. InstallClone uses two numbers:
// 1123 for a nil menuBar and 1123 + 1 = 1124 for a nil installThis.
constexpr int kLookupLine = 455, kInstallLine = 1123, kFinalizerLine = 1184, kInitializerLine = 1200,
              kMenuBarInitializerLine = 1226, kNodeLine = 300;

// The item's node; a nil item raises NilObjectException, a missing node is reported.
Menu* Node(RuntimeObject* item) {
  // Tested before MenuOf, so that a nil item becomes an exception the program can see. Both
  // failures reach the caller as nullptr, which it must test before using the node.
  if (!item) {
    RaiseNilObjectException();
    return nullptr;
  }
  Menu* menu = MenuOf(item);
  if (!menu) ReportFailedAssertion(kSource, kNodeLine, "self->mImp");
  return menu;
}

// The node keeps its own reference, so the caller needs a second one; otherwise its release would
// take away the node's. The count is raised while s still exists, which keeps the storage alive
// even when s is a temporary.
stringStorage* Counted(const string& s) {
  stringStorage::AddReference(s.Storage());
  return s.Storage();
}

RuntimeObject* Counted(RuntimeObject* o) {
  RuntimeLockObject(o);
  return o;
}

// Without a node the answer is Value(), that is nullptr or 0. Callers name Value themselves, since
// it cannot be deduced from the arguments.
template <typename Value, typename Read>
Value Get(RuntimeObject* item, Read read) {
  Menu* menu = Node(item);
  return menu ? read(menu) : Value();
}

template <typename Write>
void Set(RuntimeObject* item, Write write) {
  if (Menu* menu = Node(item)) write(menu);
}

// One body for items and bars: the flag goes to the node's constructor and picks the line number
// of the report.
__attribute__((noinline)) void Initialize(RuntimeObject* item, bool isMenuBar) {
  if (!item) {
    ReportFailedAssertion(kSource, isMenuBar ? kMenuBarInitializerLine : kInitializerLine, "obj");
    return;
  }
  // Frees the node of an earlier initialization. On the first run mImp must already be null,
  // because delete would take anything else for a node.
  delete AsMenuItem(item)->mImp;
  AsMenuItem(item)->mImp = new XMenuGTK(isMenuBar);
}

__attribute__((noinline)) void Finalize(RuntimeObject* item) {
  if (!item) {
    ReportFailedAssertion(kSource, kFinalizerLine, "m");
    return;
  }
  Menu* menu = AsMenuItem(item)->mImp;
  // Cleared before the delete, so that code reaching the item while the node is being destroyed
  // finds no node rather than a half-destroyed one.
  AsMenuItem(item)->mImp = nullptr;
  delete menu;
}

// Looks at direct children only and answers the first match: among File, Edit, Edit the name Edit
// gives 1. Children without a node are passed over, and -1 means not found.
int32_t Position(Menu* menu, const string& name) {
  for (int32_t i = 0; i < menu->ChildCount(); ++i)
    if (Menu* child = MenuOf(menu->ChildAt(i)); child && child->Name().Compare(name) == 0) return i;
  return -1;
}

__attribute__((noinline)) void Insert(RuntimeObject* item, int32_t index, RuntimeObject* child) {
  Menu* menu = Node(item);
  if (!menu) return;
  // An index equal to the count is allowed and appends: with 3 children, 0 to 3 pass, while -1 and
  // 4 raise.
  if (index < 0 || index > menu->ChildCount()) {
    RaiseOutOfBoundsException();
    return;
  }
  // A nil child is ignored only after the range check, so a bad index raises even then.
  if (child) menu->InsertChild(child, index);
}

__attribute__((noinline)) void RemoveIndex(RuntimeObject* item, int32_t index) {
  // Unlike in Insert, the index is not checked here; the range is left to the node's
  // RemoveChildAt.
  if (Menu* menu = Node(item)) menu->RemoveChildAt(index);
}

__attribute__((noinline)) void RemoveByName(RuntimeObject* item, stringStorage* name) {
  Menu* menu = Node(item);
  if (!menu) return;
  int32_t position = Position(menu, string(name));
  if (position >= 0) menu->RemoveChild(menu->ChildAt(position));
}

__attribute__((noinline)) void Swap(RuntimeObject* item, stringStorage* name, RuntimeObject* swapWith) {
  Menu* menu = Node(item);
  if (!menu) return;
  int32_t position = Position(menu, string(name));
  // An unknown name changes nothing and raises nothing.
  if (position < 0) return;
  // Refused before the removal, so that a refused swap leaves the menu as it was.
  if (swapWith && MenuOf(swapWith) && menu->InSubtreeOf(swapWith)) {
    // Placing swapWith under a menu that lies in its own subtree would close the tree into a loop.
    RaiseNewException(GetInvalidParentExceptionDefinition());
    return;
  }
  // Removal comes first, so the freed position is the one to fill: in File, Edit, Help, swapping
  // Edit removes position 1 and inserts there, giving File, new item, Help.
  menu->RemoveChildAt(position);
  if (swapWith) menu->InsertChild(swapWith, position);
}

// Depth-first: a child is tested, then everything below it, and only then its next sibling. The
// starting menu itself is not tested.
RuntimeObject* LookupIn(Menu* menu, const string& name, int32_t index) {
  for (int32_t i = 0; i < menu->ChildCount(); ++i) {
    RuntimeObject* child = menu->ChildAt(i);
    Menu* node = MenuOf(child);
    if (!node) {
      ReportFailedAssertion(kSource, kLookupLine, "item");
      continue;
    }
    // Name and Index must both match. The reference is added here alone; the callers up the
    // recursion pass the result on as it is, so it is counted once.
    if (node->Index() == index && node->Name().Compare(name) == 0) return Counted(child);
    if (RuntimeObject* found = LookupIn(node, name, index)) return found;
  }
  return nullptr;
}

__attribute__((noinline)) RuntimeObject* Lookup(RuntimeObject* item, stringStorage* name, int32_t index) {
  // Goes round Node on purpose of its contract: a nil item, a nil name or a missing node simply
  // means nothing found.
  Menu* menu = item && name ? MenuOf(item) : nullptr;
  return menu ? LookupIn(menu, string(name), index) : nullptr;
}

// Breadth-first over the bar: in the first node that has children named like
// the new item, it joins them after the last with the next free Index.
__attribute__((noinline)) void InstallClone(RuntimeObject* menuBar, RuntimeObject* installThis) {
  if (!menuBar || !installThis) {
    ReportFailedAssertion(kSource, menuBar ? kInstallLine + 1 : kInstallLine, menuBar ? "installThis" : "menuBar");
    return;
  }
  // Ends quietly without a node on either side; the later uses of installThis's node rely on this
  // test.
  if (!MenuOf(menuBar) || !MenuOf(installThis)) return;
  const string key = MenuOf(installThis)->Name();
  // The queue holds the items still to visit, and held those already visited. Each entry carries
  // one lock, taken when it was queued and handed on when it moves to held.
  std::deque<RuntimeObject*> queue;
  std::deque<RuntimeObject*> held;
  queue.push_back(Counted(menuBar));
  bool installed = false;
  while (!queue.empty() && !installed) {
    RuntimeObject* node = queue.front();
    queue.pop_front();
    held.push_back(node);
    Menu* menu = MenuOf(node);
    // Both start afresh for each menu. The new Index is one above the highest seen in the run: 0,
    // 1 and 4 give 5, so gaps are not filled, and negative ones leave it at 0.
    int32_t next = 0;
    bool inRun = false;
    for (int32_t i = 0; menu && i < menu->ChildCount() && !installed; ++i) {
      Menu* child = MenuOf(menu->ChildAt(i));
      if (!child) continue;
      if (child->Name().Compare(key) == 0) {
        inRun = true;
        if (child->Index() + 1 > next) next = child->Index() + 1;
      } else if (inRun) {
        // Reached at the first child of another name after the run. With New, Recent 0, Recent 1,
        // Quit and the key Recent, i is 3 at Quit and next is 2, so the new item goes in before
        // Quit with Index 2.
        MenuOf(installThis)->SetIndex(next);
        menu->InsertChild(installThis, i);
        installed = true;
      }
      // After an insertion position i holds the new item itself, which must not be queued; hence
      // the test of installed.
      if (!installed && child->ChildCount() > 0) queue.push_back(Counted(menu->ChildAt(i)));
    }
    // The run reached the end of the list, so no other child stopped it and the new item goes
    // last.
    if (!installed && inRun) {
      MenuOf(installThis)->SetIndex(next);
      menu->AppendChild(installThis);
      installed = true;
    }
  }
  // Finding a place ends the walk early, so the queue may still hold locked items; both lists must
  // be released, also when no place was found.
  for (RuntimeObject* o : queue) RuntimeUnlockObject(o);
  for (RuntimeObject* o : held) RuntimeUnlockObject(o);
}

// Goes through the public setters, so their nil check covers the constructor too.
__attribute__((noinline)) void Construct(RuntimeObject* item, stringStorage* text, RuntimeObject* tag) {
  RuntimeMenuItemTextSetter(item, 0, text);
  RuntimeMenuItemTagSetter(item, 0, tag);
}

}  // namespace

extern "C" {

void MenuItemInitializer(RuntimeObject* item) { Initialize(item, false); }
void MenuBarInitializer(RuntimeObject* item) { Initialize(item, true); }
void MenuItemFinalizer(RuntimeObject* item) { Finalize(item); }

stringStorage* RuntimeMenuItemNameGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](Menu* m) { return Counted(m->Name()); });
}
void RuntimeMenuItemNameSetter(RuntimeObject* item, int32_t, stringStorage* value) {
  Set(item, [value](Menu* m) { m->SetName(string(value)); });
}
int32_t RuntimeMenuItemIndexGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return m->Index(); });
}
void RuntimeMenuItemIndexSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetIndex(value); });
}
RuntimeObject* RuntimeMenuItemTagGetter(RuntimeObject* item, int32_t) {
  return Get<RuntimeObject*>(item, [](Menu* m) { return Counted(m->Tag()); });
}
void RuntimeMenuItemTagSetter(RuntimeObject* item, int32_t, RuntimeObject* value) {
  Set(item, [value](Menu* m) { m->SetTag(value); });
}
stringStorage* RuntimeMenuItemBalloonHelpGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](Menu* m) { return Counted(m->BalloonHelp()); });
}
void RuntimeMenuItemBalloonHelpSetter(RuntimeObject* item, int32_t, stringStorage* value) {
  Set(item, [value](Menu* m) { m->SetBalloonHelp(string(value)); });
}
stringStorage* RuntimeMenuItemDisabledHelpGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](Menu* m) { return Counted(m->DisabledHelp()); });
}
void RuntimeMenuItemDisabledHelpSetter(RuntimeObject* item, int32_t, stringStorage* value) {
  Set(item, [value](Menu* m) { m->SetDisabledHelp(string(value)); });
}
stringStorage* RuntimeMenuItemTextGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](Menu* m) { return Counted(m->Text()); });
}
void RuntimeMenuItemTextSetter(RuntimeObject* item, int32_t, stringStorage* value) {
  Set(item, [value](Menu* m) { m->SetText(string(value)); });
}
int32_t RuntimeMenuItemCheckedGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->IsChecked()); });
}
void RuntimeMenuItemCheckedSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetChecked(value != 0); });
}
int32_t RuntimeMenuItemEnabledGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->IsEnabled()); });
}
void RuntimeMenuItemEnabledSetter(RuntimeObject* item, int32_t, int32_t value) {
  // The node has two separate calls for this state instead of a setter with a flag.
  Set(item, [value](Menu* m) {
    if (value) m->Enable();
    else m->Disable();
  });
}
int32_t RuntimeMenuItemVisibleGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->IsVisible()); });
}
void RuntimeMenuItemVisibleSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetVisible(value != 0); });
}
stringStorage* RuntimeMenuItemCommandKeyGetter(RuntimeObject* item, int32_t) {
  return Get<stringStorage*>(item, [](Menu* m) { return Counted(m->CommandKey()); });
}
void RuntimeMenuItemCommandKeySetter(RuntimeObject* item, int32_t, stringStorage* value) {
  Set(item, [value](Menu* m) { m->SetCommandKey(string(value)); });
}
int32_t RuntimeMenuItemBoldGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->IsBold()); });
}
void RuntimeMenuItemBoldSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetBold(value != 0); });
}
int32_t RuntimeMenuItemItalicsGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->IsItalic()); });
}
void RuntimeMenuItemItalicsSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetItalic(value != 0); });
}
int32_t RuntimeMenuItemUnderlineGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->IsUnderline()); });
}
void RuntimeMenuItemUnderlineSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetUnderline(value != 0); });
}
int32_t RuntimeMenuItemAutoEnableGetter(RuntimeObject* item, int32_t) {
  return Get<int32_t>(item, [](Menu* m) { return int32_t(m->AutoEnables()); });
}
void RuntimeMenuItemAutoEnableSetter(RuntimeObject* item, int32_t, int32_t value) {
  Set(item, [value](Menu* m) { m->SetAutoEnable(value != 0); });
}
RuntimeObject* RuntimeMenuItemEnabledIconGetter(RuntimeObject* item, int32_t) {
  return Get<RuntimeObject*>(item, [](Menu* m) { return Counted(m->EnabledIcon()); });
}
void RuntimeMenuItemEnabledIconSetter(RuntimeObject* item, int32_t, RuntimeObject* value) {
  Set(item, [value](Menu* m) { m->SetEnabledIcon(value); });
}
RuntimeObject* RuntimeMenuItemDisabledIconGetter(RuntimeObject* item, int32_t) {
  return Get<RuntimeObject*>(item, [](Menu* m) { return Counted(m->DisabledIcon()); });
}
void RuntimeMenuItemDisabledIconSetter(RuntimeObject* item, int32_t, RuntimeObject* value) {
  Set(item, [value](Menu* m) { m->SetDisabledIcon(value); });
}

void RuntimeEnableMenu(RuntimeObject* item) { RuntimeMenuItemEnabledSetter(item, 0, 1); }
void RuntimeCloseMenuItem(RuntimeObject*) {}
RuntimeObject* RuntimeMenuItemItem(RuntimeObject* item, int32_t index) {
  // Passed on without Counted, unlike the property getters: the reference is whatever GetChild
  // answers with. The same holds for FindChildByName below.
  return Get<RuntimeObject*>(item, [index](Menu* m) { return m->GetChild(index); });
}
int32_t RuntimeMenuItemCount(RuntimeObject* item) {
  return Get<int32_t>(item, [](Menu* m) { return m->ChildCount(); });
}
RuntimeObject* RuntimeMenuItemChild(RuntimeObject* item, stringStorage* name) {
  return Get<RuntimeObject*>(item, [name](Menu* m) { return m->FindChildByName(string(name)); });
}
void RuntimeMenuItemAppend(RuntimeObject* item, RuntimeObject* child) {
  Set(item, [child](Menu* m) {
    // The node is fetched first, so a nil item raises even when the child is nil and nothing would
    // be appended.
    if (child) m->AppendChild(child);
  });
}
void RuntimeMenuItemInsert(RuntimeObject* item, int32_t index, RuntimeObject* child) { Insert(item, index, child); }
void RuntimeMenuItemRemoveIndex(RuntimeObject* item, int32_t index) { RemoveIndex(item, index); }
void RuntimeMenuItemRemoveItem(RuntimeObject* item, RuntimeObject* child) {
  Set(item, [child](Menu* m) {
    if (child) m->RemoveChild(child);
  });
}
void RuntimeMenuItemRemoveByName(RuntimeObject* item, stringStorage* name) { RemoveByName(item, name); }
RuntimeObject* RuntimeMenuItemLookup(RuntimeObject* item, stringStorage* name) {
  // Matches only items whose Index is kNoMenuIndex; an array element with Index 0 is found through
  // RuntimeMenuItemLookupArray instead.
  return Lookup(item, name, kNoMenuIndex);
}
RuntimeObject* RuntimeMenuItemLookupArray(RuntimeObject* item, stringStorage* name, int32_t index) {
  return Lookup(item, name, index);
}
// Nothing is left to do, as the node comes from MenuItemInitializer.
void RuntimeMenuItemDefaultConstructor(RuntimeObject*) {}
void MenuItemConstructor(RuntimeObject* item, stringStorage* text, RuntimeObject* tag) { Construct(item, text, tag); }
void RuntimeMenuItemSwap(RuntimeObject* item, stringStorage* name, RuntimeObject* swapWith) {
  Swap(item, name, swapWith);
}
void MenuBarInstallClone(RuntimeObject* menuBar, RuntimeObject* installThis) { InstallClone(menuBar, installThis); }

}  // extern "C"
