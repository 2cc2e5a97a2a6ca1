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

// The checker's size in bytes (262,144 until a thread sets its checker up); a
// new size applies to the running thread's later checks and to the debugger's view.
uint32_t GetStackLimit();
void SetStackLimit(uint32_t bytes);
