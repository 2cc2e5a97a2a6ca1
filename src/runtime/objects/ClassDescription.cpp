// Building a built-in class's definition from its description.
#include "runtime/objects/ClassDescription.h"

#include <cstring>

// Fills an ObjectDefinition from the tables and settings of a ClassDescription. The super is
// fetched before the events are converted, because their numbers continue from the ancestors'
// hooks. The class name goes in last, since a name that is not empty is what marks a definition as
// complete to both entry points.
ObjectDefinition* DefineBuiltinClass(ObjectDefinition& d, const ClassDescription& c) {
  if (!d.className.IsEmpty()) return &d;
  d.super = c.superGetter ? c.superGetter() : nullptr;
  d.objectSize = c.objectSize;
  d.targetFlags = TargetFlagsFromDescriptor(c.flags);
  d.isInterface = c.isInterface;
  d.initializer = c.initializer;
  d.finalizer = c.finalizer;
  d.intrinsic = true;
  if (c.propertyCount > 0)
    ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(c.properties, c.propertyCount));
  ConvertMethodDescriptors(&d, c.methods, c.methodCount);
  if (c.eventCount > 0) ConvertEventDescriptors(&d, c.events, c.eventCount);
  ConvertClassFunctionDescriptors(&d, c.classFunctions, c.classFunctionCount);
  ConvertConstantDescriptors(&d, c.constants, c.constantCount);
  // Calling the getter here makes the interface's definition exist before it is linked in.
  for (int32_t i = 0; i < c.interfaceCount; ++i) ObjectDefinition::AddInterface(&d, c.interfaces[i]());
  d.className = string(c.className);
  return &d;
}

ObjectDefinition* DefineBuiltinClassIn(ObjectDefinition*& slot, const ClassDescription& description) {
  // A slot may already hold a definition without a name; that one still has to be built.
  if (slot && !slot->className.IsEmpty()) return slot;
  return DefineBuiltinClass(BuiltinDefinitionIn(slot), description);
}

void SetResultType(MethodDescriptor* methods, int32_t count, const char* name, const TypeReference* type) {
  for (int32_t i = 0; i < count; ++i)
    if (strcmp(methods[i].name, name) == 0) methods[i].returnType = type;
}
