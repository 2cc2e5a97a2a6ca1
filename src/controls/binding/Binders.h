// The four binder classes, small objects that tie a source to a destination
// through the binding interfaces: enablingBinder (Enabled follows a truth
// value), stringBinder (text follows text), actionBinder (an action performs
// another) and listBinder (a list control shows a list provider's rows).
#pragma once

#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetEnablingBinderDefinition();
ObjectDefinition* GetActionBinderDefinition();
ObjectDefinition* GetStringBinderDefinition();
ObjectDefinition* GetListBinderDefinition();

extern "C" {
void enablingBinderBind(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest);
void enablingBinderReload(RuntimeObject* binder);
void stringBinderBind(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest);
void stringBinderReload(RuntimeObject* binder);
void actionBinderBind(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest);
void listBinderBind(RuntimeObject* binder, RuntimeObject* source, RuntimeObject* dest);
}
