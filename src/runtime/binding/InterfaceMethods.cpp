// Instance tests and interface-method lookup by name.
#include "runtime/binding/InterfaceMethods.h"

#include <cstring>

#include "runtime/variants/Variant.h"

namespace {

// The method name of a signature: after the first "." and before the first "%".
string MethodNameOf(const stringStorage* signature) {
  const char* text = stringStorage::CString(signature);
  size_t length = size_t(stringStorage::Length(signature));
  const char* dot = static_cast<const char*>(memchr(text, '.', length));
  const char* start = dot ? dot + 1 : text;
  // Counted from the start of the name, so the search for "%" stays inside the string. For
  // "Foo.Bar%i" the rest is 5 characters and the name is the first 3, "Bar".
  size_t rest = length - size_t(start - text);
  const char* percent = static_cast<const char*>(memchr(start, '%', rest));
  size_t n = percent ? size_t(percent - start) : rest;
  return string(start, uint32_t(n), stringStorage::Encoding(signature));
}

}  // namespace

bool ObjectIsInstanceOf(RuntimeObject* object, ObjectDefinition* definition) { return ObjectIsA(object, definition); }

// Finds the object's entry for the interface, then compares bare method names, so parameter and
// result parts of a signature play no role. Null covers a missing object, class, interface or
// method alike.
void* FindInterfaceMethod(RuntimeObject* object, ObjectDefinition* interfaceDefinition, const string& methodName) {
  if (!object || !object->classPtr || !interfaceDefinition) return nullptr;
  RuntimeClass* interfaceClass = ObjectDefinition::GetRuntimeClass(interfaceDefinition);
  if (!interfaceClass) return nullptr;
  RuntimeClass* cls = object->classPtr;
  const InterfaceEntry* entry = nullptr;
  // Compares class pointers, not names; without a break, the last matching entry would win.
  for (int32_t i = 0; i < cls->interfaceCount; ++i)
    if (cls->Interfaces()[i].interfaceClass == interfaceClass) entry = &cls->Interfaces()[i];
  if (!entry || !entry->methods) return nullptr;
  for (int32_t i = 0; i < entry->methodCount; ++i) {
    const MethodEntry& method = entry->methods[i];
    // The first method with a matching name decides, even if others share it.
    if (method.signature && MethodNameOf(method.signature).Compare(methodName) == 0) return method.code;
  }
  return nullptr;
}
