// The running thread's stack base, asked of the thread library once per thread.
#include "runtime/exceptions/RuntimeThreadStack.h"

#include <pthread.h>

namespace {
thread_local uintptr_t tStackBase = 0;
}

void SetCurrentStackBase(uintptr_t base) { tStackBase = base; }

uintptr_t CurrentStackBase() {
  if (!tStackBase) {
    pthread_attr_t attr;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &address, &size);
      pthread_attr_destroy(&attr);
    }
    // Without an answer, the frame of this call bounds the walk: nothing above it is trusted.
    tStackBase = address ? uintptr_t(address) + size : uintptr_t(__builtin_frame_address(0));
  }
  return tStackBase;
}
