// The bytes the process has allocated on its heap and not freed.
#pragma once

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own allocator keeps the heap; it answers how much is in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}
