// What plug-ins register while their main function runs: classes, class
// extensions, interfaces, modules and global methods, kept for the life of the
// process; classes are completed once every plug-in has loaded, so that a class
// may name a super class that a later plug-in registers.
#pragma once

#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRecords.h"
#include "runtime/objects/ObjectDefinition.h"

struct LoadedClass {
  LoadedClass* next;  // the class list is newest first
  ObjectDefinition definition;
  LoadedPlugin* plugin;
  VORNclassDefinition* record;
};

struct LoadedModule {
  LoadedModule* next;
  ObjectDefinition definition;
  LoadedPlugin* plugin;
  const VORNmoduleDefinition* record;
  bool nameTakenBefore;  // a class or control had the name when the module came
};

struct PluginClassExtension {
  PluginClassExtension* next;
  LoadedPlugin* plugin;
  VORNclassDefinition* record;  // read up to its events
};

struct PluginGlobalMethod {
  PluginGlobalMethod* next;
  LoadedPlugin* plugin;
  const VORNmethodDefinition* record;  // a runtime copy for the version-1 layout
};

// The lists, newest first.
LoadedClass* PluginClasses();
LoadedModule* PluginModules();
PluginClassExtension* PluginClassExtensions();
PluginGlobalMethod* PluginGlobalMethods();

// A class by its registered name: built-in classes, plug-in classes, then
// plug-in controls; "DatabaseCursor" and "DatabaseCursorField" by their current names.
ObjectDefinition* FindPluginClassByName(const string& name);
// A plug-in class or control by name (what class lookup asks after the built-in classes).
ObjectDefinition* FindRegisteredPluginClass(const string& name);
// The names of classes are one registry: whether the name (without case) is
// a built-in class's or was registered by a plug-in as a class, interface or
// control. The first registration of a name wins; a later class, interface or
// control of the name is ignored. A module makes no class: it takes no name
// from them and is kept whatever its name, its methods bound by entry name.
bool PluginNameRegistered(const string& name);

// Completes every registered class not complete yet (once, after the last plug-in loaded).
void CompletePendingPluginClasses();

// The member conversions, shared with plug-in controls. Base is where the
// plug-in's data starts for default accessors.
void AddPluginProperties(ObjectDefinition* definition, VORNproperty* properties, int32_t count, int32_t base,
                         bool control);
void AddPluginMethods(ObjectDefinition* definition, const void* methods, int32_t count, int32_t recordVersion,
                      bool withTexts);
void AddPluginEvents(ObjectDefinition* definition, VORNevent* events, int32_t count);
void AddPluginEventInstances(ObjectDefinition* definition, const VORNeventInstance* instances, int32_t count);
void AddPluginInterfaces(ObjectDefinition* definition, const char* names);

// The size of the root object: where a class without super class keeps its data.
constexpr int32_t kPluginRootObjectSize = int32_t(sizeof(RuntimeObject));

extern "C" {
void PluginRegisterClass(VORNclassDefinition* record) noexcept;
void PluginRegisterClassExtension(VORNclassDefinition* record) noexcept;
void PluginRegisterInterface(const VORNinterfaceDefinition* record) noexcept;
void PluginRegisterModule(const VORNmoduleDefinition* record) noexcept;
void PluginRegisterMethod(const void* record) noexcept;
}
