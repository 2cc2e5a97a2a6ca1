// Type references of class definitions: the records that properties, parameters
// and results point at to name their type, told apart by their first word.
#pragma once

#include <cstdint>

#include "runtime/strings/StringStorage.h"

enum TypeReferenceKind : int32_t {
  kBuiltinTypeKind = 0,  // a BuiltinTypeDescriptor
  kArrayTypeKind = 1,    // an ArrayTypeReference
  kObjectCodeKind = 2,   // written as an object code, with an empty type name
  kClassTypeKind = 3,    // an ObjectDefinition
  kNamedClassTypeKind = 4,  // a NamedClassType: only in descriptor tables, replaced when they are converted
};

struct TypeReference {
  int32_t kind;
};

struct ArrayTypeReference : TypeReference {
  const TypeReference* elementType;
  int32_t dimensions;
};

// The name of the type as declarations spell it: a built-in type's name, a
// class's name, an array's element type name followed by "()", else empty.
string TypeName(const TypeReference* type);

// The code of the type in signature keys: "s", "i4", "a1s", "o<FolderItem>"...
// A built-in type without a code is reported and gives the empty code.
string TypeSignatureCode(const TypeReference* type);
