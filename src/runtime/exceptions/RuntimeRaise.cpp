// The entry points that raise and re-raise an exception object.
#include "runtime/exceptions/RuntimeExceptions.h"

extern "C" void DispatchException(RuntimeObject* exception);
void FillExceptionStack(RuntimeObject* exception, FrameLink* callerFrame);

extern "C" __attribute__((noinline)) void RuntimeRaiseException(RuntimeObject* exception) {
  if (!exception) return;
  // The frame of the function that called the raiser: the first name on the
  // stack is the method that called that function.
  FillExceptionStack(exception, static_cast<FrameLink*>(__builtin_frame_address(1)));
  if (ExceptionHook hook = GetExceptionRaisedHook()) hook(exception);
  DispatchException(exception);
}

extern "C" __attribute__((noinline)) void RuntimeReraiseException(RuntimeObject* exception) {
  if (!exception) return;
  DispatchException(exception);
}
