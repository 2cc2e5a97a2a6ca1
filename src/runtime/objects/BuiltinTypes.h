// The fixed table of the language's 22 built-in value types that class
// definitions point at, each with the conversions of a value to and from text.
#pragma once

#include <cstdint>

#include "runtime/objects/TypeReference.h"

// The conversions take the address of a value of the descriptor's own type
// (a stringStorage* for String, an int16_t for Int16, a float for Single...).
struct BuiltinTypeDescriptor : TypeReference {
  const char* name;
  stringStorage* (*toText)(const void* value);            // one reference for the caller
  bool (*fromText)(stringStorage* text, void* outValue);  // true on success
  void (*release)(void* value);
  void (*retain)(void* value);
};

// Indexes into the table, in table order.
enum BuiltinTypeIndex : int32_t {
  kTypeString,
  kTypeInteger,
  kTypeUInt32,
  kTypeInt64,
  kTypeUInt64,
  kTypeInt16,
  kTypeUInt16,
  kTypeInt8,
  kTypeUInt8,
  kTypeBoolean,
  kTypeSingle,
  kTypeDouble,
  kTypeCurrency,
  kTypeForm,
  kTypeColor,
  kTypePtr,
  kTypeWindowPtr,
  kTypeOSType,
  kTypeCString,
  kTypePString,
  kTypeShort,
  kTypeClass,
  kBuiltinTypeCount
};

extern const BuiltinTypeDescriptor gBuiltinTypes[kBuiltinTypeCount];

// A constant expression, so that descriptor tables naming built-in types are
// initialised data rather than code run at start-up.
constexpr const BuiltinTypeDescriptor* BuiltinType(BuiltinTypeIndex index) { return &gBuiltinTypes[index]; }

// String(): the one-dimensional string array that several members return.
extern const ArrayTypeReference kStringArrayType;
