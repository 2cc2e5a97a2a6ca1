// The action classes of the toggle buttons, one definition per button class
// from the same tables.
#include "controls/buttons/ToggleActionSource.h"

#include <algorithm>

#include "runtime/binding/BindingInterfaces.h"
#include "runtime/objects/ClassDescription.h"

ObjectDefinition* DefineToggleActionClass(ObjectDefinition& definition, ToggleActionTables& tables,
                                          const ToggleActionClass& cls) {
  // A class name that is already set marks a finished definition, so later calls return it and
  // leave the tables it points into untouched.
  if (!definition.className.IsEmpty()) return &definition;
  tables.receiver[0] = {"receiver", GetActionNotificationReceiverDefinition(), 0, 0, 0, 0};
  tables.methods[0] = {"addActionNotificationReceiver", nullptr, tables.receiver, 1, cls.addReceiver, {}, kExtendsNone,
                       0, 0};
  tables.methods[1] = {"removeActionNotificationReceiver", nullptr, tables.receiver, 1, cls.removeReceiver, {},
                       kExtendsNone, 0, 0};
  static ObjectDefinition* (*const interfaces[])() = {GetActionSourceDefinition};
  ClassDescription description = {};
  description.className = cls.className;
  // The instance size is never below 32 bytes. On i386 the header's assertion keeps the struct
  // within that; where wider pointers make it larger, its real size wins.
  description.objectSize = std::max(kToggleActionInstanceSize, int32_t(sizeof(ToggleActionObject)));
  description.finalizer = cls.destructor;
  description.methods = tables.methods;
  description.methodCount = 2;
  SetMemberTables(description, interfaces);
  return DefineBuiltinClass(definition, description);
}

RuntimeObject* NewToggleBoundPart(ObjectDefinition* actionClass, RuntimeObject* button, stringStorage* name) {
  if (!button) return nullptr;
  string text(name);
  bool checked = text.Compare(string("getCheckedAction")) == 0;
  // An unknown name is turned down before an instance exists, so there is nothing to release on
  // this way out.
  if (!checked && text.Compare(string("getUncheckedAction")) != 0) return nullptr;
  RuntimeObject* o = ObjectDefinition::NewInstance(actionClass);
  if (!o) return nullptr;
  ToggleActionObject* a = reinterpret_cast<ToggleActionObject*>(o);
  // This is the reference that ReleaseToggleActionButton gives back. It is taken only once the
  // instance exists, so a failed NewInstance leaves the button's count unchanged, and the button
  // outlives the action that points at it.
  RuntimeLockObject(button);
  a->button = button;
  a->checked = checked ? 1 : 0;
  return o;
}

void ReleaseToggleActionButton(RuntimeObject* action) {
  ToggleActionObject* a = reinterpret_cast<ToggleActionObject*>(action);
  if (!a) return;
  RuntimeObject* button = a->button;
  // The field is cleared before the unlock, because giving up the reference may end the button's
  // life and the action must not still point at it then.
  a->button = nullptr;
  RuntimeUnlockObject(button);
}
