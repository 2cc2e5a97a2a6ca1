// Turning definitions into run-time classes, and finding classes by name.
#pragma once

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"

// A new class built from the definition (its super's class first); nil for nil.
// ObjectDefinition::GetRuntimeClass is the cached way to a definition's class.
RuntimeClass* ConvertDefinitionToClass(ObjectDefinition* definition);

extern "C" {
// The class of that name, ignoring case: a built-in class, a plug-in class or a
// plug-in control, converted on first use; nil when none has the name.
RuntimeClass* RuntimeLookupClass(stringStorage* name) noexcept;
}

// The definitions of plug-in classes and plug-in controls of a name, which the
// plug-in library supplies; RuntimeLookupClass asks after the built-in classes.
typedef ObjectDefinition* (*PluginDefinitionFinder)(const string& name);
void SetPluginDefinitionFinder(PluginDefinitionFinder finder);
