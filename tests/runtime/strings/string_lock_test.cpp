// Locking and unlocking a string record (adding and releasing references, also
// through copies of string values) must cost no allocation. Allocations are
// counted at the C allocator itself: under AddressSanitizer through its
// allocation hooks, otherwise by interposing malloc, calloc and realloc in this
// program and forwarding them to the C library's own entry points.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "runtime/strings/StringStorage.h"

#if defined(__SANITIZE_ADDRESS__)
#define VQ_COUNT_WITH_ASAN_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_COUNT_WITH_ASAN_HOOKS 1
#endif
#endif

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void CountAllocation() {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(VQ_COUNT_WITH_ASAN_HOOKS)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, size_t) { CountAllocation(); }
void OnFree(const volatile void*) {}

void InstallCounter() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(installed);
}

}  // namespace

#else

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) noexcept {
  CountAllocation();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
  CountAllocation();
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
  CountAllocation();
  return __libc_realloc(block, size);
}
}

namespace {
void InstallCounter() {}
}  // namespace

#endif

namespace {

// Counts the allocations made while it lives.
class AllocationCounter {
 public:
  AllocationCounter() {
    gAllocations = 0;
    gCounting = true;
  }
  ~AllocationCounter() { gCounting = false; }
  long count() const { return gAllocations.load(); }
};

TEST(StringLocking, LockingAndUnlockingAllocateNothing) {
  InstallCounter();
  string s("locked", 6, kEncodingUTF8);
  stringStorage* record = s.Storage();
  long afterLocking, afterNesting, afterCopies, afterBuilding;
  {
    AllocationCounter counter;
    for (int i = 0; i < 1000; ++i) {
      stringStorage::AddReference(record);
      stringStorage::RemoveReference(record);
    }
    afterLocking = counter.count();

    for (int i = 0; i < 1000; ++i) stringStorage::AddReference(record);
    for (int i = 0; i < 1000; ++i) stringStorage::RemoveReference(record);
    afterNesting = counter.count();

    for (int i = 0; i < 1000; ++i) {
      string copy = s;
      string assigned;
      assigned = copy;
    }
    afterCopies = counter.count();

    // The counter does see allocations: a new record is one.
    string built("x", 1, kEncodingUTF8);
    afterBuilding = counter.count();
  }
  EXPECT_EQ(afterLocking, 0);
  EXPECT_EQ(afterNesting, 0);
  EXPECT_EQ(afterCopies, 0);
  EXPECT_EQ(afterBuilding, 1);
  EXPECT_EQ(record->refCount, 1);
}

}  // namespace
