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

// Registration of one class from its getter: the form of a step of the fixed
// registration orders.
template <ObjectDefinition* (*Getter)()>
void RegisterIntrinsicClassOf() {
  RegisterIntrinsicClass(Getter());
}

// Visits the registered classes in the order they were first registered.
void ForEachIntrinsicClass(void (*visit)(ObjectDefinition* definition, void* data), void* data);

// Builds and registers every built-in class, in the fixed order.
void InitIntrinsicClasses();
