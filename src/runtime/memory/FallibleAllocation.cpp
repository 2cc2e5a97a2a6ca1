// The replaceable allocation of the buffers whose failure is reported.
#include "runtime/memory/FallibleAllocation.h"

#include <cstdlib>

namespace {
AllocationFunction gAllocate = malloc;
}

void* AllocateOrNull(size_t size) { return gAllocate(size); }

AllocationFunction SetFallibleAllocator(AllocationFunction allocate) {
  AllocationFunction previous = gAllocate;
  gAllocate = allocate ? allocate : malloc;
  return previous;
}
