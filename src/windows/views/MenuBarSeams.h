// What the window views ask of the menu bars: installing a window's MenuBar,
// showing or hiding the menu bar, and detaching a window's copy of its menu.
#pragma once

#include "windows/views/WindowObject.h"

// Installs the window object's MenuBar in its native window (a copy of the bar
// for this window), replacing the one shown; nil takes it out.
void InstallWindowMenuBar(RuntimeObject* window);
// The front window's menu bar shown again (and the shutdown task ended), or hidden.
void ShowMenuBar();
void HideMenuBar();
bool IsMenuBarHidden();
// Deletes the window's copy of its menu bar.
void DetachMenuBarClone(WindowObject* window);
