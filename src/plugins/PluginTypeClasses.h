// Classes named in type positions of plug-in records and declarations.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

// The definition of the class a plug-in names as a type, super class, interface
// or extension target: the name taken through the table of former class names,
// then the built-in classes, then the classes plug-ins registered; nil when none.
ObjectDefinition* FindPluginTypeClass(const string& name);
