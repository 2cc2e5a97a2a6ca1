// The language's clocks, the beep and the user-cancel state, as compiled code
// reads them.
#pragma once

#include <cstdint>

extern "C" {
// Ticks of 1/60 second from an arbitrary origin.
uint32_t RuntimeTicks();
// Microseconds since the Epoch (in ST(0) at the boundary).
double RuntimeMicroseconds();
void RuntimeBeep();
// Whether the user was found holding Escape since the main loop's last turn.
int32_t getUserCancelled();
}

// Seconds and microseconds as one count of microseconds, in 64-bit arithmetic so
// that no 32-bit product wraps.
double MicrosecondsOf(int64_t seconds, int64_t microseconds);
