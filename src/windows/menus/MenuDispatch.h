// The road of a chosen menu item, and the standard items' actions.
#pragma once

#include "runtime/objects/RuntimeObject.h"

class Window;
class XMenuGTK;

// Offers the item to the focused control's menu handlers, the focus pane's
// MenuItemAction, the window's and its embedded windows' handlers (innermost
// first), the application's handlers and last the item's Action event; the
// first that answers True ends the search and the enabling pass runs again.
// A nil window means the front window. True when some handler was found.
bool DispatchMenuItemAction(RuntimeObject* item, Window* window);

// What GTK's activation of a native item does: the nearest action handler up
// the native parents, else the dispatcher with the front window; language
// handlers run under an exception trampoline of their own.
void ActivateNativeMenuItem(XMenuGTK* item);

// The language window object of a native window made for one; nil otherwise.
RuntimeObject* WindowObjectOf(Window* window);
