// The RadioButton entry points: the selection delivery of its router, the
// making of its pane from the stored values, the destructor, the accessors
// (Value reads the pane; its setter stores, then goes to the pane) and the bound
// action parts.
#include "controls/FieldAccessors.h"
#include "controls/buttons/RadioButtonGTK.h"
#include "controls/buttons/RadioButtonObject.h"
#include "controls/buttons/RuntimeRadioRouter.h"
#include "controls/buttons/ToggleActionSource.h"

namespace {

RadioButtonGTK* PaneOf(RuntimeObject* o) {
  return o ? dynamic_cast<RadioButtonGTK*>(AsControl(o)->pane) : nullptr;
}

void ApplyStyle(SubPane* pane, const TextStyle& style) {
  if (RadioButtonGTK* radio = dynamic_cast<RadioButtonGTK*>(pane)) radio->SetTextStyle(style);
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  RadioButtonObject* b = AsRadioButton(o);
  ControlObject* c = &b->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  gRadioButtonPaneTextStyle = ApplyStyle;
  if (!b->router) b->router = new RuntimeRadioRouter(o);
  RadioButtonGTK* pane = new RadioButtonGTK(b->router, GetControlTextStyle(&b->style), window, c->tabPanelIndex,
                                            c->bounds, string(b->caption), b->value != 0);
  c->pane = pane;
  // Moving into the parent control's pane moves the button into that pane's group.
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  RadioButtonObject* b = AsRadioButton(o);
  ClearNotificationReceivers(&b->checkedReceivers);
  ClearNotificationReceivers(&b->uncheckedReceivers);
  stringStorage::RemoveReference(b->style.fontName);
  stringStorage::RemoveReference(b->caption);
  b->style.fontName = b->caption = nullptr;
  delete b->router;
  b->router = nullptr;
}

// Stored first: selecting makes GTK report the toggles, delivered (Action
// included) before the pane returns, and a Value the handler assigns is the
// one kept.
__attribute__((noinline)) void SetValueWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  AsRadioButton(o)->value = value ? 1 : 0;
  if (RadioButtonGTK* pane = PaneOf(o)) pane->SetValue(value != 0);
}

__attribute__((noinline)) void SetCaptionWork(RuntimeObject* o, stringStorage* caption) {
  if (!o) return;
  RadioButtonObject* b = AsRadioButton(o);
  stringStorage::AddReference(caption);
  stringStorage::RemoveReference(b->caption);
  b->caption = caption;
  if (RadioButtonGTK* pane = PaneOf(o)) pane->SetCaption(string(caption));
}

constexpr void (*kActionReceivers)(RuntimeObject*, RuntimeObject*, bool) =
    ToggleActionReceivers<RadioButtonObject, &RadioButtonObject::checkedReceivers,
                          &RadioButtonObject::uncheckedReceivers>;

}  // namespace

void DeliverRadioSelection(RuntimeObject* o, bool newValue) {
  RadioButtonObject* b = AsRadioButton(o);
  b->value = newValue ? 1 : 0;
  if (b->busy) return;
  // The object owns the router this runs in: held until the delivery ends.
  RuntimeLockObject(o);
  b->busy = 1;
  if (newValue) {
    FireObjectEvent(o, RadioButtonEventDescriptor(kRadioAction));
    NotifyPerformAction(b->checkedReceivers);
  } else {
    NotifyPerformAction(b->uncheckedReceivers);
  }
  b->busy = 0;
  RuntimeUnlockObject(o);
}

extern "C" {

void RadioCreatePane(RuntimeObject* radio) { CreatePaneWork(radio); }
void radioDestructor(RuntimeObject* radio) { DestructorWork(radio); }
void radioTitleSetter(RuntimeObject* radio, int32_t, stringStorage* caption) { SetCaptionWork(radio, caption); }
int32_t radioValueGetter(RuntimeObject* radio, int32_t) {
  if (RadioButtonGTK* pane = PaneOf(radio)) return pane->GetValue() ? 1 : 0;
  return ObjectFields<RadioButtonObject>::Boolean<&RadioButtonObject::value>(radio);
}
void radioValueSetter(RuntimeObject* radio, int32_t, int32_t value) { SetValueWork(radio, value); }
RuntimeObject* radioGetBoundPart(RuntimeObject* radio, stringStorage* name) {
  return NewToggleBoundPart(GetSysRadioButtonActionDefinition(), radio, name);
}
void radioButtonActionDestructor(RuntimeObject* action) { ReleaseToggleActionButton(action); }
void rbaAddActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver) {
  kActionReceivers(action, receiver, true);
}
void rbaRemoveActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver) {
  kActionReceivers(action, receiver, false);
}

}  // extern "C"
