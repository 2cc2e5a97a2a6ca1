// Plug-in control classes: a control record becomes a class below RectControl
// (or Control) whose instances keep the plug-in's data from byte 128.
#pragma once

#include <cstdint>

#include "plugins/loading/PluginLoader.h"
#include "plugins/loading/PluginRecords.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct RuntimeObject;

// A plug-in control's behaviour: functions of the plug-in, each nil when the
// control does without it. The control object comes first; Boolean answers are
// read from the low byte.
struct VORNcontrolBehaviour {
  void (*initialize)(RuntimeObject* control);                 // an instance was made
  void (*destroy)(RuntimeObject* control);                    // an instance goes
  void (*draw)(RuntimeObject* control, RuntimeObject* graphics);
  int32_t (*mouseDown)(RuntimeObject* control, int32_t x, int32_t y, int32_t modifiers);  // true: track
  void (*mouseDrag)(RuntimeObject* control, int32_t x, int32_t y);
  void (*mouseUp)(RuntimeObject* control, int32_t x, int32_t y);
  void (*gotFocus)(RuntimeObject* control);
  void (*lostFocus)(RuntimeObject* control);
  int32_t (*keyDown)(RuntimeObject* control, int32_t character, int32_t keyCode, int32_t modifiers);
  void (*opened)(RuntimeObject* control);                     // the pane was built
  void (*closing)(RuntimeObject* control);                    // the pane closes
  void (*idle)(RuntimeObject* control);                       // every 10 ticks
  void (*drawAll)(RuntimeObject* control, RuntimeObject* graphics);
  void* unused[3];
  void (*mouseEnter)(RuntimeObject* control);
  void (*mouseExit)(RuntimeObject* control);
  void (*mouseMove)(RuntimeObject* control, int32_t x, int32_t y);  // window content coordinates
  void (*stateChanged)(RuntimeObject* control, int32_t code);       // 2 enabled, 4 visible, 8 bounds
  void (*actionEvent)(RuntimeObject* control, int32_t zero);
  void* (*widget)(RuntimeObject* control);                          // a GtkWidget, or nil
  int32_t (*mouseWheel)(RuntimeObject* control, int32_t x, int32_t y, int32_t delta);
  void (*enableMenuItems)(RuntimeObject* control);
  int32_t (*menuItemAction)(RuntimeObject* control, RuntimeObject* item);
  int32_t (*acceptsFocus)(RuntimeObject* control);  // read only from record version 8
};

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

// The record version from which the behaviour has the accepts-focus entry.
constexpr int32_t kPluginControlAcceptsFocusVersion = 8;
// The state-change codes the behaviour is told.
enum : int32_t { kPluginStateEnabled = 2, kPluginStateVisible = 4, kPluginStateBounds = 8 };

// A control instance: the control object, then the word that holds its
// LoadedControl, then the plug-in's data (at 124 and 128 in the i386 program).
constexpr int32_t kPluginControlWordOffset = int32_t(sizeof(ControlObject));
constexpr int32_t kPluginControlDataOffset = kPluginControlWordOffset + int32_t(sizeof(void*));

struct LoadedControl {
  LoadedControl* next;  // newest first
  ObjectDefinition definition;
  LoadedControl* self;  // what an instance's mControl word holds
  VORNcontrol* ctl;     // for version 1: the converted record
  VORNcontrolBehaviour* behaviour;
  LoadedPlugin* plugin;
};

LoadedControl* PluginControls();
// The plug-in control the object's class is or descends from (a language
// subclass has its own name): the first of its classes, upwards, whose name a
// plug-in registered. Nil when none or for nil.
LoadedControl* FindLoadedControlOf(RuntimeObject* control);
// What the instance's control word holds (set by its initializer); nil for nil.
LoadedControl* LoadedControlOfInstance(RuntimeObject* control);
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

// The initializer, finalizer and pane maker of every plug-in control class.
void CustomControlConstructor(RuntimeObject* control) noexcept;
void CustomControlDestructor(RuntimeObject* control) noexcept;
void CustomControlCreatePane(RuntimeObject* control) noexcept;
}
