// The plug-in callbacks on objects by class name, events and interfaces (see
// the header).
#include "plugins/callbacks/PluginObjectCallbacks.h"

#include <cstring>

#include "plugins/loading/PluginRegistration.h"
#include "runtime/binding/InterfaceMethods.h"
#include "runtime/strings/UStr.h"

namespace {

// Finds classes, event handlers and interface methods for plug-ins and makes objects from class
// names. Names arrive as C text; Ascii turns them into runtime strings for the plug-in definition
// lookup, while ClassNamed compares them directly with the runtime's class list. Missing arguments
// and unknown class names end in nil, without a report.
string Ascii(const char* text) { return string(text, uint32_t(strlen(text)), kEncodingASCII); }

// The first class of the runtime's list (the image's and every one made from
// a definition) whose name is the text, without case; nil when none.
RuntimeClass* ClassNamed(const char* name) {
  size_t length = strlen(name);
  for (RuntimeClass* c = GetClassListHead(); c; c = c->next) {
    // Equal lengths are required first, because the comparison covers just that many characters:
    // otherwise "Pict" would match a class called "Picture".
    if (!c->name || size_t(stringStorage::Length(c->name)) != length) continue;
    if (ustrncasecmpASCII(stringStorage::CString(c->name), name, length) == 0) return c;
  }
  return nullptr;
}

__attribute__((noinline)) RuntimeObject* NewInstanceWork(const char* name) {
  if (!name || !*name) return nullptr;
  // Plug-in definitions come first, so their classes are made by ObjectDefinition::NewInstance;
  // the class list serves only names that have no definition.
  if (ObjectDefinition* definition = FindPluginClassByName(Ascii(name)))
    return ObjectDefinition::NewInstance(definition);
  RuntimeClass* cls = ClassNamed(name);
  return cls ? RuntimeNewObject(cls) : nullptr;
}

__attribute__((noinline)) void* InterfaceRoutineWork(RuntimeObject* object, const char* interfaceName,
                                                     const char* methodName) {
  if (!object || !interfaceName || !methodName) return nullptr;
  // The interface must be found among the plug-in definitions; a name known just to the class list
  // answers nil.
  ObjectDefinition* definition = FindPluginClassByName(Ascii(interfaceName));
  if (!definition) return nullptr;
  return FindInterfaceMethod(object, definition, Ascii(methodName));
}

}  // namespace

extern "C" {

RuntimeObject* PluginNewInstance(const char* className) noexcept { return NewInstanceWork(className); }

RuntimeClass* pluginObjectType(const char* className) noexcept {
  return className ? ClassNamed(className) : nullptr;
}

// Only the class is passed on, so the new object takes no field values from the given one.
RuntimeObject* PluginNewOfSameClass(RuntimeObject* object) noexcept {
  return object ? RuntimeNewObject(object->classPtr) : nullptr;
}

void* GetEventInstance(RuntimeObject* object, const ObjectHook* event) noexcept {
  return object && event ? GetEventHandler(object, event) : nullptr;
}

void* GetInterfaceRoutine(RuntimeObject* object, const char* interfaceName, const char* methodName) noexcept {
  return InterfaceRoutineWork(object, interfaceName, methodName);
}
}
