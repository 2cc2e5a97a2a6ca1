// Conversion of static class descriptors into definition items, and the root
// class Object.
#include "runtime/objects/DefinitionDescriptors.h"

#include <cstring>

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

// The shared records of descriptor texts by the address of their literal.
struct SharedName {
  const char* literal;
  stringStorage* record;
};
constexpr uint32_t kSharedNameBits = 12;  // the built-in classes use about 1,250 names
SharedName gSharedNames[uint32_t(1) << kSharedNameBits];

}  // namespace

// The names and texts in descriptor tables are literals, and classes share many
// of them ("Left", "Open", "Action"): a text's record is made once and shared.
// It is found by the literal's address and checked against its text, since an
// address may hold another text by then; a text whose slot another took gets a
// record of its own. The records live as long as the definitions do.
string SharedDescriptorText(const char* literal) {
  if (!literal || !*literal) return string(literal);
  uint32_t slot = (uint32_t(reinterpret_cast<uintptr_t>(literal)) * 0x9E3779B1u) >> (32 - kSharedNameBits);
  SharedName& shared = gSharedNames[slot];
  if (shared.literal == literal && strcmp(shared.record->Text(), literal) == 0) return string(shared.record);
  string name(literal);
  stringStorage::RemoveReference(shared.record);
  shared = {literal, name.ExtractStringStorage()};
  return name;
}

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
    p->name = SharedDescriptorText(d.name);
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
    m->name = SharedDescriptorText(d.name);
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
    h->name = SharedDescriptorText(d.name);
    h->parameterText = SharedDescriptorText(d.parameterText);
    h->returnTypeText = SharedDescriptorText(d.returnTypeText);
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
    handler->eventName = SharedDescriptorText(descriptors[i].eventName);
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
