// The window services start-up and shutdown call.
#pragma once

// Registers the control and window classes, in their fixed order.
void RegisterControlClasses();

// Closes the language windows one after the other until none is left or one
// refuses; true when all closed.
bool CloseAllWindows();
