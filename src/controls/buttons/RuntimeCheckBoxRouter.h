// The check box's router (the pane's delegate): toggles delivered to the data
// receivers, the Action event and the checked or unchecked receivers; clicks
// and focus changes as the object's events.
#pragma once

#include "controls/ControlRouter.h"
#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/ToggleButtonGTK.h"

// Delivers a toggle to the box whose value became newValue: the value is
// stored first, so Value already holds it inside Action; then, unless a
// delivery is running already or the window is gone or closing, the data
// receivers, Action and the receivers of the new state, stopping where the
// window goes or starts closing. The busy flag is cleared on every way out.
void DeliverCheckBoxToggle(RuntimeObject* box, bool newValue);

// Whether the control's window object is there and its native window not closing.
bool ControlWindowIsLive(RuntimeObject* control);

class RuntimeCheckBoxRouter : public ControlRouter<ToggleDelegate> {
 public:
  using ControlRouter::ControlRouter;

  void Action(SubPane* pane) override {
    DeliverCheckBoxToggle(Object(), static_cast<ToggleButtonGTK*>(pane)->GetValue());
  }
  bool MouseDown(SubPane*, int32_t x, int32_t y) override {
    return FireBoolean(CheckBoxEventDescriptor(kCheckBoxMouseDown), x, y);
  }
  bool MouseUp(SubPane*, int32_t x, int32_t y) override {
    return FireBoolean(CheckBoxEventDescriptor(kCheckBoxMouseUp), x, y);
  }
  void GotFocus(SubPane*) override { Fire(CheckBoxEventDescriptor(kCheckBoxGotFocus)); }
  void LostFocus(SubPane*) override { Fire(CheckBoxEventDescriptor(kCheckBoxLostFocus)); }
};
