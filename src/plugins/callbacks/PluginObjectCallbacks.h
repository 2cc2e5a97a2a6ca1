// The plug-in callbacks that make objects by class name and find the code the
// application supplies: instances of built-in, plug-in and image classes, a
// class by name, the handler of an event and the method of an interface. New
// objects carry one reference, the caller's. Nothing here raises; nil in gives
// nil or 0 out.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/objects/RuntimeObject.h"

extern "C" {
RuntimeObject* PluginNewInstance(const char* className) noexcept;
RuntimeClass* pluginObjectType(const char* className) noexcept;
RuntimeObject* PluginNewOfSameClass(RuntimeObject* object) noexcept;
void* GetEventInstance(RuntimeObject* object, const ObjectHook* event) noexcept;
void* GetInterfaceRoutine(RuntimeObject* object, const char* interfaceName, const char* methodName) noexcept;
}
