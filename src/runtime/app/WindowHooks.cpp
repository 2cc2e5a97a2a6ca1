// The hooks through which the run time reaches the window layer.
#include "runtime/app/WindowHooks.h"

namespace {

WindowHooks gWindowHooks = {};

}  // namespace

uint8_t gContextualClickFlag = 0;

// Replaces the whole table, so a member left nil in hooks drops a service installed earlier.
void SetWindowHooks(const WindowHooks& hooks) { gWindowHooks = hooks; }

bool RuntimeCloseAllWindows() { return gWindowHooks.closeAllWindows ? gWindowHooks.closeAllWindows() : true; }
void RuntimeSyncAllWindows() {
  if (gWindowHooks.syncAllWindows) gWindowHooks.syncAllWindows();
}
// With no hook the answer is false, meaning no drag was sent.
bool RuntimeDragTrackingPane(SubPane* pane) {
  return gWindowHooks.dragTrackingPane && gWindowHooks.dragTrackingPane(pane);
}
// A nil hook answers true, as nothing refused the quit; false can come only from the hook itself.
bool RuntimeCloseWindowsForQuit() {
  return gWindowHooks.closeWindowsForQuit ? gWindowHooks.closeWindowsForQuit() : true;
}
void RuntimeRemoveAllTrayItems() {
  if (gWindowHooks.removeAllTrayItems) gWindowHooks.removeAllTrayItems();
}
bool RuntimeIsKeyCodeDown(int32_t keyCode) {
  return gWindowHooks.isKeyCodeDown && gWindowHooks.isKeyCodeDown(keyCode);
}
// Without a hook the pane stands as its own target, so the caller gets back exactly what it
// passed, nil included.
SubPane* RuntimeFocusTarget(SubPane* pane) { return gWindowHooks.focusTarget ? gWindowHooks.focusTarget(pane) : pane; }
void RuntimeLostFocus(SubPane* pane) {
  if (gWindowHooks.lostFocus) gWindowHooks.lostFocus(pane);
}
void RuntimeGotFocus(SubPane* pane) {
  if (gWindowHooks.gotFocus) gWindowHooks.gotFocus(pane);
}
