// Conversion of static class descriptors into definition items, and the root
// class Object.
#include "runtime/objects/DefinitionDescriptors.h"

#include "runtime/objects/ClassTypeStandIns.h"
#include "runtime/objects/DefinitionLists.h"

namespace {

uint32_t AttributesFromDescriptor(uint32_t flags) {
  uint32_t attributes = 0;
  if (flags & (kDescriptorPrivateBit | kDescriptorProtectedBit)) attributes |= kItemRestricted;
  if (flags & kDescriptorFurther) attributes |= kItemFurther;
  return attributes;
}

int32_t CountEvents(const ObjectDefinition* definition) {
  int32_t n = 0;
  for (const ObjectHook* h = definition ? definition->hooks : nullptr; h; h = h->next) ++n;
  return n;
}

string TextOrEmpty(const char* text) { return text ? string(text) : string(); }

}  // namespace

TargetFlags TargetFlagsFromDescriptor(uint32_t flags) {
  TargetFlags target = {};
  bool consoleOnly =
      (flags & (kDescriptorConsole | kDescriptorConsoleOnly)) == (kDescriptorConsole | kDescriptorConsoleOnly);
  target.console = (flags & kDescriptorConsole) ? 1 : 0;
  target.second = (flags & kDescriptorSecondTarget) ? 1 : 0;
  target.consoleOnly = consoleOnly ? 1 : 0;
  return target;
}

InstanceVariable* ConvertPropertyDescriptors(const PropertyDescriptor* descriptors, int32_t count) {
  DefinitionListBuilder<InstanceVariable> list;
  for (int32_t i = 0; i < count; ++i) {
    const PropertyDescriptor& d = descriptors[i];
    auto* p = new InstanceVariable;
    p->name = string(d.name);
    p->varType = ResolveClassTypeName(d.type);
    p->getter = d.getter;
    p->getterName = d.getterName;
    p->setter = d.setter;
    p->setterName = d.setterName;
    p->parameter = d.parameter;
    p->targetFlags = TargetFlagsFromDescriptor(d.flags);
    p->mask = d.mask;
    p->flags = AttributesFromDescriptor(d.flags);
    if (!d.setter) p->userFlags |= kUserReadOnly;
    list.Append(p);
  }
  return list.head;
}

void ConvertMethodDescriptors(ObjectDefinition* definition, const MethodDescriptor* descriptors, int32_t count) {
  DeleteDefinitionList(definition->methods);
  DefinitionListBuilder<ObjectMethod> list;
  for (int32_t i = 0; i < count; ++i) {
    const MethodDescriptor& d = descriptors[i];
    auto* m = new ObjectMethod;
    m->name = string(d.name);
    m->record = d;
    m->record.returnType = ResolveClassTypeName(d.returnType);
    // Parameter rows are shared by the methods that list them: resolved in
    // place, and written only when they name a class.
    for (int32_t p = 0; p < d.parameterCount && d.parameters; ++p) {
      const TypeReference* type = ResolveClassTypeName(d.parameters[p].parameterType);
      if (type != d.parameters[p].parameterType) d.parameters[p].parameterType = type;
    }
    m->targetFlags = TargetFlagsFromDescriptor(d.flags);
    m->userFlags = AttributesFromDescriptor(d.flags) & kItemRestricted;
    // The declaration texts are left empty: ParameterListText and
    // ReturnTypeText make them from the record when asked, the same texts,
    // and few methods are ever asked (a thousand strings at start-up saved).
    list.Append(m);
  }
  definition->methods = list.head;
}

void ConvertEventDescriptors(ObjectDefinition* definition, EventDescriptor* descriptors, int32_t count) {
  int32_t index = 0;
  for (const ObjectDefinition* s = definition->super; s; s = s->super) index += CountEvents(s);
  DeleteDefinitionList(definition->hooks);
  DefinitionListBuilder<ObjectHook> list;
  for (int32_t i = 0; i < count; ++i) {
    EventDescriptor& d = descriptors[i];
    auto* h = new ObjectHook;
    h->name = string(d.name);
    h->parameterText = TextOrEmpty(d.parameterText);
    h->returnTypeText = TextOrEmpty(d.returnTypeText);
    h->eventIndex = index++;
    h->targetFlags = TargetFlagsFromDescriptor(d.flags);
    h->mask = d.mask;
    d.hook = h;
    list.Append(h);
  }
  definition->hooks = list.head;
}

void ConvertClassFunctionDescriptors(ObjectDefinition* definition, const ClassFunctionDescriptor* descriptors,
                                     int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    auto* handler = new ObjectHookInstance;
    handler->eventName = string(descriptors[i].eventName);
    handler->handler = descriptors[i].handler;
    handler->next = definition->hookInstances;
    definition->hookInstances = handler;
  }
}

void ConvertConstantDescriptors(ObjectDefinition*, const ConstantDescriptor*, int32_t) {}

ObjectDefinition* GetObjectDefinition() {
  static ObjectDefinition definition;
  if (definition.className.IsEmpty()) {
    definition.className = string("Object");
    definition.targetFlags.console = 1;
    definition.intrinsic = true;
    definition.markers[0] = 1;
  }
  return &definition;
}
