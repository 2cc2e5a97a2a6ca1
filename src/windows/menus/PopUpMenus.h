// Pop-up and contextual menus: a menu shown at a point, waited for with plain
// GTK iterations until it is hidden again (the runtime's own main loop does
// not turn meanwhile; GLib timeouts still fire).
#pragma once

#include <gtk/gtk.h>

#include "runtime/objects/RuntimeObject.h"
#include "runtime/strings/StringStorage.h"

class XMenuGTK;

// Pops up the menu with the button and time at the screen point (a nil point:
// where GTK places it) and runs GTK until it is hidden.
void RunMenuUntilHidden(GtkWidget* menu, const GdkPoint* at, guint button, guint32 time);

extern "C" {
// The item's submenu at the screen point; the chosen child, counted, when no
// handler took it; else nil.
RuntimeObject* RuntimeMenuItemPopUp(RuntimeObject* item, int32_t x, int32_t y);
RuntimeObject* RuntimeMenuItemPopUpByCursor(RuntimeObject* item);
}
