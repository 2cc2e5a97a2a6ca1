// Small definitions for the tests of definitions, the converter and the
// registry. Definitions live for the whole test run (the converter caches
// classes by definition address), so every test names its own.
#pragma once

#include <initializer_list>
#include <vector>

#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"

namespace test_definitions {

inline ObjectDefinition* NewDefinition(const char* name, ObjectDefinition* super = nullptr) {
  auto* definition = new ObjectDefinition;
  definition->className = string(name);
  definition->super = super;
  definition->intrinsic = true;
  return definition;
}

// Appends a method; parameters are kept for the life of the process.
inline ObjectMethod* AddMethod(ObjectDefinition* definition, const char* name, const TypeReference* result,
                               std::initializer_list<ParameterRecord> parameters = {}, void* code = nullptr,
                               void* setter = nullptr) {
  auto* method = new ObjectMethod;
  method->name = string(name);
  method->record.name = name;
  method->record.returnType = result;
  if (parameters.size() > 0) {
    method->record.parameters = new ParameterRecord[parameters.size()];
    int32_t i = 0;
    for (const ParameterRecord& p : parameters) method->record.parameters[i++] = p;
    method->record.parameterCount = i;
  }
  method->record.function.toc = code;
  method->record.setter.toc = setter;
  ObjectMethod** tail = &definition->methods;
  while (*tail) tail = &(*tail)->next;
  *tail = method;
  return method;
}

// Appends a property with the generic accessors' shape.
inline InstanceVariable* AddProperty(ObjectDefinition* definition, const char* name, const TypeReference* type,
                                     void* getter, void* setter, int32_t parameter) {
  auto* p = new InstanceVariable;
  p->name = string(name);
  p->varType = type;
  p->getter = getter;
  p->setter = setter;
  p->parameter = parameter;
  InstanceVariable** tail = &definition->instanceVariables;
  while (*tail) tail = &(*tail)->next;
  *tail = p;
  return p;
}

// Declares events through the event converter, which numbers them after the
// supers' events; answers the hooks in order.
inline std::vector<ObjectHook*> DeclareEvents(ObjectDefinition* definition, std::initializer_list<const char*> names) {
  std::vector<EventDescriptor> descriptors;
  for (const char* name : names) descriptors.push_back({0, name, nullptr, nullptr, nullptr, 0});
  ConvertEventDescriptors(definition, descriptors.data(), int32_t(descriptors.size()));
  std::vector<ObjectHook*> hooks;
  for (const EventDescriptor& d : descriptors) hooks.push_back(d.hook);
  return hooks;
}

inline void AddHandler(ObjectDefinition* definition, const char* eventName, void* code) {
  ClassFunctionDescriptor descriptor = {eventName, {code, nullptr, 0, {0, 0, 0, 0}}};
  ConvertClassFunctionDescriptors(definition, &descriptor, 1);
}

inline ParameterRecord Param(const char* name, const TypeReference* type) { return {name, type, 0, 0, 0, 0}; }

}  // namespace test_definitions
