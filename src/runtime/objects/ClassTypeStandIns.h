// Class types named by built-in members whose owning subsystem may not be part
// of the program yet.
#pragma once

#include "runtime/objects/TypeReference.h"

// The registered built-in class of that name; when none is registered, a
// definition that carries only the name, so that declarations and signature
// keys still read "o<Name>". The stand-in is never registered or converted by
// the registry. Ask once the classes are registered.
const TypeReference* ClassTypeNamed(const char* name);

// A class type written in a constant descriptor table: only its name, looked
// up with ClassTypeNamed when the table is converted into its definition (the
// moment the definition getter used to ask), so the table itself needs no code.
struct NamedClassType : TypeReference {
  const char* name;
};
constexpr NamedClassType ClassTypeName(const char* name) { return {{kNamedClassTypeKind}, name}; }

// The type itself, or for a NamedClassType the class it names.
inline const TypeReference* ResolveClassTypeName(const TypeReference* type) {
  if (!type || type->kind != kNamedClassTypeKind) return type;
  return ClassTypeNamed(static_cast<const NamedClassType*>(type)->name);
}
