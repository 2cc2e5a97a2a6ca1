// Makes the allocations whose failure the runtime reports (the byte buffers'
// chunks, the strings taken out of a socket) fail while it lives: every one,
// or every one after the first few. Chunks the byte buffers keep for reuse
// need no allocation: tests empty their pool first where that matters.
#pragma once

#include <cstdlib>

#include "runtime/memory/FallibleAllocation.h"

class FailingAllocations {
 public:
  explicit FailingAllocations(int allowed = 0) : mPrevious(SetFallibleAllocator(AllocateWhileAllowed)) {
    Allowed() = allowed;
  }
  ~FailingAllocations() { SetFallibleAllocator(mPrevious); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;

 private:
  static int& Allowed() {
    static int allowed = 0;
    return allowed;
  }
  static void* AllocateWhileAllowed(size_t size) { return Allowed()-- > 0 ? malloc(size) : nullptr; }

  AllocationFunction mPrevious;
};
