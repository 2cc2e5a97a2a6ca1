// The bytes the process has allocated on its heap and not freed.
#pragma once

#include <malloc.h>

#include <cstddef>

// Under the address sanitizer (named so by GCC, asked for by feature in clang)
// its own allocator keeps the heap, and the C library's figures are zero.
#if defined(__SANITIZE_ADDRESS__)
#define VQ_HEAP_OF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_HEAP_OF_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VQ_HEAP_OF_ADDRESS_SANITIZER)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline size_t HeapInUse() {
#if defined(VQ_HEAP_OF_ADDRESS_SANITIZER)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}
