// The CheckBox entry points: the toggle delivery of its router, the making of
// its pane from the stored values, the destructor, the accessors (the Value
// setter goes to the pane first, whose toggle report stores and delivers), data
// binding and the bound action parts.
#include "controls/DataBoundControls.h"
#include "controls/FieldAccessors.h"
#include "controls/buttons/CheckBoxGTK.h"
#include "controls/buttons/CheckBoxObject.h"
#include "controls/buttons/RuntimeCheckBoxRouter.h"
#include "controls/buttons/ToggleActionSource.h"

namespace {

CheckBoxGTK* PaneOf(RuntimeObject* o) { return o ? dynamic_cast<CheckBoxGTK*>(AsControl(o)->pane) : nullptr; }

void StoreString(stringStorage** field, stringStorage* value) {
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(*field);
  *field = value;
}

void ApplyStyle(SubPane* pane, const TextStyle& style) {
  if (CheckBoxGTK* box = dynamic_cast<CheckBoxGTK*>(pane)) box->SetTextStyle(style);
}

__attribute__((noinline)) void CreatePaneWork(RuntimeObject* o) {
  if (!o) return;
  CheckBoxObject* b = AsCheckBox(o);
  ControlObject* c = &b->control;
  SubPane* window = static_cast<SubPane*>(c->nativeWindow);
  if (!window) return;
  gCheckBoxPaneTextStyle = ApplyStyle;
  // A window opened again builds a new pane over the same router.
  if (!b->router) b->router = new RuntimeCheckBoxRouter(o);
  CheckBoxGTK* pane = new CheckBoxGTK(b->router, GetControlTextStyle(&b->style), window, c->tabPanelIndex, c->bounds,
                                      string(b->caption), b->value != 0);
  c->pane = pane;
  if (c->initialParent && AsControl(c->initialParent)->pane) pane->SetParent(AsControl(c->initialParent)->pane);
  pane->SetObject(o);
  pane->mDataSource = string(b->dataSource);
  pane->mDataControl = nullptr;
  pane->Bind();
}

__attribute__((noinline)) void DestructorWork(RuntimeObject* o) {
  if (!o) return;
  CheckBoxObject* b = AsCheckBox(o);
  ClearNotificationReceivers(&b->dataReceivers);
  ClearNotificationReceivers(&b->checkedReceivers);
  ClearNotificationReceivers(&b->uncheckedReceivers);
  for (stringStorage** s : {&b->style.fontName, &b->caption, &b->dataSource, &b->dataField}) StoreString(s, nullptr);
  delete b->router;
  b->router = nullptr;
}

// Stored first: a change of state makes GTK report the toggle, which delivers
// it in full (Action included) before the pane returns, and a Value the
// handler assigns is the one kept.
__attribute__((noinline)) void SetValueWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  AsCheckBox(o)->value = value ? 1 : 0;
  if (CheckBoxGTK* pane = PaneOf(o)) pane->SetValue(value != 0);
}

__attribute__((noinline)) void SetCaptionWork(RuntimeObject* o, stringStorage* caption) {
  if (!o) return;
  StoreString(&AsCheckBox(o)->caption, caption);
  if (CheckBoxGTK* pane = PaneOf(o)) pane->SetCaption(string(caption));
}

__attribute__((noinline)) void SetDataSourceWork(RuntimeObject* o, stringStorage* name) {
  if (!o) return;
  StoreString(&AsCheckBox(o)->dataSource, name);
  if (CheckBoxGTK* pane = PaneOf(o)) {
    pane->Unbind();
    pane->mDataSource = string(name);
    pane->Bind();
  }
}

// Unbinds first, so that each change leaves one registration with the data control.
__attribute__((noinline)) void SetDataFieldWork(RuntimeObject* o, stringStorage* name) {
  if (!o) return;
  StoreString(&AsCheckBox(o)->dataField, name);
  if (CheckBoxGTK* pane = PaneOf(o)) {
    pane->Unbind();
    pane->Bind();
  }
}

