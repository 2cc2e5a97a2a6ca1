// Registers the menus' answers with the window's event handling.
#include "windows/menus/MenuServices.h"

#include "windows/menus/MenuEnabling.h"
#include "windows/menus/MenuShortcuts.h"
#include "windows/window/WindowEventSeams.h"

void InstallMenuSeams() {
  WindowEventSeams seams = SetWindowEventSeams(WindowEventSeams{});
  seams.findMenuShortcut = FindMenuShortcutInWindow;
  seams.enableMenuItemsFor = EnableMenuItemsForWindow;
  SetWindowEventSeams(seams);
}
