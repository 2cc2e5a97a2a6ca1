// The extent of the running thread's stack, which bounds every walk of frames.
#pragma once

#include <cstdint>

// The base (highest address) of the running thread's stack.
uintptr_t CurrentStackBase();
// Records the base for the running thread (threads started by the runtime know it).
void SetCurrentStackBase(uintptr_t base);
