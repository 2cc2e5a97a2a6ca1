// The hidden action sources that check boxes and radio buttons hand out through
// getBoundPart: an object holding its button (one reference) and whether it
// stands for becoming checked or unchecked. Receivers added to it join the
// button's checked or unchecked list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/binding/NotificationReceivers.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"

struct ToggleActionObject {
  RuntimeObject header;
  RuntimeObject* button;  // one reference held
  uint8_t checked;
};

constexpr int32_t kToggleActionInstanceSize = 32;

#if defined(__i386__)
static_assert(offsetof(ToggleActionObject, button) == 24 && sizeof(ToggleActionObject) <= kToggleActionInstanceSize,
              "toggle action fields");
#endif

// What one button class gives its action class.
struct ToggleActionClass {
  const char* className;
  FunctionRef destructor;
  FunctionRef addReceiver;
  FunctionRef removeReceiver;
};

// The tables of one action class, kept by its getter for the life of the
// program (the definition points into them).
struct ToggleActionTables {
  ParameterRecord receiver[1];
  MethodDescriptor methods[2];
};

// Builds the definition once (no superclass, interface actionSource).
ObjectDefinition* DefineToggleActionClass(ObjectDefinition& definition, ToggleActionTables& tables,
                                          const ToggleActionClass& cls);

// "getCheckedAction" or "getUncheckedAction" (without regard to case): a new
// action object of the class for the button; nil for any other name.
RuntimeObject* NewToggleBoundPart(ObjectDefinition* actionClass, RuntimeObject* button, stringStorage* name);

// The action object's destructor: releases the button and clears the field.
void ReleaseToggleActionButton(RuntimeObject* action);

// Adds to (or removes from) the button's list of the action's kind.
template <class Button, NotificationReceiverNode* Button::*kChecked, NotificationReceiverNode* Button::*kUnchecked>
void ToggleActionReceivers(RuntimeObject* action, RuntimeObject* receiver, bool add) {
  ToggleActionObject* a = reinterpret_cast<ToggleActionObject*>(action);
  if (!a || !a->button) return;
  Button* b = reinterpret_cast<Button*>(a->button);
  NotificationReceiverNode** list = a->checked ? &(b->*kChecked) : &(b->*kUnchecked);
  if (add) AddNotificationReceiver(list, receiver);
  else RemoveNotificationReceiver(list, receiver);
}
