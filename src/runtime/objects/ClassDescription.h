// A built-in class as data: every table and setting its definition getter
// (Get<Class>Definition) fills in, and the one routine that builds the
// definition from them. Every library that owns built-in classes defines them
// this way, so that property order and event numbering come from the tables alone.
#pragma once

#include <cstdint>

#include "runtime/objects/DefinitionDescriptors.h"

// The instance and the member tables of a built-in class.
struct BuiltinDefinitionParts {
  int32_t objectSize;  // instance size with the 24-byte object header; 0 for a module
  FunctionRef initializer;
  FunctionRef finalizer;
  PropertyDescriptor* properties;
  int32_t propertyCount;
  const MethodDescriptor* methods;
  int32_t methodCount;
};

struct ClassDescription : BuiltinDefinitionParts {
  const char* className;
  ObjectDefinition* (*superGetter)();  // nil for a root class
  uint32_t flags;                      // descriptor flags word of the class itself
  bool isInterface;
  EventDescriptor* events;  // their hooks are written back here
  int32_t eventCount;
  const ClassFunctionDescriptor* classFunctions;
  int32_t classFunctionCount;
  const ConstantDescriptor* constants;
  int32_t constantCount;
  // The getters of the interfaces the class implements, added in this order.
  ObjectDefinition* (*const* interfaces)();
  int32_t interfaceCount;
};

// A getter writes its description as one static constant, so that it is
// initialised data rather than code run at start-up:
//   static const ClassDescription description = {
//       {objectSize, initializer, finalizer, properties, CountOf(properties), methods, CountOf(methods)},
//       className, superGetter, flags, isInterface, events, CountOf(events), classFunctions,
//       CountOf(classFunctions), constants, CountOf(constants), interfaces, CountOf(interfaces)};
// (nullptr and 0 for a table it has not). Only where every value is a constant:
// a value computed at run time, or a helper that describes several classes from
// its arguments, fills a local description (SetMemberTables below) instead.

// Builds the definition from the description unless it is complete already
// (its class name is set last), and answers it: the super's getter runs first,
// so events are numbered after every ancestor's. A second call changes nothing,
// so the hooks written into the event descriptors stay valid. The descriptor
// tables must be static: the definition keeps pointing into them.
ObjectDefinition* DefineBuiltinClass(ObjectDefinition& definition, const ClassDescription& description);
// The whole of a getter whose tables are constant data (VQ_BUILTIN_DEFINITION_SLOT):
// answers the slot's definition when it is complete, else makes it
// (BuiltinDefinitionIn) and builds it from the description.
ObjectDefinition* DefineBuiltinClassIn(ObjectDefinition*& slot, const ClassDescription& description);

// The member tables of a description taken from static arrays, each count from
// its array's size; the kind of each table comes from its element type (an
// array of definition getters lists the implemented interfaces):
//
//   SetMemberTables(description, properties, methods, gEvents, constants);
inline void SetMemberTable(ClassDescription& d, PropertyDescriptor* table, int32_t count) {
  d.properties = table;
  d.propertyCount = count;
}
inline void SetMemberTable(ClassDescription& d, const MethodDescriptor* table, int32_t count) {
  d.methods = table;
  d.methodCount = count;
}
inline void SetMemberTable(ClassDescription& d, EventDescriptor* table, int32_t count) {
  d.events = table;
  d.eventCount = count;
}
inline void SetMemberTable(ClassDescription& d, const ClassFunctionDescriptor* table, int32_t count) {
  d.classFunctions = table;
  d.classFunctionCount = count;
}
inline void SetMemberTable(ClassDescription& d, const ConstantDescriptor* table, int32_t count) {
  d.constants = table;
  d.constantCount = count;
}
inline void SetMemberTable(ClassDescription& d, ObjectDefinition* (*const* table)(), int32_t count) {
  d.interfaces = table;
  d.interfaceCount = count;
}
template <typename... Tables>
void SetMemberTables(ClassDescription& d, Tables&... tables) {
  (SetMemberTable(d, tables, CountOf(tables)), ...);
}

// Writes the result type of every row of the method table with that name: the
// table stays constant data where a result is a class known only at run time
// (from its getter), the rows written with a nil result and set just after.
void SetResultType(MethodDescriptor* methods, int32_t count, const char* name, const TypeReference* type);
template <size_t N>
void SetResultType(MethodDescriptor (&methods)[N], const char* name, const TypeReference* type) {
  SetResultType(methods, int32_t(N), name, type);
}
