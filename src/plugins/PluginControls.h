// Plug-in control classes: a control record becomes a class below RectControl
// (or Control) whose instances keep the plug-in's data from byte 128.
#pragma once

#include <cstdint>

#include "plugins/PluginLoader.h"
#include "plugins/PluginRecords.h"
#include "runtime/objects/ObjectDefinition.h"

struct VORNcontrolBehaviour;

struct VORNcontrol {
  int32_t version;
  const char* name;
  int32_t dataSize;
  uint32_t flags;
  uint32_t words16[2];
  uint32_t words24[2];
  VORNproperty* properties;
  int32_t propertyCount;
  const void* methods;
  int32_t methodCount;
  VORNevent* events;
  int32_t eventCount;
  VORNcontrolBehaviour* behaviour;
  int32_t dataOffset;  // written by the runtime: 128
  VORNeventInstance* eventInstances;  // record versions 4 and above
  int32_t eventInstanceCount;
  const char* interfaces;
};

enum : uint32_t {
  kPluginControlTakesFocus = 0x1,
  kPluginControlBelowControl = 0x4,  // super class Control, not RectControl
  kPluginControlKeepsCursor = 0x20,
  kPluginControlNoChildren = 0x80,
};

// Where a control instance's plug-in data starts: the control object, then the
// word that holds its LoadedControl.
constexpr int32_t kPluginControlDataOffset = 128;

struct LoadedControl {
  LoadedControl* next;  // newest first
  ObjectDefinition definition;
  LoadedControl* self;  // what an instance's mControl word holds
  VORNcontrol* ctl;     // for version 1: the converted record
  VORNcontrolBehaviour* behaviour;
  LoadedPlugin* plugin;
};

LoadedControl* PluginControls();
// The definition of a plug-in control by name; nil when none.
ObjectDefinition* FindPluginControl(const string& name);

// The function of entry index of the plug-in's exports table (12-byte entries,
// the function in the second word); nil without a table, and for an index whose
// entry lies outside the loaded segment that holds the table.
VORNproc PluginExportedFunction(const LoadedPlugin* plugin, intptr_t index);

extern "C" {
void PluginRegisterControl(void* record) noexcept;

// Default setters of control properties that redraw the control after storing.
void intInvalidateSetter(RuntimeObject* control, int32_t offset, int32_t value) noexcept;
void boolInvalidateSetter(RuntimeObject* control, int32_t offset, int32_t value) noexcept;
void stringInvalidateSetter(RuntimeObject* control, int32_t offset, stringStorage* value) noexcept;
void objInvalidateSetter(RuntimeObject* control, int32_t offset, RuntimeObject* value) noexcept;
}
