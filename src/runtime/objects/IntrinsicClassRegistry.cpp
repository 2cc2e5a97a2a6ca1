// The maps of built-in classes and modules, and the entry names of their members.
#include "runtime/objects/IntrinsicClassRegistry.h"

#include "runtime/image/RelocTable.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/support/StringMap.h"

namespace {

constexpr uint32_t kBuckets = 256;

// Both maps stay null until the first registration of their kind creates them, so code that reads
// them tests for null first.
StringMap<ObjectDefinition*>* gClassMap = nullptr;
StringMap<ObjectDefinition*>* gIntrinsicModuleMap = nullptr;

// Callers pass fields untested: a read-only property, for example, has a nil setter and adds
// nothing here.
void AddEntryWhenSet(const char* name, void* code) {
  if (name && code) AddRelocEntryWhenRead(name, code);
}

// Each module check is reported on its own; registration goes on regardless.
void CheckModule(const ObjectDefinition* defn) {
  struct Check {
    bool holds;
    const char* condition;
  };
  // The whole array is evaluated before anything is reported. A module map that does not exist yet
  // counts as the name being free.
  const Check checks[] = {
      {defn->objectSize == 0, "0 == defn->objectSize"},
      {defn->super == nullptr, "NULL == defn->super"},
      {defn->initializer.toc == nullptr, "NULL == defn->initializer.toc"},
      {defn->finalizer.toc == nullptr, "NULL == defn->finalizer.toc"},
      {defn->hooks == nullptr, "NULL == defn->hooks"},
      {defn->hookInstances == nullptr, "NULL == defn->hookInstances"},
      {defn->menuHandlers == nullptr, "NULL == defn->menuHandlers"},
      {defn->interfaces == nullptr, "NULL == defn->interfaces"},
      {!gIntrinsicModuleMap || !gIntrinsicModuleMap->HasEntry(defn->className),
       "not gIntrinsicModuleMap->HasEntry( defn->className )"},
  };
  // Every report carries the same line number, so the condition text is what tells the failures
  // apart.
  for (const Check& check : checks)
    if (!check.holds) ReportFailedAssertion("intrinsicClass", __LINE__, check.condition);
}

}  // namespace

void RegisterIntrinsicClass(ObjectDefinition* definition) {
  // A getter that returns nil is skipped silently here, whereas RegisterIntrinsicModule reports a
  // nil definition.
  if (!definition) return;
  if (!gClassMap) gClassMap = new StringMap<ObjectDefinition*>(kBuckets);
  gClassMap->AddEntry(definition->className, definition);
  ObjectDefinition::RegisterEntryNames(definition);
}

void ForEachIntrinsicClass(void (*visit)(ObjectDefinition*, void*), void* data) {
  if (!gClassMap || !visit) return;
  StringMapIterator<ObjectDefinition*>* it = NewStringMapIterator(gClassMap);
  ObjectDefinition* definition = nullptr;
  while (it->Next(&definition)) visit(definition, data);
  delete it;
}

void RunRegistrationSteps(const RegistrationStep* steps, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // Each getter runs only when its row is reached, so row order is also the order of the getter
    // calls. A row with both members set would run only its getter.
    if (steps[i].getter)
      RegisterIntrinsicClass(steps[i].getter());
    else if (steps[i].group)
      steps[i].group();
  }
}

ObjectDefinition* FindIntrinsicClass(const string& name) {
  ObjectDefinition* definition = nullptr;
  // With no map yet, the nil set above is the answer.
  if (gClassMap) gClassMap->GetEntry(name, definition);
  return definition;
}

void RegisterIntrinsicModule(ObjectDefinition* definition) {
  if (!definition) {
    ReportFailedAssertion("intrinsicClass", __LINE__, "defn");
    return;
  }
  // This must come before AddEntry, or the definition would find its own name in the map and fail
  // the last check. A failed check does not stop the filing below.
  CheckModule(definition);
  if (!gIntrinsicModuleMap) gIntrinsicModuleMap = new StringMap<ObjectDefinition*>(kBuckets);
  gIntrinsicModuleMap->AddEntry(definition->className, definition);
  ObjectDefinition::RegisterEntryNames(definition);
}

void RegisterEntryName(const FunctionRef* function) {
  if (!function) {
    ReportFailedAssertion("intrinsicClass", __LINE__, "meth");
    return;
  }
  AddEntryWhenSet(function->entryName, function->toc);
}

void ObjectDefinition::RegisterEntryNames(const ObjectDefinition* definition) {
  if (!definition) return;
  // A method carries two function records, and either is skipped when its name or code is unset.
  for (const ObjectMethod* m = definition->methods; m; m = m->next) {
    RegisterEntryName(&m->record.function);
    RegisterEntryName(&m->record.setter);
  }
  // Properties naming the same generic accessor, such as intGetter, each offer the same name and
  // code again.
  for (const InstanceVariable* p = definition->instanceVariables; p; p = p->next) {
    AddEntryWhenSet(p->getterName, p->getter);
    AddEntryWhenSet(p->setterName, p->setter);
  }
  // For a module that passed CheckModule both codes are nil, so these add nothing.
  AddEntryWhenSet(definition->initializer.entryName, definition->initializer.toc);
  AddEntryWhenSet(definition->finalizer.entryName, definition->finalizer.toc);
}
