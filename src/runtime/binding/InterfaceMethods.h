// How the runtime calls into language objects through the interfaces they
// implement: the instance test and the lookup of an interface method's code.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

// True when the object's class is the definition's class or a subclass, or
// implements it when it is an interface; false for nil.
bool ObjectIsInstanceOf(RuntimeObject* object, ObjectDefinition* definition);

// The code of the method named (without case) of the interface as the object's
// class implements it; nil when the class does not implement the interface or
// has no such method.
void* FindInterfaceMethod(RuntimeObject* object, ObjectDefinition* interfaceDefinition, const string& methodName);
