// Mouse events fired by the panes themselves.
#include "controls/display/PaneMouseEvents.h"

#include "runtime/loop/MainLoop.h"

// Fires a pane's mouse events into its object's handlers, turning window points into pane points:
// h = 130 in a pane whose Left() is 100 arrives as 30. The handler check comes before the lock, so
// each lock taken is matched by an unlock. A mouse-down on a pane that can't be locked counts as
// taken, without firing.
bool FirePaneMouseDown(SubPane* pane, RuntimeObject* object, const EventDescriptor& event, int h, int v) {
  if (!object || !GetEventHandler(object, event.hook)) return false;
  if (!pane->LockForCallback()) return true;
  bool answer = FireBooleanObjectEvent(object, event, int32_t(h - pane->Left()), int32_t(v - pane->Top()));
  // Tested before the answer, since a closed pane must not become the tracking pane.
  if (pane->UnlockAfterCallback()) return true;
  if (!answer) return false;
  SetMouseTrackingPane(pane);
  return true;
}

void FirePaneMouseEvent(SubPane* pane, RuntimeObject* object, const EventDescriptor& event, int h, int v) {
  if (!object || !GetEventHandler(object, event.hook)) return;
  if (!pane->LockForCallback()) return;
  FireObjectEvent(object, event, int32_t(h - pane->Left()), int32_t(v - pane->Top()));
  pane->UnlockAfterCallback();
}
