// The plain and pane-bound state of a control: Visible and Enabled with their
// passing to contained controls, the page (TabPanelIndex), the locks, help
// texts, the cursor, and what the pane answers (mouse position, active, widget).
#include <gtk/gtk.h>

#include "runtime/objects/GenericAccessors.h"
#include "windows/controls/ControlClasses.h"
#include "windows/controls/ControlTree.h"
#include "windows/panes/SubPane.h"
#include "windows/panes/WindowPane.h"

namespace {

// Sends the new state to the control's pane, then to each contained control's
// pane: a contained control follows a hide (disable), and follows a show
// (enable) only when its own flag is set.
__attribute__((noinline)) void PassState(ControlObject* c, bool on, uint8_t ControlObject::*flag, int32_t onCode, int32_t offCode) {
  // Without a pane nothing is passed on, not even to contained controls that have one.
  if (!c->pane) return;
  c->pane->ApplyStateChange(on ? onCode : offCode);
  // The flags of contained controls are only read, so their own settings outlast the container's.
  // When a container is hidden and shown again, a contained control with visible 1 gets hide, then
  // show; one with visible 0 gets hide both times.
  for (ControlObject* d : DescendantControls(c))
    if (d->pane) d->pane->ApplyStateChange(on && d->*flag ? onCode : offCode);
}

// A nil control reads as 0.
int32_t ByteField(RuntimeObject* o, uint8_t ControlObject::*field) { return o ? AsControl(o)->*field : 0; }
void SetByteField(RuntimeObject* o, uint8_t ControlObject::*field, int32_t value) {
  // Any nonzero value is stored as 1. Storing it directly would cut it to a byte, and 256 would
  // become 0.
  if (o) AsControl(o)->*field = value ? 1 : 0;
}

// Stores the string like stringSetter, then hands it to the pane.
__attribute__((noinline)) void SetHelpText(RuntimeObject* o, stringStorage* ControlObject::*field, stringStorage* value,
                 void (SubPane::*give)(const string&)) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  // The new string gains its reference before the old one loses its own; in the other order,
  // assigning the same string again could free it before it is stored.
  stringStorage::AddReference(value);
  stringStorage::RemoveReference(c->*field);
  c->*field = value;
  // Without a pane the text is only kept in the object.
  if (c->pane) (c->pane->*give)(string(value));
}

// The position comes from the window that holds the pane and is not made relative to the control.
// Without a pane or window the result is 0, which callers cannot tell from a real coordinate of 0.
__attribute__((noinline)) int32_t MouseCoordinate(RuntimeObject* o, bool horizontal) {
  if (!o || !AsControl(o)->pane) return 0;
  WindowPane* window = GetPaneWindow(AsControl(o)->pane);
  if (!window) return 0;
  int v = 0, h = 0;
  // The vertical coordinate comes first in this call.
  GetMouseInWindowContent(window, &v, &h);
  return horizontal ? h : v;
}

}  // namespace

namespace {

// Contained controls take the same page number, whether or not they have panes, but only this
// control's own pane is told of it.
__attribute__((noinline)) void ControlTabPanelIndexSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  c->tabPanelIndex = value;
  for (ControlObject* d : DescendantControls(c)) d->tabPanelIndex = value;
  if (c->pane) c->pane->SetPanelIndex(value);
}

// The flag is stored even without a pane, so the getter returns what was last set rather than
// whether the control can be seen.
__attribute__((noinline)) void ControlVisibleSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  SetByteField(o, &ControlObject::visible, value);
  PassState(AsControl(o), value != 0, &ControlObject::visible, kPaneShow, kPaneHide);
}

// Works like Visible: the control's own flag is stored first, then the state goes to its pane and
// to the contained controls.
__attribute__((noinline)) void controlEnabledSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  SetByteField(o, &ControlObject::enabled, value);
  PassState(AsControl(o), value != 0, &ControlObject::enabled, kPaneEnable, kPaneDisable);
}

// Applies to this control's pane alone; contained controls keep their own setting.
__attribute__((noinline)) void controlAutoDeactivateSetterWork(RuntimeObject* o, int32_t value) {
  if (!o) return;
  SetByteField(o, &ControlObject::autoDeactivate, value);
  if (AsControl(o)->pane) AsControl(o)->pane->SetAutoDeactivate(value != 0);
}

