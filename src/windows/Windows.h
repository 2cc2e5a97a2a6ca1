// The window services start-up and shutdown call.
#pragma once

// Registers the control and window classes, in their fixed order, and hands the
// run time the hooks through which it reaches the windows.
void RegisterControlClasses();

// Closes the language windows one after the other until none is left or one
// refuses; true when all closed.
bool CloseAllWindows();
