// The allocations whose failure the runtime reports to the one who asked
// instead of ending the process: the chunks of the byte buffers and the
// strings that a socket's unread bytes are taken into. They go through one
// function, which tests replace to make an allocation fail.
#pragma once

#include <cstddef>

using AllocationFunction = void* (*)(size_t size);

// size bytes to be given back with free(); nil when none can be had.
void* AllocateOrNull(size_t size);
// Makes the function the one AllocateOrNull calls (nil: malloc again);
// answers the function it replaced.
AllocationFunction SetFallibleAllocator(AllocationFunction allocate);
