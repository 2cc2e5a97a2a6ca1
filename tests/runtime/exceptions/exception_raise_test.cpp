// Raising from host code with no handler on the stack: the exception reaches the
// unhandled-exception hook. Any object can be raised; only exceptions have a
// Stack to fill, and nothing is read past the end of a plain object.
#include <gtest/gtest.h>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"

namespace {

RuntimeObject* gUnhandled = nullptr;
void Capture(RuntimeObject* e) { gUnhandled = e; }

TEST(RaiseWithoutHandler, ReachesTheUnhandledHookForExceptionsAndPlainObjects) {
  ExceptionHook previous = GetUnhandledExceptionHook();
  SetUnhandledExceptionHook(Capture);

  RuntimeObject* e = ObjectDefinition::NewInstance(GetOutOfMemoryExceptionDefinition());
  RuntimeRaiseException(e);
  EXPECT_EQ(gUnhandled, e);
  EXPECT_EQ(AsRuntimeException(e)->stack->upperBounds[0], -1);  // no image: no names
  RuntimeUnlockObject(e);

  RuntimeClass* plain = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0);
  plain->instanceSize = int32_t(sizeof(RuntimeObject));
  RuntimeObject* o = RuntimeNewObject(plain);
  EXPECT_EQ(AsRuntimeException(o), nullptr);
  RuntimeRaiseException(o);
  EXPECT_EQ(gUnhandled, o);
  RuntimeUnlockObject(o);

  SetUnhandledExceptionHook(previous);
}

}  // namespace
