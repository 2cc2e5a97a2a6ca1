// The stack checker's size: set by the checker's set-up, replaced for the
// running thread's later checks, and the limit follows the size from the same top.
#include <gtest/gtest.h>

#include <thread>

#include "runtime/exceptions/StackChecker.h"

namespace stack_limit_test {

TEST(StackLimit, NewSizeMovesTheRunningThreadsLimitFromItsTop) {
  // On a thread of its own, so that the main thread's checker stays as it was.
  std::thread([] {
    char marker;
    uintptr_t top = reinterpret_cast<uintptr_t>(&marker);
    VORNInitStackChecker(0x10000, &marker);
    EXPECT_EQ(GetStackLimit(), 0x10000u);
    EXPECT_EQ(CurrentStackLimit(), top - 0x10000);
    SetStackLimit(0x8000);
    EXPECT_EQ(GetStackLimit(), 0x8000u);
    EXPECT_EQ(CurrentStackLimit(), top - 0x8000);
    SetStackLimit(0x40000);
  }).join();
}

}  // namespace stack_limit_test
