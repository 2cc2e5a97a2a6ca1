// Object definitions: construction, the global definition list, property
// numbering and the codes of implemented interface methods.
#include "runtime/objects/ObjectDefinition.h"

#include <cstdlib>

#include "runtime/objects/DefinitionLists.h"
#include "runtime/app/RuntimeErrorAlert.h"

namespace {

// Keeps constructed definitions on one doubly linked list, newest first, and frees a definition's
// item lists when it is destroyed. Two preparation passes work on a definition and its supers: one
// numbers properties so that inherited ones come first, the other resolves interface methods to
// code by name. The layout generation stamped on a definition lets the second pass skip one it has
// already handled.
constexpr const char* kSource = "ObjectDefinition";

ObjectDefinition* gDefinitions = nullptr;
// Nothing changes the layout of the running program's definitions yet, so
// every definition's interface codes are built once.
int32_t gLayoutGeneration = 1;

// The first method of that name in the definition or its supers.
const ObjectMethod* FindMethodInChain(const ObjectDefinition* definition, const string& name) {
  // The search starts at the definition itself, so its own method hides a super's method of the
  // same name. Parameters are not compared.
  for (const ObjectDefinition* d = definition; d; d = d->super)
    for (const ObjectMethod* m = d->methods; m; m = m->next)
      if (m->name.Compare(name) == 0) return m;
  return nullptr;
}

int32_t CountMethods(const ObjectDefinition* definition) {
  int32_t n = 0;
  for (const ObjectMethod* m = definition ? definition->methods : nullptr; m; m = m->next) ++n;
  return n;
}

}  // namespace

ObjectDefinition::ObjectDefinition() : TypeReference{kClassTypeKind} {
  nextDefinition = gDefinitions;
  if (gDefinitions) gDefinitions->previousDefinition = this;
  gDefinitions = this;
}

ObjectDefinition::~ObjectDefinition() {
  DeleteDefinitionList(instanceVariables);
  // An intrinsic definition's methods point at static parameter tables, which must not reach free
  // or delete[].
  bool ownsParameters = !intrinsic;
  DeleteDefinitionList(methods, [ownsParameters](ObjectMethod* m) {
    if (ownsParameters && m->record.parameters) {
      for (int32_t i = 0; i < m->record.parameterCount; ++i) free(const_cast<char*>(m->record.parameters[i].name));
      delete[] m->record.parameters;
    }
    delete m;
  });
  DeleteDefinitionList(hooks);
  DeleteDefinitionList(hookInstances);
  DeleteDefinitionList(menuHandlers);
  // The node owns its codes array but only points at the interface's definition, which is not
  // deleted here.
  DeleteDefinitionList(interfaces, [](ImplementedInterface* node) {
    delete[] node->codes;
    delete node;
  });
  if (previousDefinition)
    previousDefinition->nextDefinition = nextDefinition;
  else if (gDefinitions == this)
    gDefinitions = nextDefinition;
  if (nextDefinition) nextDefinition->previousDefinition = previousDefinition;
}

ObjectDefinition* GetDefinitionListHead() { return gDefinitions; }

ObjectDefinition& BuiltinDefinitionIn(ObjectDefinition*& slot) {
  if (!slot) slot = new ObjectDefinition;
  return *slot;
}
int32_t GetDefinitionLayoutGeneration() { return gLayoutGeneration; }

EventGate gEventGate = nullptr;
void SetEventGate(EventGate gate) { gEventGate = gate; }

InstanceVariable* ObjectDefinition::FirstInstanceVariable(const ObjectDefinition* definition) {
  return definition ? definition->instanceVariables : nullptr;
}

// The definition takes the list over and deletes it in its destructor. A list set earlier is
// neither joined nor freed, so call this once per definition.
void ObjectDefinition::SetInstanceVariables(ObjectDefinition* definition, InstanceVariable* head) {
  if (definition) definition->instanceVariables = head;
}

void ObjectDefinition::AddInterface(ObjectDefinition* definition, ObjectDefinition* interfaceDefinition) {
  if (!definition) return;
  auto* node = new ImplementedInterface;
  node->interfaceDefinition = interfaceDefinition;
  node->next = definition->interfaces;
  definition->interfaces = node;
}

bool ObjectDefinition::InheritsFrom(const ObjectDefinition* definition, const ObjectDefinition* other) {
  for (const ObjectDefinition* d = definition; d; d = d->super)
    if (d == other) return true;
  return false;
}

void ObjectDefinition::AssignPropertyIndexes(ObjectDefinition* definition) {
  if (!definition) return;
  int32_t index = 0;
  if (definition->super) {
    // The super goes first because its table size is this definition's starting index. If the
    // supers have 3 table properties (0 to 2), two more here get 3 and 4 and the size becomes 5; a
    // property marked kNotInPropertyTable between them uses up no number.
    AssignPropertyIndexes(definition->super);
    index = definition->super->mPropertyTableSize;
  }
  for (InstanceVariable* p = definition->instanceVariables; p; p = p->next)
    if (p->kind != kNotInPropertyTable) p->mPropertyTableIndex = index++;
  definition->mPropertyTableSize = index;
}

bool ObjectDefinition::BuildInterfaceMethodIndexes(ObjectDefinition* definition) {
  // Nothing to build counts as success: nil, an interface, or a definition already stamped with
  // this generation.
  if (!definition || definition->isInterface || definition->layoutGeneration == gLayoutGeneration) return true;
  definition->layoutGeneration = gLayoutGeneration;
  for (ImplementedInterface* node = definition->interfaces; node; node = node->next) {
    delete[] node->codes;
    node->codeCount = CountMethods(node->interfaceDefinition) + 1;
    // The parentheses zero the array, so index 0 stays nil. An interface with 3 methods gets 4
    // slots, filled from 1 to 3.
    node->codes = new void*[size_t(node->codeCount)]();
    int32_t index = 1;
    for (const ObjectMethod* m = node->interfaceDefinition ? node->interfaceDefinition->methods : nullptr; m;
         m = m->next) {
      // Searching the whole chain lets a method inherited from a super satisfy the interface.
      const ObjectMethod* implementation = FindMethodInChain(definition, m->name);
      if (!implementation) {
        DisplayRuntimeErrorAlert(131, kErrorInvalidClassDefinition, kSource, __LINE__, nullptr, nullptr);
        return false;
      }
      node->codes[index++] = implementation->record.function.toc;
    }
  }
  ObjectDefinition* super = definition->super;
  // The climb stops after the first intrinsic definition, which is itself still built, or below a
  // super already stamped with this generation.
  if (!definition->intrinsic && super && super->layoutGeneration != gLayoutGeneration)
    return BuildInterfaceMethodIndexes(super);
  return true;
}
