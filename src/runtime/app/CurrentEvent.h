// What the GTK event being handled says: its time in ticks and whether it is a
// contextual (right-button) click.
#pragma once

#include <cstdint>

// The time stamp of the current GTK event in ticks of 1/60 second; 0 outside
// event handling.
int32_t GetCurrentEventTicks();

extern "C" {
// True when the current GDK event is a press of mouse button 3; false when
// there is no current event.
int32_t IsCMMClick();
}
