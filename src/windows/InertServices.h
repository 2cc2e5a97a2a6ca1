// Services that windows call and that do nothing on this desktop: the platform
// movie service keeps no controllers and needs no notice of closed windows.
#pragma once

#include <cstdint>

#include "runtime/objects/RuntimeObject.h"

// Called when a native window closes; nothing to do.
void QuickTimeWindowClosed(void* window);
// The movie-controller value recorded for the control: none is ever recorded, 0.
intptr_t FindMovieController(RuntimeObject* control);
