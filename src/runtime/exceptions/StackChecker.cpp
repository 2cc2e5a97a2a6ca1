// The running thread's stack limit and the probe compiled methods call on entry.
#include "runtime/exceptions/StackChecker.h"

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeThreadStack.h"
#include "runtime/threads/RuntimeThread.h"

namespace {
thread_local uintptr_t tStackLimit = 0;
uintptr_t gStackLimit = 0;  // the last limit set, for the debugger
constexpr uintptr_t kProbeReserve = 8192;
}  // namespace

extern "C" __attribute__((noinline)) void VORNInitStackChecker(uint32_t size, void* base) {
  uintptr_t top = base ? reinterpret_cast<uintptr_t>(base) : reinterpret_cast<uintptr_t>(__builtin_frame_address(1));
  uintptr_t limit = top > size ? top - size : 0;
  tStackLimit = limit;
  gStackLimit = limit;
  SetCurrentStackBase(top);
  NoteCurrentThreadStack(limit, top);
}

extern "C" __attribute__((noinline)) void RuntimeStackCheck() {
  uintptr_t caller = reinterpret_cast<uintptr_t>(__builtin_frame_address(1));
  if (caller - kProbeReserve < tStackLimit) RaiseNewException(GetStackOverflowExceptionDefinition());
}

uintptr_t CurrentStackLimit() { return tStackLimit; }
