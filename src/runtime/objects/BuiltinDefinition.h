// Helpers of the built-in class builders: a console method row, and the one
// way a definition is completed from its tables (the class name is set last, so
// that a set name means the definition is complete).
#pragma once

#include "runtime/objects/ClassDescription.h"

// A method usable in console applications; with a setter, also the assignment form.
inline MethodDescriptor ConsoleMethod(const char* name, const TypeReference* result, ParameterRecord* parameters,
                                      int32_t count, FunctionRef function, FunctionRef setter = FunctionRef()) {
  return {name, result, parameters, count, function, setter, setter.toc ? kAssignsLast : kExtendsNone,
          kDescriptorConsole, 0};
}

inline ObjectDefinition* CompleteBuiltinDefinition(ObjectDefinition& d, const char* className,
                                                   const BuiltinDefinitionParts& parts) {
  ClassDescription description = {};
  static_cast<BuiltinDefinitionParts&>(description) = parts;
  description.className = className;
  description.flags = kDescriptorConsole;
  return DefineBuiltinClass(d, description);
}
