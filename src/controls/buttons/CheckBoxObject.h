// The CheckBox language class: its object (the RectControl part, then the
// box's own fields in the order compiled code and the mass-property block rely
// on), its definition and its entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/TextStyleAccessors.h"
#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

class RuntimeCheckBoxRouter;

struct CheckBoxObject {
  ControlObject control;
  stringStorage* dataSource;
  stringStorage* dataField;
  stringStorage* caption;
  RuntimeCheckBoxRouter* router;  // owned; nil until CreatePane
  ControlTextStyleBlock style;
  uint8_t value;
  uint8_t busy;  // set while a toggle is being delivered
  NotificationReceiverNode* dataReceivers;
  NotificationReceiverNode* checkedReceivers;
  NotificationReceiverNode* uncheckedReceivers;
};

// Compiled subclasses place their fields after this many bytes; the class keeps
// four bytes after the receivers that nothing here reads.
constexpr int32_t kCheckBoxInstanceSize = 172;

#if defined(__i386__)
static_assert(offsetof(CheckBoxObject, dataSource) == 124 && offsetof(CheckBoxObject, caption) == 132 &&
                  offsetof(CheckBoxObject, router) == 136,
              "check box strings and router");
static_assert(offsetof(CheckBoxObject, style) == 140 && offsetof(CheckBoxObject, value) == 152 &&
                  offsetof(CheckBoxObject, dataReceivers) == 156 && offsetof(CheckBoxObject, uncheckedReceivers) == 164,
              "check box style, value and receivers");
static_assert(sizeof(CheckBoxObject) <= kCheckBoxInstanceSize, "check box object size");
#endif

inline CheckBoxObject* AsCheckBox(RuntimeObject* o) { return reinterpret_cast<CheckBoxObject*>(o); }

// The check box pane's text-style operation; its pane class installs it.
extern PaneTextStyleOperation gCheckBoxPaneTextStyle;

// The events in table order; their indexes follow RectControl's.
enum CheckBoxEvent : int32_t {
  kCheckBoxAction,
  kCheckBoxMouseDown,
  kCheckBoxMouseUp,
  kCheckBoxGotFocus,
  kCheckBoxLostFocus,
  kCheckBoxEventCount
};

ObjectDefinition* GetCheckBoxDefinition();
ObjectDefinition* GetSysCheckBoxActionDefinition();
// The class's events in table order; their hooks are written once the class is
// built, and a router exists only for an object of the class.
extern EventDescriptor gCheckBoxEvents[kCheckBoxEventCount];
// The event's descriptor, whose hook the router fires (inline: every firing reads it).
inline const EventDescriptor& CheckBoxEventDescriptor(CheckBoxEvent event) { return gCheckBoxEvents[event]; }

extern "C" {
stringStorage* checkBoxTitleGetter(RuntimeObject* box, int32_t);
VQ_DECLARE_TEXT_STYLE_ENTRY_POINTS(checkBox)
void CheckBoxCreatePane(RuntimeObject* box);
void checkBoxDestructor(RuntimeObject* box);
void checkBoxTitleSetter(RuntimeObject* box, int32_t, stringStorage* caption);
int32_t checkBoxValueGetter(RuntimeObject* box, int32_t);
void checkBoxValueSetter(RuntimeObject* box, int32_t, int32_t value);
stringStorage* CheckBoxDataSourceGetter(RuntimeObject* box, int32_t);
void CheckBoxDataSourceSetter(RuntimeObject* box, int32_t, stringStorage* name);
void CheckBoxDataFieldSetter(RuntimeObject* box, int32_t, stringStorage* name);
int32_t checkBoxGetBoolean(RuntimeObject* box);
void checkBoxSetBoolean(RuntimeObject* box, int32_t value);
void checkBoxAddDataNotificationReceiver(RuntimeObject* box, RuntimeObject* receiver);
void checkBoxRemoveDataNotificationReceiver(RuntimeObject* box, RuntimeObject* receiver);
RuntimeObject* checkBoxGetBoundPart(RuntimeObject* box, stringStorage* name);
void checkBoxActionDestructor(RuntimeObject* action);
void cbaAddActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver);
void cbaRemoveActionNotificationReceiver(RuntimeObject* action, RuntimeObject* receiver);
}
