// Window services used at start-up and shutdown. No window classes exist yet,
// so there is no window to close; of the classes registered here only Timer is built.
#include "windows/Windows.h"

#include "runtime/app/WindowHooks.h"
#include "runtime/loop/Timer.h"
#include "runtime/objects/IntrinsicClassRegistry.h"

void RegisterControlClasses() {
  WindowHooks hooks = {};
  hooks.closeAllWindows = CloseAllWindows;
  SetWindowHooks(hooks);
  RegisterIntrinsicClass(GetTimerDefinition());
}

bool CloseAllWindows() { return true; }
