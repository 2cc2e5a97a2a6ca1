// The RadioButton language class: its object (the RectControl part, then the
// button's own fields in the order compiled code and the mass-property block
// rely on), its definition and its entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

class RuntimeRadioRouter;

struct RadioButtonObject {
  ControlObject control;
  stringStorage* caption;
  RuntimeRadioRouter* router;  // owned; nil until CreatePane
  ControlTextStyleBlock style;
  uint8_t value;
  uint8_t busy;  // set while a selection is being delivered
  NotificationReceiverNode* checkedReceivers;
  NotificationReceiverNode* uncheckedReceivers;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kRadioButtonInstanceSize = 156;

#if defined(__i386__)
static_assert(offsetof(RadioButtonObject, caption) == 124 && offsetof(RadioButtonObject, router) == 128 &&
                  offsetof(RadioButtonObject, style) == 132 && offsetof(RadioButtonObject, value) == 144 &&
                  offsetof(RadioButtonObject, checkedReceivers) == 148,
              "radio button fields");
static_assert(sizeof(RadioButtonObject) == kRadioButtonInstanceSize, "radio button object size");
#endif

inline RadioButtonObject* AsRadioButton(RuntimeObject* o) { return reinterpret_cast<RadioButtonObject*>(o); }

// The radio button pane's text-style operation; its pane class installs it.
extern PaneTextStyleOperation gRadioButtonPaneTextStyle;

// The events in table order; their indexes follow RectControl's.
enum RadioButtonEvent : int32_t {
  kRadioAction,
  kRadioMouseDown,
  kRadioMouseUp,
  kRadioGotFocus,
  kRadioLostFocus,
  kRadioEventCount
};

ObjectDefinition* GetRadioButtonDefinition();
ObjectDefinition* GetSysRadioButtonActionDefinition();
// The class's events in table order; their hooks are written once the class is
// built, and a router exists only for an object of the class.
extern EventDescriptor gRadioEvents[kRadioEventCount];
// The event's descriptor, whose hook the router fires (inline: every firing reads it).
inline const EventDescriptor& RadioButtonEventDescriptor(RadioButtonEvent event) { return gRadioEvents[event]; }

extern "C" {
stringStorage* radioTitleGetter(RuntimeObject* radio, int32_t);
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(radio)
void RadioCreatePane(RuntimeObject* radio);
void radioDestructor(RuntimeObject* radio);
void radioTitleSetter(RuntimeObject* radio, int32_t, stringStorage* caption);
int32_t radioValueGetter(RuntimeObject* radio, int32_t);
void radioValueSetter(RuntimeObject* radio, int32_t, int32_t value);
RuntimeObject* radioGetBoundPart(RuntimeObject* radio, stringStorage* name);
void radioButtonActionDestructor(RuntimeObject* action);
void rbaAddActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver);
void rbaRemoveActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver);
}
