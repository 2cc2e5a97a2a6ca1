// The running thread's stack limit and the probe compiled methods call on entry.
#include "runtime/exceptions/StackChecker.h"

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeThreadStack.h"
#include "runtime/threads/RuntimeThread.h"

namespace {
thread_local uintptr_t tStackLimit = 0;
thread_local uintptr_t tStackTop = 0;
uintptr_t gStackLimit = 0;  // the last limit set, for the debugger
uint32_t gStackLimitBytes = 0x40000;  // the size behind the last limit set
constexpr uintptr_t kProbeReserve = 8192;
}  // namespace

extern "C" __attribute__((noinline)) void VORNInitStackChecker(uint32_t size, void* base) {
  uintptr_t top = base ? reinterpret_cast<uintptr_t>(base) : reinterpret_cast<uintptr_t>(__builtin_frame_address(1));
  uintptr_t limit = top > size ? top - size : 0;
  tStackLimit = limit;
  tStackTop = top;
  gStackLimit = limit;
  gStackLimitBytes = size;
  SetCurrentStackBase(top);
  NoteCurrentThreadStack(limit, top);
}

extern "C" __attribute__((noinline)) void RuntimeStackCheck() {
  uintptr_t caller = reinterpret_cast<uintptr_t>(__builtin_frame_address(1));
  if (caller - kProbeReserve < tStackLimit) RaiseNewException(GetStackOverflowExceptionDefinition());
}

uintptr_t CurrentStackLimit() { return tStackLimit; }

uint32_t GetStackLimit() { return gStackLimitBytes; }

// The running thread's limit moves to its recorded top less the new size; a
// thread that never set up its checker keeps checking nothing.
void SetStackLimit(uint32_t bytes) {
  gStackLimitBytes = bytes;
  if (!tStackTop) return;
  tStackLimit = tStackTop > bytes ? tStackTop - bytes : 0;
  gStackLimit = tStackLimit;
}
