// The menu-enabling pass and the lookup of a menu item by name in the front
// window's menu bar.
#include "windows/menus/MenuEnabling.h"

#include <vector>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/loop/MainLoop.h"
#include "windows/menus/MenuDispatch.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/views/ModalLoop.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowObjectEvents.h"

namespace {

constexpr const char* kSource = "../Common/runmenu";

ApplicationObject* App() { return reinterpret_cast<ApplicationObject*>(gRuntimeGlobals.gApplicationObject); }

StringMap<void*>* FocusedControlHandlers() {
  SubPane* focus = GetFocusPane();
  ControlObject* c = focus ? focus->RunControl() : nullptr;
  return c ? static_cast<StringMap<void*>*>(c->menuHandlers) : nullptr;
}

// What enables an auto-enable item: a menu handler of its name along the focus
// chain (the maps there are, looked for once a pass), or an Action of its own.
struct AutoEnablers {
  StringMap<void*>* maps[3];
  int32_t mapCount;
  const ObjectHook* action;

  void AddMap(StringMap<void*>* map) {
    if (map) maps[mapCount++] = map;
  }
};

bool AutoEnabled(RuntimeObject* item, Menu* menu, const AutoEnablers& by) {
  if (!menu->AutoEnables()) return false;
  for (int32_t i = 0; i < by.mapCount; ++i)
    if (by.maps[i]->HasEntry(menu->Name())) return true;
  return GetEventHandler(item, by.action) != nullptr;
}

// Parent before children, each item given its state once: enabled when it has
// children or (with auto-enabling) something enables it, else disabled. An
// item that already shows that state is left as it is. Nothing here runs
// compiled code, so the walk holds no references.
void SetEnabledStates(RuntimeObject* item, const AutoEnablers* by) {
  Menu* menu = MenuOf(item);
  if (!menu) {
    ReportFailedAssertion(kSource, 40, "item");
    return;
  }
  const int32_t children = menu->ChildCount();
  if (children > 0 || (by && AutoEnabled(item, menu, *by)))
    menu->Enable();
  else
    menu->Disable();
  for (int32_t i = 0; i < children; ++i) SetEnabledStates(menu->ChildAt(i), by);
}

// The item is held by the caller. A child without children and without an
// EnableMenu handler runs no code and is passed by without a reference.
void FireEnableMenuEventsHeld(RuntimeObject* item, const ObjectHook* enableMenuHook) {
  if (auto enableMenu = reinterpret_cast<void (*)(RuntimeObject*)>(GetEventHandler(item, enableMenuHook)))
    enableMenu(item);
  // A handler may change the children: the count is read again for every
  // child, and each is held while its turn runs.
  for (int32_t i = 0;; ++i) {
    Menu* menu = MenuOf(item);
    if (!menu || i >= menu->ChildCount()) return;
    RuntimeObject* child = menu->ChildAt(i);
    Menu* childMenu = MenuOf(child);
    if (!childMenu) {
      ReportFailedAssertion(kSource, 80, "item->mImp");
      continue;
    }
    if (childMenu->ChildCount() == 0 && !GetEventHandler(child, enableMenuHook)) continue;
    RuntimeLockObject(child);
    FireEnableMenuEventsHeld(child, enableMenuHook);
    RuntimeUnlockObject(child);
  }
}

}  // namespace

void ResetMenuItemTree(RuntimeObject* item) { SetEnabledStates(item, nullptr); }

void ResetAndAutoEnableMenuItems(RuntimeObject* menuBar, Window* window) {
  RuntimeObject* object = WindowObjectOf(window);
  AutoEnablers by = {{}, 0, MenuItemEventHook(kMenuItemAction)};
  by.AddMap(FocusedControlHandlers());
  by.AddMap(object ? AsWindowObject(object)->menuHandlers : nullptr);
  by.AddMap(App() ? App()->mMenuHandlers : nullptr);
  SetEnabledStates(menuBar, &by);
}

void FireEnableMenuEvents(RuntimeObject* item) {
  Menu* menu = MenuOf(item);
  if (!item || !menu) {
    ReportFailedAssertion(kSource, item ? 80 : 79, item ? "item->mImp" : "item");
    return;
  }
  RuntimeLockObject(item);
  FireEnableMenuEventsHeld(item, MenuItemEventHook(kMenuItemEnableMenu));
  RuntimeUnlockObject(item);
}

void EnableMenuItemsForWindow(bool skip, Window* window) {
  if (!window) window = GetFrontRuntimeWindow();
  RuntimeObject* object = WindowObjectOf(window);
  if (object) RuntimeLockObject(object);
  RuntimeObject* menuBar = object ? AsWindowObject(object)->menuBar : App() ? App()->menuBar : nullptr;
  if (menuBar) {
    RuntimeLockObject(menuBar);
    if (skip) {
      ResetMenuItemTree(menuBar);
    } else {
      ResetAndAutoEnableMenuItems(menuBar, window);
      FireEnableMenuEvents(menuBar);
    }
    RuntimeUnlockObject(menuBar);
  }
  if (SubPane* focus = GetFocusPane()) focus->EnableMenuItems();
  if (object) {
    std::vector<RuntimeObject*> windows;
    CollectVisibleWindows(object, &windows);
    for (RuntimeObject* w : windows) RuntimeLockObject(w);
    for (size_t i = windows.size(); i-- > 0;) {
      WindowObject* w = AsWindowObject(windows[i]);
      if (w->visible && (!w->imp || w->imp->IsVisible()))
        FireWindowEvent<void>(windows[i], kWindowEnableMenuItems);
    }
    for (RuntimeObject* w : windows) RuntimeUnlockObject(w);
    RuntimeUnlockObject(object);
  }
  if (!skip && App()) {
    if (auto handler = reinterpret_cast<void (*)(RuntimeObject*)>(ApplicationEventHandler("EnableMenuItems")))
      handler(gRuntimeGlobals.gApplicationObject);
  }
}

extern "C" void enableMenuItems() { EnableMenuItemsForWindow(false, nullptr); }

namespace {

__attribute__((noinline)) RuntimeObject* MenuReference(stringStorage* name) {
  RuntimeObject* object = WindowObjectOf(GetFrontRuntimeWindow());
  RuntimeObject* menuBar = object ? AsWindowObject(object)->menuBar : nullptr;
  return menuBar && name ? RuntimeMenuItemLookup(menuBar, name) : nullptr;
}

}  // namespace

extern "C" RuntimeObject* RuntimeMenuReference(stringStorage* name) { return MenuReference(name); }
