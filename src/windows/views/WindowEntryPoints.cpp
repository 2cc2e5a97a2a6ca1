// Showing, hiding, closing and running window objects modally: the entry points
// through which compiled code shows its windows, and the modal loop.
#include "runtime/loop/MainLoop.h"
#include "runtime/loop/WaitUntil.h"
#include "windows/controls/ControlClasses.h"
#include "windows/views/ModalLoop.h"
#include "windows/views/RuntimeViewWindow.h"
#include "windows/views/WindowClass.h"
#include "windows/window/WindowList.h"

namespace {

// Shows whichever form the object has: its own native window, or the control that embeds it in
// another window. The wish is recorded first, so it stands even when neither exists yet. No native
// window is made here, unlike in ShowAsWindowWork.
__attribute__((noinline)) void ShowWork(RuntimeObject* window) {
  if (!window) return;
  WindowObject* w = AsWindowObject(window);
  w->visible = 1;
  if (RuntimeViewWindow* view = w->imp) {
    view->Show();
    view->ApplyVisibility();
  } else if (w->embeddedWindowControl) {
    ControlVisibleSetter(w->embeddedWindowControl, 0, 1);
  }
}

__attribute__((noinline)) void HideWork(RuntimeObject* window) {
  if (!window) return;
  WindowObject* w = AsWindowObject(window);
  w->visible = 0;
  if (w->imp)
    HideWindow(w->imp);
  else if (w->embeddedWindowControl)
    ControlVisibleSetter(w->embeddedWindowControl, 0, 0);
}

// The wish is set before CreateWindowImp runs, so creation already finds the object marked
// visible.
__attribute__((noinline)) void ShowAsWindowWork(RuntimeObject* window) {
  if (!window) return;
  AsWindowObject(window)->visible = 1;
  if (!AsWindowObject(window)->imp) CreateWindowImp(window);
}

__attribute__((noinline)) void CloseWork(RuntimeObject* window) {
  if (window) TryCloseWindow(window, false);
}

// Makes the native window when missing and shows it; false when there is none.
bool ShowNative(RuntimeObject* window) {
  WindowObject* w = AsWindowObject(window);
  if (!w->imp) CreateWindowImp(window);
  // Creation can leave imp nil, and callers then stop before they use it.
  if (!w->imp) return false;
  w->imp->Show();
  return true;
}

__attribute__((noinline)) void ShowModalWork(RuntimeObject* window) {
  if (!window || !ShowNative(window)) return;
  AsWindowObject(window)->imp->ApplyVisibility();
  RunModalLoop(window);
}

__attribute__((noinline)) void ShowWithinWork(RuntimeObject* window, RuntimeObject* parent, int32_t facing) {
  if (!window) return;
  // Without a parent this is a plain show, which makes no native window of its own.
  if (!parent) {
    ShowWork(window);
    return;
  }
  AsWindowObject(window)->visible = 1;
  if (!ShowNative(window)) return;
  AsWindowObject(window)->imp->ShowWithin(AsWindowObject(parent)->imp, facing);
}

__attribute__((noinline)) void ShowModalWithinWork(RuntimeObject* window, RuntimeObject* parent) {
  if (!window) return;
  // Without a parent the window is shown the ordinary way and the call returns without running the
  // modal loop.
  if (!parent) {
    ShowWork(window);
    return;
  }
  if (!AsWindowObject(window)->imp) CreateWindowImp(window);
  if (!AsWindowObject(window)->imp) return;
  AsWindowObject(window)->visible = 1;
  AsWindowObject(window)->imp->Show();
  // imp is read again because it can have gone nil while Show ran. In that case nothing is shown
  // within the parent, and RunModalLoop finds its condition already met.
  if (RuntimeViewWindow* view = AsWindowObject(window)->imp) view->ShowWithin(AsWindowObject(parent)->imp, -1);
  RunModalLoop(window);
}

}  // namespace

void RunModalLoop(RuntimeObject* window) {
  if (!window) return;
  // The reference keeps the object alive through the wait, because the condition reads it again
  // each time, even after the window was closed.
  RuntimeLockObject(window);
  WaitUntil([window] {
    // Closing clears imp and hiding leaves it in place, so either one ends the loop. The view is
    // fetched afresh on each test since a pointer kept from before could be stale.
    RuntimeViewWindow* view = AsWindowObject(window)->imp;
    return !view || !view->IsVisible();
  });
  RuntimeUnlockObject(window);
}

// The presence of the property is what permits the cast: a front window without it is some other
// kind of Window and gives nil. The value read is not used.
RuntimeViewWindow* GetFrontRuntimeWindow() {
  Window* front = GetFrontWindow();
  int32_t value = 0;
  if (!front || !front->GetProperty(string("RuntimeViewWindow"), &value)) return nullptr;
  return static_cast<RuntimeViewWindow*>(front);
}

extern "C" {

void RuntimeShowWindow(RuntimeObject* window) { ShowWork(window); }
void RuntimeHideWindow(RuntimeObject* window) { HideWork(window); }
void RuntimeShowAsWindow(RuntimeObject* window) { ShowAsWindowWork(window); }
void RuntimeCloseWindow(RuntimeObject* window) { CloseWork(window); }
void RuntimeShowModal(RuntimeObject* window) { ShowModalWork(window); }
void RuntimeShowWithinWindow(RuntimeObject* window, RuntimeObject* parent, int32_t facing) {
  ShowWithinWork(window, parent, facing);
}
void RuntimeShowModalWithinWindow(RuntimeObject* window, RuntimeObject* parent) {
  ShowModalWithinWork(window, parent);
}

}  // extern "C"
