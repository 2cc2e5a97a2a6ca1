// The Toolbar control and its items: ToolItem (a plain class: name, help tag,
// enabled state) and ToolButton (a ToolItem with caption, icon, style, pushed
// state and drop-down menu). Items are language objects shared by every
// toolbar that holds them; a toolbar keeps its items in its own list, and the
// toolbars whose panes exist are kept in one process-wide list so that a
// change of an item reaches each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/ObjectDefinition.h"
#include "windows/panes/ControlObject.h"

struct ToolbarObject {
  ControlObject control;
  std::vector<RuntimeObject*>* items;  // each item holds one reference; made by the initializer
};
constexpr int32_t kToolbarInstanceSize = 128;

struct ToolItemObject {
  RuntimeObject header;
  uint8_t enabled;
  uint8_t secondFlag;       // set when created; nothing reads it
  RuntimeObject* reference; // released by the finalizer when set; nothing here sets it
  stringStorage* helpTag;
  stringStorage* name;
};
constexpr int32_t kToolItemInstanceSize = 48;

struct ToolButtonObject {
  ToolItemObject item;
  int32_t unused40[2];
  stringStorage* caption;
  RuntimeObject* icon;       // a Picture
  int32_t style;
  int32_t unused60;
  uint8_t pushed;
  RuntimeObject* dropDownMenu;  // a MenuItem
};
constexpr int32_t kToolButtonInstanceSize = 72;

#if defined(__i386__)
static_assert(offsetof(ToolbarObject, items) == 124 && sizeof(ToolbarObject) <= kToolbarInstanceSize, "toolbar");
static_assert(offsetof(ToolItemObject, enabled) == 24 && offsetof(ToolItemObject, reference) == 28 &&
                  offsetof(ToolItemObject, helpTag) == 32 && offsetof(ToolItemObject, name) == 36,
              "tool item fields");
static_assert(offsetof(ToolButtonObject, caption) == 48 && offsetof(ToolButtonObject, icon) == 52 &&
                  offsetof(ToolButtonObject, style) == 56 && offsetof(ToolButtonObject, pushed) == 64 &&
                  offsetof(ToolButtonObject, dropDownMenu) == 68 && sizeof(ToolButtonObject) == 72,
              "tool button fields");
#endif

// The values of Style.
enum ToolStyle : int32_t {
  kToolStylePushButton = 0,
  kToolStyleSeparator = 1,
  kToolStyleToggleButton = 2,
  kToolStyleDropDown = 3,
  kToolStyleSeparateDropDown = 4,
  kToolStyleSpace = 5,
  kToolStyleFlexibleSpace = 6,
};

enum ToolbarEvent : int32_t { kToolbarAction, kToolbarDropDownMenuAction, kToolbarEventCount };

inline ToolbarObject* AsToolbar(RuntimeObject* o) { return reinterpret_cast<ToolbarObject*>(o); }
inline ToolItemObject* AsToolItem(RuntimeObject* o) { return reinterpret_cast<ToolItemObject*>(o); }
inline ToolButtonObject* AsToolButton(RuntimeObject* o) { return reinterpret_cast<ToolButtonObject*>(o); }

ObjectDefinition* GetToolbarDefinition();
ObjectDefinition* GetToolItemDefinition();
ObjectDefinition* GetToolButtonDefinition();
const EventDescriptor& ToolbarEventDescriptor(ToolbarEvent event);
bool IsToolButtonObject(RuntimeObject* o);

// The index among the toolbar's widgets (its ToolButtons) of the item at the
// list index: the ToolButtons before it. Plain ToolItems have no widget.
int32_t ToolbarPaneIndex(RuntimeObject* toolbar, int32_t listIndex);
// The toolbars whose panes were built and whose objects live, in that order.
const std::vector<RuntimeObject*>& LiveToolbars();

extern "C" {
void ToolbarInitializer(RuntimeObject* toolbar);
void ToolbarFinalizer(RuntimeObject* toolbar);
void ToolbarCreatePane(RuntimeObject* toolbar);
void ToolbarAppendItem(RuntimeObject* toolbar, RuntimeObject* item);
int32_t ToolbarItemCount(RuntimeObject* toolbar);
void ToolbarInsertItem(RuntimeObject* toolbar, int32_t index, RuntimeObject* item);
RuntimeObject* ToolbarGetItem(RuntimeObject* toolbar, int32_t index);
void ToolbarRemoveItem(RuntimeObject* toolbar, int32_t index);

void ToolItemInitializer(RuntimeObject* item);
void ToolItemFinalizer(RuntimeObject* item);
void ToolItemEnabledSetter(RuntimeObject* item, int32_t, int32_t value);
void ToolItemHelpTagSetter(RuntimeObject* item, int32_t, stringStorage* value);
void ToolButtonInitializer(RuntimeObject* button);
void ToolButtonFinalizer(RuntimeObject* button);
void ToolButtonCaptionSetter(RuntimeObject* button, int32_t, stringStorage* value);
void ToolButtonIconSetter(RuntimeObject* button, int32_t, RuntimeObject* picture);
void ToolButtonStyleSetter(RuntimeObject* button, int32_t, int32_t value);
int32_t ToolButtonPushedGetter(RuntimeObject* button, int32_t);
void ToolButtonPushedSetter(RuntimeObject* button, int32_t, int32_t value);
void ToolButtonDropDownMenuSetter(RuntimeObject* button, int32_t, RuntimeObject* menu);
}
