// Classes named in type positions of plug-in records and declarations.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

// The definition of the class a plug-in names as a type, super class, interface
// or extension target: the name taken through the table of former class names,
// then the built-in classes, then the classes and controls plug-ins registered;
// nil when none.
ObjectDefinition* FindPluginTypeClass(const string& name);

// How the registered classes are searched: set by the registration itself, so
// that reading declarations needs nothing of the layers plug-in controls use.
void SetRegisteredPluginClassFinder(ObjectDefinition* (*finder)(const string& name));
