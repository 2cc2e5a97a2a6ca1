// The language face of menus: the classes MenuItem and MenuBar, the interface
// _MenuBarInstaller and the standard items QuitMenuItem, PrefsMenuItem and
// AppleMenuItem. Every item's state lives in its node (mImp), an XMenuGTK master.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "windows/menus/Menu.h"

// MenuItem's events, in event-table order.
enum MenuItemEvent : int32_t { kMenuItemAction, kMenuItemEnableMenu };

ObjectDefinition* GetMenuItemDefinition();
ObjectDefinition* GetMenuBarDefinition();
ObjectDefinition* GetMenuBarInstallerDefinition();
ObjectDefinition* GetQuitMenuItemDefinition();
ObjectDefinition* GetPrefsMenuItemDefinition();
ObjectDefinition* GetAppleMenuItemDefinition();
// _MenuBarInstaller, MenuBar and MenuItem, in this order.
void RegisterMenuClasses();

// The item's handler of the event, or nil.
void* MenuItemEventHandler(RuntimeObject* item, MenuItemEvent event);
// The hook by which MenuItem's event is found in an item's event table
// (GetEventHandler); a walk over many items asks for it once.
const ObjectHook* MenuItemEventHook(MenuItemEvent event);
bool IsMenuItemObject(RuntimeObject* o);
// A new MenuItem (counted once) with the text.
RuntimeObject* NewMenuItemWithText(const string& text);

extern "C" {
// Must run before the accessors below, since it creates the node they work on. A second run
// deletes the old node and starts with a new one, so the state set until then is gone.
void MenuItemInitializer(RuntimeObject* item);
void MenuBarInitializer(RuntimeObject* item);
// Takes the node off the item and deletes it; a second call finds no node and deletes nothing.
void MenuItemFinalizer(RuntimeObject* item);

// The getters and setters from here on ignore their second argument. A nil item raises
// NilObjectException; the getter then answers nil or 0, and the setter drops the value. A string
// or object that a getter answers carries a reference added for the caller.
stringStorage* RuntimeMenuItemNameGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemNameSetter(RuntimeObject* item, int32_t parameter, stringStorage* value);
// Items of the same name are told apart by this number: RuntimeMenuItemLookupArray matches both.
int32_t RuntimeMenuItemIndexGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemIndexSetter(RuntimeObject* item, int32_t parameter, int32_t value);
RuntimeObject* RuntimeMenuItemTagGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemTagSetter(RuntimeObject* item, int32_t parameter, RuntimeObject* value);
stringStorage* RuntimeMenuItemBalloonHelpGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemBalloonHelpSetter(RuntimeObject* item, int32_t parameter, stringStorage* value);
stringStorage* RuntimeMenuItemDisabledHelpGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemDisabledHelpSetter(RuntimeObject* item, int32_t parameter, stringStorage* value);
stringStorage* RuntimeMenuItemTextGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemTextSetter(RuntimeObject* item, int32_t parameter, stringStorage* value);
// Booleans cross this interface as int32_t: the getter answers 0 or 1, and the setter takes every
// value but 0 as true, so 2 checks the item just as 1 does.
int32_t RuntimeMenuItemCheckedGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemCheckedSetter(RuntimeObject* item, int32_t parameter, int32_t value);
int32_t RuntimeMenuItemEnabledGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemEnabledSetter(RuntimeObject* item, int32_t parameter, int32_t value);
int32_t RuntimeMenuItemVisibleGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemVisibleSetter(RuntimeObject* item, int32_t parameter, int32_t value);
stringStorage* RuntimeMenuItemCommandKeyGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemCommandKeySetter(RuntimeObject* item, int32_t parameter, stringStorage* value);
int32_t RuntimeMenuItemBoldGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemBoldSetter(RuntimeObject* item, int32_t parameter, int32_t value);
int32_t RuntimeMenuItemItalicsGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemItalicsSetter(RuntimeObject* item, int32_t parameter, int32_t value);
int32_t RuntimeMenuItemUnderlineGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemUnderlineSetter(RuntimeObject* item, int32_t parameter, int32_t value);
int32_t RuntimeMenuItemAutoEnableGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemAutoEnableSetter(RuntimeObject* item, int32_t parameter, int32_t value);
RuntimeObject* RuntimeMenuItemEnabledIconGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemEnabledIconSetter(RuntimeObject* item, int32_t parameter, RuntimeObject* value);
RuntimeObject* RuntimeMenuItemDisabledIconGetter(RuntimeObject* item, int32_t parameter);
void RuntimeMenuItemDisabledIconSetter(RuntimeObject* item, int32_t parameter, RuntimeObject* value);

void RuntimeEnableMenu(RuntimeObject* item);
// Does nothing, and so accepts a nil item too.
void RuntimeCloseMenuItem(RuntimeObject* item);
RuntimeObject* RuntimeMenuItemItem(RuntimeObject* item, int32_t index);
int32_t RuntimeMenuItemCount(RuntimeObject* item);
RuntimeObject* RuntimeMenuItemChild(RuntimeObject* item, stringStorage* name);
void RuntimeMenuItemAppend(RuntimeObject* item, RuntimeObject* child);
// Accepts an index from 0 to the number of children, the latter placing the child last; others
// raise OutOfBoundsException.
void RuntimeMenuItemInsert(RuntimeObject* item, int32_t index, RuntimeObject* child);
void RuntimeMenuItemRemoveIndex(RuntimeObject* item, int32_t index);
void RuntimeMenuItemRemoveItem(RuntimeObject* item, RuntimeObject* child);
// Removes the first direct child of that name; when none has it, the menu stays as it is.
void RuntimeMenuItemRemoveByName(RuntimeObject* item, stringStorage* name);
// Searches the whole tree below the item, not just its children, for an item whose Index is
// kNoMenuIndex. The result is counted for the caller; a nil item or name answers nil without an
// exception.
RuntimeObject* RuntimeMenuItemLookup(RuntimeObject* item, stringStorage* name);
RuntimeObject* RuntimeMenuItemLookupArray(RuntimeObject* item, stringStorage* name, int32_t index);
void RuntimeMenuItemDefaultConstructor(RuntimeObject* item);
void MenuItemConstructor(RuntimeObject* item, stringStorage* text, RuntimeObject* tag);
// The replacement takes the place of the first direct child with the name; a nil swapWith just
// removes that child.
void RuntimeMenuItemSwap(RuntimeObject* item, stringStorage* name, RuntimeObject* swapWith);
// Sets the Index of installThis as well as placing it, and does neither when no item under the bar
// shares its name.
void MenuBarInstallClone(RuntimeObject* menuBar, RuntimeObject* installThis);
int32_t QuitMenuAction(RuntimeObject* item);
int32_t PrefsMenuAction(RuntimeObject* item);
}
