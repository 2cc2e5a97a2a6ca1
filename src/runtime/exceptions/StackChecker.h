// The stack checker: compiled methods probe the stack on entry, and a probe that
// finds less than 8 KB above the thread's limit raises StackOverflowException.
#pragma once

#include <cstdint>

extern "C" {
// Sets the running thread's stack limit to base - size; a nil base means the caller's frame.
void VORNInitStackChecker(uint32_t size, void* base);
void RuntimeStackCheck();
}

uintptr_t CurrentStackLimit();
