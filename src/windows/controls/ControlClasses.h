// The control base classes: Control and RectControl, whose 124 bytes every
// control object starts with, and the interface _PaneChild through which
// window-like objects report their window. Their entry points take the control
// object first; property setters take (object, parameter, value) and getters
// (object, parameter).
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

ObjectDefinition* GetControlDefinition();
ObjectDefinition* GetRectControlDefinition();
ObjectDefinition* GetPaneChildDefinition();

// The control events, numbered as in every control's event table.
enum ControlEvent : int32_t {
  kControlCreatePane,
  kControlOpen,
  kControlClose,
  kControlMouseMove,
  kControlMouseEnter,
  kControlMouseExit,
  kControlDropObject,
  kControlMouseWheel,
  kControlConstructContextualMenu,
  kControlContextualMenuAction,
  kControlDragEnter,
  kControlDragExit,
  kControlDragOver,
  kControlKeyDown,
  kControlEventCount
};

// The converted hook of the event (the classes are built on first use).
const ObjectHook* ControlEventHook(ControlEvent event);
// The object's handler of the event, or nil.
void* ControlEventHandler(RuntimeObject* control, ControlEvent event);

// Calls the control's handler of the event with the control first; R() without one.
template <typename R, typename... Args>
R FireControlEvent(ControlObject* c, ControlEvent event, Args... args) {
  void* code = ControlEventHandler(&c->header, event);
  if (!code) return R();
  return reinterpret_cast<R (*)(RuntimeObject*, Args...)>(code)(&c->header, args...);
}

// Whether the object is a Control (or RectControl) of any class.
bool IsControlObject(RuntimeObject* o);
// The event gate of the windows (SetEventGate): a control whose pane counts as
// closed, its window or container having closed under a running handler,
// takes no more events; every other object does.
bool ObjectTakesEvents(RuntimeObject* o);
// Fires the control's Close. A control hears it once, as its window or
// container closes or it is closed itself, before its pane closes: a Close
// that reaches it again meanwhile (a handler closing the control, its
// container or another control whose handler closes it) fires nothing.
void FireControlClose(ControlObject* c);
// The control's object is freed: its Close may be heard by another one.
void ForgetControlClose(ControlObject* c);

extern "C" {
void RuntimeControlInitializer(RuntimeObject* control);
void RuntimeControlFinalizer(RuntimeObject* control);
void ControlClose(RuntimeObject* control);

void ControlTabPanelIndexSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t ControlPanelIndexGetter(RuntimeObject* control, int32_t);
void ControlPanelIndexSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlMouseXGetter(RuntimeObject* control, int32_t);
int32_t controlMouseYGetter(RuntimeObject* control, int32_t);
RuntimeObject* controlWindowGetter(RuntimeObject* control, int32_t);
int32_t controlMacControlHandleGetter(RuntimeObject* control, int32_t);

int32_t controlVisibleGetter(RuntimeObject* control, int32_t);
void ControlVisibleSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlEnabledGetter(RuntimeObject* control, int32_t);
void controlEnabledSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlActiveGetter(RuntimeObject* control, int32_t);
int32_t controlAutoDeactivateGetter(RuntimeObject* control, int32_t);
void controlAutoDeactivateSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlLockLeftGetter(RuntimeObject* control, int32_t);
void controlLockLeftSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlLockTopGetter(RuntimeObject* control, int32_t);
void controlLockTopSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlLockRightGetter(RuntimeObject* control, int32_t);
void controlLockRightSetter(RuntimeObject* control, int32_t, int32_t value);
int32_t controlLockBottomGetter(RuntimeObject* control, int32_t);
void controlLockBottomSetter(RuntimeObject* control, int32_t, int32_t value);
void controlHelpTagSetter(RuntimeObject* control, int32_t, stringStorage* value);
void controlBalloonHelpSetter(RuntimeObject* control, int32_t, stringStorage* value);
void controlDisabledBalloonHelpSetter(RuntimeObject* control, int32_t, stringStorage* value);
void controlMouseCursorSetter(RuntimeObject* control, int32_t, RuntimeObject* cursor);
int32_t ctlPosGetter(RuntimeObject* control, int32_t selector);
void ctlPosSetter(RuntimeObject* control, int32_t selector, int32_t value);
RuntimeObject* ControlParentGetter(RuntimeObject* control, int32_t);
void ControlParentSetter(RuntimeObject* control, int32_t, RuntimeObject* parent);
void ControlInitialParentSetter(RuntimeObject* control, int32_t, stringStorage* name);

void RuntimeControlRefresh(RuntimeObject* control, int32_t eraseBackground);
void RuntimeControlRefreshRect(RuntimeObject* control, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t eraseBackground);
void RuntimeControlInvalidate(RuntimeObject* control, int32_t eraseBackground);
void RuntimeControlInvalidateRect(RuntimeObject* control, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t eraseBackground);
void RuntimeSetFocus(RuntimeObject* control);
void RuntimeControlMove(RuntimeObject* control, int32_t left, int32_t top, int32_t width, int32_t height);
int32_t RuntimeControlDefaultHeight(RuntimeObject* control);
void RectControlDefaultConstructor(RuntimeObject* control);
}
