// What the window views ask of the menu bars: installing a window's MenuBar,
// showing or hiding the menu bar, and detaching a window's copy of its menu.
// Menus are not part of the program yet: these do nothing.
#pragma once

#include "windows/views/WindowObject.h"

void InstallWindowMenuBar(RuntimeObject* window);
void ShowMenuBar();
void HideMenuBar();
void DetachMenuBarClone(WindowObject* window);
