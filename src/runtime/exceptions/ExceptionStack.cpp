// Filling an exception's Stack with the names of the image methods on the stack.
#include "runtime/arrays/RuntimeArray.h"
#include "runtime/image/ImageLoader.h"
#include "runtime/app/RuntimeErrorAlert.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/exceptions/RuntimeThreadStack.h"

namespace {

// The image method that called the frame's function, when the return address
// lies in the image's code.
bool StackFrameGetMethodName(FrameLink* frame, string* name, int32_t* offset) {
  if (!frame->savedFrame || !frame->returnAddress) return false;
  return LookupCodeSymbol(reinterpret_cast<uintptr_t>(frame->returnAddress), name, offset);
}

void AppendStackFrameName(FrameLink* frame, void* data) {
  auto* stack = static_cast<RuntimeArray*>(data);
  if (!stack) {
    ReportFailedAssertion("../Common/Object Model/RuntimeExceptionFoundation", 627, "userData");
    return;
  }
  string name;
  int32_t offset;
  if (StackFrameGetMethodName(frame, &name, &offset) && !name.IsEmpty())
    ArrayInsertPointer(stack, stack->ops->ubound(stack, 1) + 1, name.Storage());
}

}  // namespace

void FillExceptionStack(RuntimeObject* exception, FrameLink* callerFrame) {
  RuntimeExceptionObject* e = AsRuntimeException(exception);
  RuntimeArray* stack = e ? e->stack : nullptr;
  if (!stack || !stack->ops) return;
  ArrayRedim(stack, -1);
  WalkStackFrames(callerFrame, CurrentStackBase(), AppendStackFrameName, stack);
}
