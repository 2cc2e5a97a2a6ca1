// Helpers of the built-in class builders: a console method row, and the one
// way a definition is completed from its tables (the class name is set last, so
// that a set name means the definition is complete).
#pragma once

#include "runtime/objects/DefinitionDescriptors.h"

// A method usable in console applications; with a setter, also the assignment form.
inline MethodDescriptor ConsoleMethod(const char* name, const TypeReference* result, ParameterRecord* parameters,
                                      int32_t count, FunctionRef function, FunctionRef setter = FunctionRef()) {
  return {name, result, parameters, count, function, setter, setter.toc ? kAssignsLast : kExtendsNone,
          kDescriptorConsole, 0};
}

struct BuiltinDefinitionParts {
  int32_t objectSize;  // 0 for a module
  FunctionRef initializer;
  FunctionRef finalizer;
  PropertyDescriptor* properties;
  int32_t propertyCount;
  const MethodDescriptor* methods;
  int32_t methodCount;
};

inline ObjectDefinition* CompleteBuiltinDefinition(ObjectDefinition& d, const char* className,
                                                   const BuiltinDefinitionParts& parts) {
  d.objectSize = parts.objectSize;
  d.intrinsic = true;
  d.targetFlags.console = 1;
  d.initializer = parts.initializer;
  d.finalizer = parts.finalizer;
  if (parts.propertyCount > 0) {
    ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(parts.properties, parts.propertyCount));
  }
  ConvertMethodDescriptors(&d, parts.methods, parts.methodCount);
  d.className = string(className);
  return &d;
}
