// The run time's road to the window layer above it. The window library registers
// its services at start-up; until it does (and in programs without windows) the
// calls do nothing and every window counts as closed.
#pragma once

struct WindowHooks {
  bool (*closeAllWindows)();  // true when every window closed
};

// Installs the window layer's services; a nil member stays inert.
void SetWindowHooks(const WindowHooks& hooks);

// Closes the language windows one after the other until none is left or one
// refuses; true when all closed.
bool RuntimeCloseAllWindows();
