// The menus' answers to the window's event handling: the shortcut search and
// the enabling pass.
#pragma once

void InstallMenuSeams();
