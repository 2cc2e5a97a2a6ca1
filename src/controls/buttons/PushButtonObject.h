// The PushButton language class: its object (the RectControl part, then the
// button's own fields in the order compiled code and the mass-property block
// rely on), its definition and its entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/controls/ControlInstanceServices.h"
#include "windows/panes/ControlObject.h"

class RuntimeButtonRouter;

struct PushButtonObject {
  ControlObject control;
  stringStorage* caption;
  RuntimeButtonRouter* router;  // owned; nil until CreatePane
  uint8_t isDefault;
  uint8_t isCancel;
  ControlTextStyleBlock style;
  NotificationReceiverNode* actionReceivers;
};

// Compiled subclasses place their fields after this many bytes.
constexpr int32_t kPushButtonInstanceSize = 152;

#if defined(__i386__)
static_assert(offsetof(PushButtonObject, caption) == 124 && offsetof(PushButtonObject, router) == 128,
              "push button caption and router");
static_assert(offsetof(PushButtonObject, isDefault) == 132 && offsetof(PushButtonObject, isCancel) == 133,
              "push button default and cancel");
static_assert(offsetof(PushButtonObject, style) == 136 && offsetof(PushButtonObject, style.size) == 140 &&
                  offsetof(PushButtonObject, style.bold) == 142 && offsetof(PushButtonObject, style.underline) == 144,
              "push button text style");
static_assert(offsetof(PushButtonObject, actionReceivers) == 148, "push button receivers");
static_assert(sizeof(PushButtonObject) == kPushButtonInstanceSize, "push button object size");
#endif

inline PushButtonObject* AsPushButton(RuntimeObject* o) { return reinterpret_cast<PushButtonObject*>(o); }

// The events in table order; their indexes follow RectControl's.
enum PushButtonEvent : int32_t {
  kPushButtonAction,
  kPushButtonMouseDown,
  kPushButtonMouseUp,
  kPushButtonGotFocus,
  kPushButtonLostFocus,
  kPushButtonEventCount
};

ObjectDefinition* GetPushButtonDefinition();
// The class's events in table order; their hooks are written once the class is
// built, and a router exists only for an object of the class.
extern EventDescriptor gPushButtonEvents[kPushButtonEventCount];
// The event's descriptor, whose hook the router fires (inline: every firing reads it).
inline const EventDescriptor& PushButtonEventDescriptor(PushButtonEvent event) { return gPushButtonEvents[event]; }

extern "C" {
void PushButtonCreatePane(RuntimeObject* button);
void PushButtonDestructor(RuntimeObject* button);
stringStorage* pushButtonTitleGetter(RuntimeObject* button, int32_t);
void pushButtonTitleSetter(RuntimeObject* button, int32_t, stringStorage* caption);
int32_t pushButtonDefaultGetter(RuntimeObject* button, int32_t);
void pushButtonDefaultSetter(RuntimeObject* button, int32_t, int32_t value);
int32_t pushButtonCancelGetter(RuntimeObject* button, int32_t);
void pushButtonCancelSetter(RuntimeObject* button, int32_t, int32_t value);
stringStorage* pushButtonTextFontGetter(RuntimeObject* button, int32_t);
void pushButtonTextFontSetter(RuntimeObject* button, int32_t, stringStorage* font);
int32_t pushButtonTextSizeGetter(RuntimeObject* button, int32_t);
void pushButtonTextSizeSetter(RuntimeObject* button, int32_t, int32_t size);
int32_t pushButtonBoldGetter(RuntimeObject* button, int32_t);
void pushButtonBoldSetter(RuntimeObject* button, int32_t, int32_t value);
int32_t pushButtonItalicGetter(RuntimeObject* button, int32_t);
void pushButtonItalicSetter(RuntimeObject* button, int32_t, int32_t value);
int32_t pushButtonUnderlineGetter(RuntimeObject* button, int32_t);
void pushButtonUnderlineSetter(RuntimeObject* button, int32_t, int32_t value);
void pbAddActionNotificationReceiver(RuntimeObject* button, RuntimeObject* receiver);
void pbRemoveActionNotificationReceiver(RuntimeObject* button, RuntimeObject* receiver);
void pushButtonPush(RuntimeObject* button);
}
