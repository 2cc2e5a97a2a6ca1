// The radio button's router (the pane's delegate): a selection delivered to
// Action and the checked receivers, a deselection to the unchecked receivers,
// clicks and focus changes as the object's events.
#pragma once

#include "controls/ControlRouter.h"
#include "controls/buttons/RadioButtonGTK.h"
#include "controls/buttons/RadioButtonObject.h"

// The button became selected (newValue true) or went off: the value is stored
// first; unless a delivery is running, Action and then the checked receivers,
// or the unchecked receivers. The busy flag is cleared on every way out.
void DeliverRadioSelection(RuntimeObject* radio, bool newValue);

class RuntimeRadioRouter : public ControlRouter<RadioDelegate> {
 public:
  using ControlRouter::ControlRouter;

  void Action(SubPane* pane) override {
    DeliverRadioSelection(Object(), static_cast<ToggleButtonGTK*>(pane)->GetValue());
  }
  void ValueChanged(SubPane* pane) override {
    DeliverRadioSelection(Object(), static_cast<ToggleButtonGTK*>(pane)->GetValue());
  }
  bool MouseDown(SubPane*, int32_t x, int32_t y) override {
    return FireBoolean(RadioButtonEventDescriptor(kRadioMouseDown), x, y);
  }
  bool MouseUp(SubPane*, int32_t x, int32_t y) override {
    return FireBoolean(RadioButtonEventDescriptor(kRadioMouseUp), x, y);
  }
  void GotFocus(SubPane*) override { Fire(RadioButtonEventDescriptor(kRadioGotFocus)); }
  void LostFocus(SubPane*) override { Fire(RadioButtonEventDescriptor(kRadioLostFocus)); }
};
