// The push button's router (the pane's delegate): the pane's clicks, presses
// and focus changes as the object's events.
#pragma once

#include "controls/ControlRouter.h"
#include "controls/buttons/PushButtonObject.h"
#include "windows/controls/PushButtonGTK.h"

// An action tells the receivers first.
class RuntimeButtonRouter : public ControlRouter<PushButtonDelegate> {
 public:
  using ControlRouter::ControlRouter;

  void Action(PushButtonGTK* pane) override {
    // A receiver may drop the window and with it the last reference to the
    // object, which owns this router: the object is held until the event ran.
    // A receiver that closed the window (the pane is held by the caller) ends
    // the action there.
    RuntimeObject* object = Object();
    RuntimeLockObject(object);
    NotifyPerformAction(AsPushButton(object)->actionReceivers);
    if (!pane || !pane->CountsAsClosed()) Fire(PushButtonEventDescriptor(kPushButtonAction));
    RuntimeUnlockObject(object);
  }
  bool MouseDown(PushButtonGTK*, int32_t x, int32_t y) override {
    return FireBoolean(PushButtonEventDescriptor(kPushButtonMouseDown), x, y);
  }
  bool MouseUp(PushButtonGTK*, int32_t x, int32_t y) override {
    return FireBoolean(PushButtonEventDescriptor(kPushButtonMouseUp), x, y);
  }
  void GotFocus(PushButtonGTK*) override { Fire(PushButtonEventDescriptor(kPushButtonGotFocus)); }
  void LostFocus(PushButtonGTK*) override { Fire(PushButtonEventDescriptor(kPushButtonLostFocus)); }
};

