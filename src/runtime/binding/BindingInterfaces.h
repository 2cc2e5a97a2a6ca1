// The seventeen binding interfaces through which controls, database objects
// and binders pass values and notifications without knowing each other's
// classes. Each definition is built on its getter's first call and kept for
// the life of the program: a bare-header interface whose methods carry no code.
#pragma once

#include "runtime/objects/ObjectDefinition.h"

ObjectDefinition* GetStringProviderDefinition();
ObjectDefinition* GetStringInterfaceDefinition();
ObjectDefinition* GetListInterfaceDefinition();
ObjectDefinition* GetBooleanProviderDefinition();
ObjectDefinition* GetActionSourceDefinition();
ObjectDefinition* GetActionNotificationReceiverDefinition();
ObjectDefinition* GetDataAvailableProviderDefinition();
ObjectDefinition* GetDataNotifierDefinition();
ObjectDefinition* GetDataNotificationReceiverDefinition();
ObjectDefinition* GetListSelectionNotifierDefinition();
ObjectDefinition* GetListSelectionNotificationReceiverDefinition();
ObjectDefinition* GetBindingInterfaceDefinition();
ObjectDefinition* GetBindingPartInterfaceDefinition();
ObjectDefinition* GetListDataProviderDefinition();
ObjectDefinition* GetListDataNotifierDefinition();
ObjectDefinition* GetListDataNotificationReceiverDefinition();
ObjectDefinition* GetTupleInterfaceDefinition();

// Registers the interfaces (and the binder classes, once the program has them)
// in their fixed order; called once at start-up, before application code runs.
void RegisterBindingClasses();
