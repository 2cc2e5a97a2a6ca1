// The dial-up (PPP) hooks the System object calls: no dial-up service exists here.
#pragma once

#include <cstdint>

// Leaves the status word as given (PPPNoConnection from the caller).
void PPPStatusHook(int32_t* status);
// Ignores the user-interaction flag: nothing connects.
void PPPConnectHook(int32_t userInteraction);
void PPPDisconnectHook();
