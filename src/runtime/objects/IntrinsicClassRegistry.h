// The registry of built-in classes and modules: definitions found by class name,
// and their member functions entered in the table of named entry points.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

// Files the definition under its class name (replacing one of the same name)
// and registers its entry names.
void RegisterIntrinsicClass(ObjectDefinition* definition);
// The registered definition of that name, ignoring case; nil when none.
ObjectDefinition* FindIntrinsicClass(const string& name);
// Checks that the definition is a module, files it in the module map and
// registers its entry names.
void RegisterIntrinsicModule(ObjectDefinition* definition);
// Adds the function under its entry name when both are set.
void RegisterEntryName(const FunctionRef* function);

// Registration of one class from its getter.
template <ObjectDefinition* (*Getter)()>
void RegisterIntrinsicClassOf() {
  RegisterIntrinsicClass(Getter());
}

// One step of a fixed registration order: a class by its getter, or a group
// that registers several. A nil getter or group (a weak one whose library is
// not part of the program) is skipped, keeping its place in the order.
struct RegistrationStep {
  ObjectDefinition* (*getter)();
  void (*group)() = nullptr;
};
// Runs the steps in order; one loop over constant rows, rather than a function
// per step, keeps the start-up code small.
void RunRegistrationSteps(const RegistrationStep* steps, int32_t count);

// Visits the registered classes in the order they were first registered.
void ForEachIntrinsicClass(void (*visit)(ObjectDefinition* definition, void* data), void* data);

// Builds and registers every built-in class, in the fixed order.
void InitIntrinsicClasses();
