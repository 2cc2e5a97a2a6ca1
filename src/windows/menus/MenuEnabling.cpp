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

bool HasKey(StringMap<void*>* map, const string& key) { return map && map->HasEntry(key); }

StringMap<void*>* FocusedControlHandlers() {
  SubPane* focus = GetFocusPane();
  ControlObject* c = focus ? focus->RunControl() : nullptr;
  return c ? static_cast<StringMap<void*>*>(c->menuHandlers) : nullptr;
}

}  // namespace

void ResetMenuItemTree(RuntimeObject* item) {
  Menu* menu = MenuOf(item);
  if (!menu) {
    ReportFailedAssertion(kSource, 40, "item");
    return;
  }
  if (menu->ChildCount() > 0)
    menu->Enable();
  else
    menu->Disable();
  for (int32_t i = 0; i < menu->ChildCount(); ++i) ResetMenuItemTree(menu->ChildAt(i));
}

void AutoEnableMenuItems(RuntimeObject* menuBar, Window* window) {
  StringMap<void*>* control = FocusedControlHandlers();
  RuntimeObject* object = WindowObjectOf(window);
  StringMap<void*>* windowMap = object ? AsWindowObject(object)->menuHandlers : nullptr;
  StringMap<void*>* app = App() ? App()->mMenuHandlers : nullptr;
  SimpleVector<RuntimeObject*> queue;
  RuntimeLockObject(menuBar);
  queue.Append(menuBar);
  for (uint32_t next = 0; next < queue.size(); ++next) {
    RuntimeObject* item = queue[next];
    Menu* menu = MenuOf(item);
    if (!menu) continue;
    if (menu->AutoEnables()) {
      const string& key = menu->Name();
      if (menu->ChildCount() > 0 || HasKey(control, key) || HasKey(windowMap, key) || HasKey(app, key) ||
          MenuItemEventHandler(item, kMenuItemAction))
        menu->Enable();
    }
    for (int32_t i = 0; i < menu->ChildCount(); ++i) queue.Append(menu->GetChild(i));
  }
  for (uint32_t i = 0; i < queue.size(); ++i) RuntimeUnlockObject(queue[i]);
}

void FireEnableMenuEvents(RuntimeObject* item) {
  Menu* menu = MenuOf(item);
  if (!item || !menu) {
    ReportFailedAssertion(kSource, item ? 80 : 79, item ? "item->mImp" : "item");
    return;
  }
  RuntimeLockObject(item);
  if (auto enableMenu = reinterpret_cast<void (*)(RuntimeObject*)>(MenuItemEventHandler(item, kMenuItemEnableMenu)))
    enableMenu(item);
  // A handler may change the children: each is held while its turn runs.
  for (int32_t i = 0; MenuOf(item) && i < MenuOf(item)->ChildCount(); ++i) {
    RuntimeObject* child = MenuOf(item)->GetChild(i);
    FireEnableMenuEvents(child);
    RuntimeUnlockObject(child);
  }
  RuntimeUnlockObject(item);
}

void EnableMenuItemsForWindow(bool skip, Window* window) {
  if (!window) window = GetFrontRuntimeWindow();
  RuntimeObject* object = WindowObjectOf(window);
  if (object) RuntimeLockObject(object);
  RuntimeObject* menuBar = object ? AsWindowObject(object)->menuBar : App() ? App()->menuBar : nullptr;
  if (menuBar) {
    RuntimeLockObject(menuBar);
    ResetMenuItemTree(menuBar);
    if (!skip) {
      AutoEnableMenuItems(menuBar, window);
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
