// The exception trampoline: an exception that escapes the called function ends
// in the unhandled-exception path, is released, and the trampoline answers 0.
#include <gtest/gtest.h>

#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/objects/ObjectDefinition.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/loop/MainLoop.h"

namespace {

RuntimeObject* gRaised = nullptr;
int gTrampolineFreed = 0;
void CountFrees(RuntimeObject* o) {
  if (o == gRaised) ++gTrampolineFreed;
}

intptr_t Returns42(void*) { return 42; }

__attribute__((noinline)) intptr_t RaisesAndContinues(void*) {
  gRaised = ObjectDefinition::NewInstance(GetEndExceptionDefinition());
  RuntimeRaiseException(gRaised);
  RuntimeUnlockObject(gRaised);  // the creator's reference; the handler holds its own
  return 7;                      // a raising service returns a harmless value
}

TEST(ExceptionTrampoline, CallsThroughAndCatchesWhatEscapes) {
  RegisterExceptionTrampoline();
  AddObjectFreedObserver(CountFrees);
  EXPECT_EQ(CallWithExceptionTrampoline(Returns42), 42);
  EXPECT_FALSE(IsQuitting());

  // An EndException reaches the handler: no dialog, the application quits.
  EXPECT_EQ(CallWithExceptionTrampoline(RaisesAndContinues), 0);
  EXPECT_TRUE(IsQuitting());
  EXPECT_EQ(gTrampolineFreed, 1);  // the handler released the exception it caught
}

}  // namespace
