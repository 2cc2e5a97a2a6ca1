// The menu-enabling pass: before a menu is shown, every item is reset (items
// with children enabled, the others disabled), auto-enable items are enabled
// when some object along the focus chain has a menu handler for their name or
// they implement Action, and then the EnableMenu and EnableMenuItems events
// adjust the result.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class Window;

// The pass for the window (nil: the front language window), over its object's
// menu bar, or the application's when there is no such window. skip leaves out
// the auto-enabling, the EnableMenu events and the application's EnableMenuItems.
void EnableMenuItemsForWindow(bool skip, Window* window);
// Parent before children: an item with children is enabled, one without disabled.
void ResetMenuItemTree(RuntimeObject* item);
// The reset with the auto-enabling in the same walk: an item without children
// that auto-enables is enabled instead when some object along the focus chain
// of the window (nil: none) has a menu handler for its name or it implements
// Action. Each item is set once, so one that keeps its state is not touched.
void ResetAndAutoEnableMenuItems(RuntimeObject* menuBar, Window* window);
// The item's EnableMenu, then its children's, in menu order.
void FireEnableMenuEvents(RuntimeObject* item);

extern "C" {
void enableMenuItems();
// The item of that name in the front language window's menu bar, counted; nil
// when there is none.
RuntimeObject* RuntimeMenuReference(stringStorage* name);
}
