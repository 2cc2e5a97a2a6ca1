/*
 * Gives the window views menu bar calls that do nothing.
 */
#include "windows/views/MenuBarSeams.h"

void InstallWindowMenuBar(RuntimeObject*) {}
void ShowMenuBar() {}
void HideMenuBar() {}
void DetachMenuBarClone(WindowObject*) {}
