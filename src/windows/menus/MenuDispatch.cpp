// The action dispatcher of chosen menu items and GTK's activation of items.
#include "windows/menus/MenuDispatch.h"

#include <vector>

#include "runtime/app/ApplicationObject.h"
#include "runtime/app/RuntimeGlobals.h"
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/loop/MainLoop.h"
#include "windows/controls/CanvasClasses.h"
#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuItemClass.h"
#include "windows/menus/XMenuGTK.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/window/WindowList.h"

namespace {

using MenuHandler = int32_t (*)(RuntimeObject* owner, int32_t index);

StringMap<void*>* ApplicationMenuHandlers() {
  RuntimeObject* app = gRuntimeGlobals.gApplicationObject;
  return app ? reinterpret_cast<ApplicationObject*>(app)->mMenuHandlers : nullptr;
}

// Calls the owner's handler for the key when it has one: found is set, and
// the answer tells whether it stopped the search.
bool Offer(StringMap<void*>* handlers, RuntimeObject* owner, const string& key, int32_t index, bool* found) {
  void* code = nullptr;
  if (!handlers || !handlers->GetEntry(key, code) || !code) return false;
  *found = true;
  return reinterpret_cast<MenuHandler>(code)(owner, index) != 0;
}

// The visible windows of the object, innermost first; true when one stopped.
bool OfferToWindows(RuntimeObject* window, const string& key, int32_t index, bool* found) {
  std::vector<RuntimeObject*> windows;
  CollectVisibleWindows(window, &windows);
  for (RuntimeObject* w : windows) RuntimeLockObject(w);
  bool stop = false;
  for (size_t i = windows.size(); i-- > 0 && !stop;)
    stop = Offer(AsWindowObject(windows[i])->menuHandlers, windows[i], key, index, found);
  for (RuntimeObject* w : windows) RuntimeUnlockObject(w);
  return stop;
}

__attribute__((noinline)) bool Dispatch(RuntimeObject* item, Window* window) {
  Menu* menu = MenuOf(item);
  if (!menu) {
    RaiseNilObjectException();
    return false;
  }
  RuntimeLockObject(item);
  if (!window) window = GetFrontWindow();
  bool found = false, stop = false;
  const string key = menu->Name();
  const int32_t index = menu->Index();
  if (RuntimeObject* object = WindowObjectOf(window)) {
    RuntimeLockObject(object);
    if (SubPane* focus = GetFocusPane()) {
      focus->Lock();
      if (ControlObject* c = focus->RunControl()) {
        RuntimeLockObject(&c->header);
        if (IsEmbeddedWindowControl(&c->header)) {
          // The windows embedded behind the control that do not take their
          // own keys and menus, innermost first.
          RuntimeObject* embedded = reinterpret_cast<EmbeddedWindowControlObject*>(c)->embeddedWindow;
          if (embedded && !AsWindowObject(embedded)->keyAndMenu) stop = OfferToWindows(embedded, key, index, &found);
        } else {
          stop = Offer(static_cast<StringMap<void*>*>(c->menuHandlers), &c->header, key, index, &found);
        }
        RuntimeUnlockObject(&c->header);
      }
      if (!stop && focus->MenuItemAction(item)) found = stop = true;
      focus->Unlock();
    }
    if (!stop) stop = OfferToWindows(object, key, index, &found);
    RuntimeUnlockObject(object);
  }
  if (!stop) stop = Offer(ApplicationMenuHandlers(), gRuntimeGlobals.gApplicationObject, key, index, &found);
  if (!stop) {
    if (auto action = reinterpret_cast<int32_t (*)(RuntimeObject*)>(MenuItemEventHandler(item, kMenuItemAction))) {
      found = true;
      stop = action(item) != 0;
    }
  }
  if (stop) enableMenuItems();
  RuntimeUnlockObject(item);
  return found;
}

// The item being activated (the trampoline passes no argument).
XMenuGTK* gActivated = nullptr;

intptr_t ActivateUnderTrampoline(void*) {
  XMenuGTK* top = gActivated->TopItem();
  RuntimeObject* item = top->FindItemFor(gActivated);
  if (!item) return 0;
  Dispatch(item, GetFrontWindow());
  RuntimeUnlockObject(item);
  return 0;
}

}  // namespace

RuntimeObject* WindowObjectOf(Window* window) {
  int32_t marked = 0;
  if (!window || !window->GetProperty(string("RuntimeViewWindow"), &marked)) return nullptr;
  return static_cast<RuntimeViewWindow*>(window)->Object();
}


bool DispatchMenuItemAction(RuntimeObject* item, Window* window) { return Dispatch(item, window); }

namespace {

// The accelerator group is shared by every window with a menu bar: a key
// pressed in another window must not run an item of this window's bar.
bool ActivatedFromAnotherWindow(XMenuGTK* item) {
  Window* installed = item->TopItem()->GetInstalledWindow();
  GdkEvent* event = installed ? gtk_get_current_event() : nullptr;
  if (!event) return false;
  bool other = false;
  if (event->type == GDK_KEY_PRESS && event->key.window) {
    GtkWidget* own = GTK_WIDGET(installed->GetGtkWindow());
    other = !own || gdk_window_get_toplevel(event->key.window) != own->window;
  }
  gdk_event_free(event);
  return other;
}

}  // namespace

void ActivateNativeMenuItem(XMenuGTK* item) {
  if (item->HasSubmenu() || !item->IsEnabled() || ActivatedFromAnotherWindow(item)) return;
  for (XMenuGTK* m = item; m; m = m->GetParentItem())
    if (MenuActionHandler handler = m->GetActionHandler()) {
      handler(item);
      return;
    }
  XMenuGTK* outer = gActivated;
  gActivated = item;
  CallWithExceptionTrampoline(ActivateUnderTrampoline);
  gActivated = outer;
}
