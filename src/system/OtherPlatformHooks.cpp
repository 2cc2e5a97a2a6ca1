// The dial-up hooks of other platforms, inert here.
#include "system/OtherPlatformHooks.h"

void PPPStatusHook(int32_t*) {}
void PPPConnectHook(int32_t) {}
void PPPDisconnectHook() {}
