// The static descriptors from which every built-in class's definition getter
// (Get<Class>Definition) builds its ObjectDefinition, and the converters that
// turn descriptor tables into the definition's lists.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"

struct PropertyDescriptor {
  uint32_t flags;
  const char* name;
  const TypeReference* type;
  void* getter;  // getter(object, parameter); nil: none
  const char* getterName;
  void* setter;  // setter(object, parameter, value); nil: read-only
  const char* setterName;
  int32_t parameter;  // the field's byte offset for the generic accessors
  uint32_t mask;
};

struct EventDescriptor {
  uint32_t flags;
  const char* name;
  const char* parameterText;   // nil: no parameters
  const char* returnTypeText;  // nil: no result
  ObjectHook* hook;            // written by ConvertEventDescriptors; what firing code passes to GetEventHandler
  uint32_t mask;
};

// A native handler for an event that a super declares.
struct ClassFunctionDescriptor {
  const char* eventName;
  FunctionRef handler;
};

// Constants are for the development system and are not kept at run time.
struct ConstantDescriptor {
  int32_t zero;
  const char* name;
  int32_t one;
  const char* valueText;
};

// The string of a name or text of a descriptor table: one record shared by
// every use of the same text at the same address. Nil gives the empty string.
string SharedDescriptorText(const char* literal);

// The availability of an item made from a descriptor with these flags.
TargetFlags TargetFlagsFromDescriptor(uint32_t flags);

// A new list of properties in table order; nil for a count of 0 or less. The
// caller attaches it with ObjectDefinition::SetInstanceVariables.
InstanceVariable* ConvertPropertyDescriptors(const PropertyDescriptor* descriptors, int32_t count);
// Replaces the definition's methods with one per descriptor, in table order.
void ConvertMethodDescriptors(ObjectDefinition* definition, const MethodDescriptor* descriptors, int32_t count);
// Replaces the definition's events with one per descriptor, numbered after every
// event of the supers (which must be complete), and writes each back into its descriptor.
void ConvertEventDescriptors(ObjectDefinition* definition, EventDescriptor* descriptors, int32_t count);
// Pushes one handler per descriptor at the head of the definition's handlers.
void ConvertClassFunctionDescriptors(ObjectDefinition* definition, const ClassFunctionDescriptor* descriptors,
                                     int32_t count);
void ConvertConstantDescriptors(ObjectDefinition* definition, const ConstantDescriptor* descriptors, int32_t count);

// The root class Object: the object header alone; the declared type of members
// that take or return any object.
ObjectDefinition* GetObjectDefinition();

// Array sizes for the converters.
template <typename T, int32_t N>
constexpr int32_t CountOf(T (&)[N]) {
  return N;
}
