// Window services used at start-up and shutdown. No window classes exist yet,
// so there is nothing to register and no window to close.
#include "windows/Windows.h"

#include "runtime/app/WindowHooks.h"

void RegisterControlClasses() { SetWindowHooks(WindowHooks{CloseAllWindows}); }

bool CloseAllWindows() { return true; }
