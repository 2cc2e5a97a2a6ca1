// Window services used at start-up and shutdown. No window classes exist yet,
// so there is nothing to register and no window to close.
#include "windows/Windows.h"

void RegisterControlClasses() {}

bool CloseAllWindows() { return true; }