__attribute__((noinline)) void controlMouseCursorSetterWork(RuntimeObject* o, RuntimeObject* cursor) {
  if (!o) return;
  ControlObject* c = AsControl(o);
  // The field holds a reference, which the finalizer releases, so the new cursor is locked as the
  // old one is given up.
  RuntimeLockUnlockObjects(cursor, c->mouseCursor);
  c->mouseCursor = cursor;
  if (c->pane) c->pane->SetMouseCursor(cursor);
}

}  // namespace

extern "C" {

void ControlTabPanelIndexSetter(RuntimeObject* o, int32_t, int32_t value) { ControlTabPanelIndexSetterWork(o, value); }

// The stored number is one higher than the panel index: panel 0 is stored as 1, and a stored 0
// reads as -1. A nil control gives 0.
int32_t ControlPanelIndexGetter(RuntimeObject* o, int32_t) { return o ? AsControl(o)->tabPanelIndex - 1 : 0; }

// Adds the one that the getter takes away, then goes through the TabPanelIndex setter so that
// contained controls follow.
void ControlPanelIndexSetter(RuntimeObject* o, int32_t, int32_t value) { ControlTabPanelIndexSetter(o, 0, value + 1); }

int32_t controlVisibleGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::visible); }

void ControlVisibleSetter(RuntimeObject* o, int32_t, int32_t value) { ControlVisibleSetterWork(o, value); }

int32_t controlEnabledGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::enabled); }

void controlEnabledSetter(RuntimeObject* o, int32_t, int32_t value) { controlEnabledSetterWork(o, value); }

// Active has no flag in the object; the pane is asked each time, and without one the answer is 0.
int32_t controlActiveGetter(RuntimeObject* o, int32_t) {
  return o && AsControl(o)->pane && AsControl(o)->pane->IsActive() ? 1 : 0;
}

int32_t controlAutoDeactivateGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::autoDeactivate); }

void controlAutoDeactivateSetter(RuntimeObject* o, int32_t, int32_t value) { controlAutoDeactivateSetterWork(o, value); }

// The lock accessors only read and store flags; setting one neither moves the control nor calls
// its pane.
int32_t controlLockLeftGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::lockLeft); }
void controlLockLeftSetter(RuntimeObject* o, int32_t, int32_t v) { SetByteField(o, &ControlObject::lockLeft, v); }
int32_t controlLockTopGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::lockTop); }
void controlLockTopSetter(RuntimeObject* o, int32_t, int32_t v) { SetByteField(o, &ControlObject::lockTop, v); }
int32_t controlLockRightGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::lockRight); }
void controlLockRightSetter(RuntimeObject* o, int32_t, int32_t v) { SetByteField(o, &ControlObject::lockRight, v); }
int32_t controlLockBottomGetter(RuntimeObject* o, int32_t) { return ByteField(o, &ControlObject::lockBottom); }
void controlLockBottomSetter(RuntimeObject* o, int32_t, int32_t v) { SetByteField(o, &ControlObject::lockBottom, v); }

// The three help setters differ only in the field that keeps the string and the pane method that
// receives it, so each pair must belong together.
void controlHelpTagSetter(RuntimeObject* o, int32_t, stringStorage* value) {
  SetHelpText(o, &ControlObject::helpTag, value, &SubPane::SetHelpTag);
}

void controlBalloonHelpSetter(RuntimeObject* o, int32_t, stringStorage* value) {
  SetHelpText(o, &ControlObject::balloonHelp, value, &SubPane::SetBalloonHelp);
}

void controlDisabledBalloonHelpSetter(RuntimeObject* o, int32_t, stringStorage* value) {
  SetHelpText(o, &ControlObject::disabledBalloonHelp, value, &SubPane::SetDisabledBalloonHelp);
}

void controlMouseCursorSetter(RuntimeObject* o, int32_t, RuntimeObject* cursor) { controlMouseCursorSetterWork(o, cursor); }

int32_t controlMouseXGetter(RuntimeObject* o, int32_t) { return MouseCoordinate(o, true); }
int32_t controlMouseYGetter(RuntimeObject* o, int32_t) { return MouseCoordinate(o, false); }

RuntimeObject* controlWindowGetter(RuntimeObject* o, int32_t) {
  if (!o) return nullptr;
  // The caller receives its own reference to the window and has to unlock it. After the control
  // has closed, the window is nil.
  RuntimeLockObject(AsControl(o)->window);
  return AsControl(o)->window;
}

int32_t controlMacControlHandleGetter(RuntimeObject* o, int32_t) {
  if (!o || !AsControl(o)->pane) return 0;
  return int32_t(reinterpret_cast<intptr_t>(AsControl(o)->pane->GetWidget()));
}

}  // extern "C"
