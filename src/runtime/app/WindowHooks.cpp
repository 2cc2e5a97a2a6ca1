// The hooks through which the run time reaches the window layer.
#include "runtime/app/WindowHooks.h"

namespace {

WindowHooks gWindowHooks = {};

}  // namespace

void SetWindowHooks(const WindowHooks& hooks) { gWindowHooks = hooks; }

bool RuntimeCloseAllWindows() { return gWindowHooks.closeAllWindows ? gWindowHooks.closeAllWindows() : true; }
