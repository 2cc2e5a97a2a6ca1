// Checked access to the program's memory for the debugger's commands: an
// address from the development side may be stale or wrong, so every read is
// first passed through a pipe (the kernel answers EFAULT for memory that
// cannot be read) and every store writes the bytes back through it first
// (EFAULT for memory that cannot be written), instead of faulting the program.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies n bytes from the address into out; false, with out untouched, when
// any of them cannot be read.
bool DebuggerReadMemory(uintptr_t address, void* out, size_t n);
// Whether n bytes at the address can be read.
bool DebuggerMemoryReadable(uintptr_t address, size_t n);
// Whether n bytes at the address can be written (their own bytes are passed
// through the pipe and put back).
bool DebuggerMemoryWritable(uintptr_t address, size_t n);
// Stores n bytes at the address; false, with nothing stored, when any of them
// cannot be written.
bool DebuggerWriteMemory(uintptr_t address, const void* bytes, size_t n);

// Confines every access to [low, high) (the fuzz target's arena); 0, 0 lifts it.
void SetDebuggerMemoryWindow(uintptr_t low, uintptr_t high);
