// Helpers of the built-in class builders: a console method row, and the one
// way a definition is completed from its tables (the class name is set last, so
// that a set name means the definition is complete).
#pragma once

#include "runtime/objects/ClassDescription.h"

// A method usable in console applications, written
//   VQ_CONSOLE_METHOD(name, result, parameters, count, function[, setter]);
// with a setter, also the assignment form. A macro rather than a function: a
// function's address cast to a pointer survives constant initialisation only
// written straight into the aggregate, so a static table of these rows is
// initialised data instead of code run when its class is first defined.
#define VQ_CONSOLE_METHOD(name, result, parameters, count, ...) \
  VQ_METHOD_ROW(kDescriptorConsole, name, result, parameters, count, __VA_ARGS__)
// The same row with other descriptor flags.
#define VQ_METHOD_ROW(flags, name, result, parameters, count, ...)                                        \
  (MethodDescriptor{name, result, parameters, count, VQ_FIRST_ARGUMENT(__VA_ARGS__, _),                  \
                    VQ_SECOND_ARGUMENT(__VA_ARGS__, FunctionRef(), _),                                   \
                    VQ_THIRD_ARGUMENT(__VA_ARGS__, kAssignsLast, kExtendsNone, _), flags, 0})
#define VQ_FIRST_ARGUMENT(a, ...) a
#define VQ_SECOND_ARGUMENT(a, b, ...) b
#define VQ_THIRD_ARGUMENT(a, b, c, ...) c

inline ObjectDefinition* CompleteBuiltinDefinition(ObjectDefinition& d, const char* className,
                                                   const BuiltinDefinitionParts& parts) {
  ClassDescription description = {};
  static_cast<BuiltinDefinitionParts&>(description) = parts;
  description.className = className;
  description.flags = kDescriptorConsole;
  return DefineBuiltinClass(d, description);
}