__attribute__((noinline)) void DataReceiversWork(RuntimeObject* o, RuntimeObject* receiver, bool add) {
  if (!o) return;
  if (add) AddNotificationReceiver(&AsCheckBox(o)->dataReceivers, receiver);
  else RemoveNotificationReceiver(&AsCheckBox(o)->dataReceivers, receiver);
}

using CheckBoxFields = ObjectFields<CheckBoxObject>;
using CheckBoxActionReceivers =
    void (*)(RuntimeObject*, RuntimeObject*, bool);
constexpr CheckBoxActionReceivers kActionReceivers =
    ToggleActionReceivers<CheckBoxObject, &CheckBoxObject::checkedReceivers, &CheckBoxObject::uncheckedReceivers>;

}  // namespace

bool ControlWindowIsLive(RuntimeObject* control) {
  ControlObject* c = AsControl(control);
  if (!c->window) return false;
  SubPane* native = static_cast<SubPane*>(c->nativeWindow);
  return !native || !native->IsClosing();
}

void DeliverCheckBoxToggle(RuntimeObject* o, bool newValue) {
  CheckBoxObject* b = AsCheckBox(o);
  b->value = newValue ? 1 : 0;
  if (b->busy || !ControlWindowIsLive(o)) return;
  // A receiver or handler may drop the last other reference to the box, which
  // owns the router this runs in: the box is held until the delivery ends.
  RuntimeLockObject(o);
  b->busy = 1;
  NotifyDataChanged(b->dataReceivers);
  if (ControlWindowIsLive(o)) {
    FireObjectEvent(o, CheckBoxEventDescriptor(kCheckBoxAction));
    if (ControlWindowIsLive(o)) NotifyPerformAction(b->value ? b->checkedReceivers : b->uncheckedReceivers);
  }
  b->busy = 0;
  RuntimeUnlockObject(o);
}

extern "C" {

void CheckBoxCreatePane(RuntimeObject* box) { CreatePaneWork(box); }
void checkBoxDestructor(RuntimeObject* box) { DestructorWork(box); }

void checkBoxTitleSetter(RuntimeObject* box, int32_t, stringStorage* caption) { SetCaptionWork(box, caption); }
int32_t checkBoxValueGetter(RuntimeObject* box, int32_t) { return CheckBoxFields::Boolean<&CheckBoxObject::value>(box); }
void checkBoxValueSetter(RuntimeObject* box, int32_t, int32_t value) { SetValueWork(box, value); }
stringStorage* CheckBoxDataSourceGetter(RuntimeObject* box, int32_t) {
  return CheckBoxFields::String<&CheckBoxObject::dataSource>(box);
}
void CheckBoxDataSourceSetter(RuntimeObject* box, int32_t, stringStorage* name) { SetDataSourceWork(box, name); }
void CheckBoxDataFieldSetter(RuntimeObject* box, int32_t, stringStorage* name) { SetDataFieldWork(box, name); }

int32_t checkBoxGetBoolean(RuntimeObject* box) { return CheckBoxFields::Boolean<&CheckBoxObject::value>(box); }
void checkBoxSetBoolean(RuntimeObject* box, int32_t value) { SetValueWork(box, value); }
void checkBoxAddDataNotificationReceiver(RuntimeObject* box, RuntimeObject* receiver) {
  DataReceiversWork(box, receiver, true);
}
void checkBoxRemoveDataNotificationReceiver(RuntimeObject* box, RuntimeObject* receiver) {
  DataReceiversWork(box, receiver, false);
}
RuntimeObject* checkBoxGetBoundPart(RuntimeObject* box, stringStorage* name) {
  return NewToggleBoundPart(GetSysCheckBoxActionDefinition(), box, name);
}

void checkBoxActionDestructor(RuntimeObject* action) { ReleaseToggleActionButton(action); }
void cbaAddActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver) {
  kActionReceivers(action, receiver, true);
}
void cbaRemoveActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver) {
  kActionReceivers(action, receiver, false);
}

}  // extern "C"
