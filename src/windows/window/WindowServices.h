// What the native windows give the rest of the program at start-up: the main
// loop's window step, the front window for the focus and frame services.
#pragma once

struct WindowHooks;

// Fills the window members of the hooks and installs the front-window queries.
void InstallWindowServices(WindowHooks* hooks);
