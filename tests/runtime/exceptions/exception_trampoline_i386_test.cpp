// The exception trampoline: an exception that escapes the called function ends
// in the unhandled-exception path, is released, and the trampoline answers 0.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // Quitting is for good in a process, so the call runs in a child of its own:
  // the tests after this one see a process that is not quitting.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int answered = CallWithExceptionTrampoline(RaisesAndContinues) == 0 ? 0 : 1;
    _exit(answered | (IsQuitting() ? 0 : 2) | (gTrampolineFreed == 1 ? 0 : 4));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the trampoline answered 0";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the application quits";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "the handler released the exception it caught";
  EXPECT_FALSE(IsQuitting());
}

}  // namespace
