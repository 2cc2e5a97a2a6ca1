// The Semaphore class: a count of permits, handed first in, first out; and what
// the three lock classes share: their definitions and waiting in their queues.
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/threads/LockClasses.h"

namespace {
// Counts permits in one signed number and parks threads in a queue when none are left. Signal
// takes a permit or waits, TrySignal takes one or returns at once, and Release gives one back,
// straight to the first waiter if there is one. CompleteLockDefinition and WaitForLock also serve
// CriticalSection and Mutex.
SemaphoreObject* AsSemaphore(RuntimeObject* o) { return reinterpret_cast<SemaphoreObject*>(o); }
}  // namespace

ObjectDefinition* CompleteLockDefinition(ObjectDefinition& d, const char* name, ObjectDefinition* super,
                                         int32_t size, FunctionRef initializer, FunctionRef finalizer,
                                         const MethodDescriptor* methods, int32_t count) {
  d.super = super;
  // The size must be that of the struct the class's functions cast to, so Mutex passes its own
  // larger one and not that of its super class.
  d.objectSize = size;
  d.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  d.initializer = initializer;
  d.finalizer = finalizer;
  d.intrinsic = true;
  ConvertMethodDescriptors(&d, methods, count);
  d.className = string(name);
  return &d;
}

WaitResult WaitForLock(RuntimeObject* lock, ThreadWaitQueue* waiters) {
  // Waiting lets other threads run, and one of them could drop the last other reference; the
  // finalizer would then delete the queue this thread stands in.
  RuntimeLockObject(lock);
  WaitResult result = waiters->Wait();
  if (result == kWaitDeadlocked) RaiseLockDeadlock();
  RuntimeUnlockObject(lock);
  return result;
}

extern "C" {

void SemaphoreInitializer(RuntimeObject* semaphore) noexcept {
  SemaphoreObject* s = AsSemaphore(semaphore);
  // One permit is the starting state, and it stays so when the constructor refuses its argument.
  s->initialCount = s->count = 1;
  s->waiters = new ThreadWaitQueue;
}

void SemaphoreFinalizer(RuntimeObject* semaphore) noexcept {
  SemaphoreObject* s = AsSemaphore(semaphore);
  delete s->waiters;
  s->waiters = nullptr;
}

void Semaphore_Constructor(RuntimeObject* semaphore, int32_t initialCount) noexcept {
  if (!semaphore) return RaiseNilObjectException();
  if (initialCount <= 0) {
    RaiseNewExceptionWithMessage(GetIllegalLockingExceptionDefinition(),
                                 string("Illegal initialCount for the Semaphore."), 1);
    return;
  }
  AsSemaphore(semaphore)->initialCount = AsSemaphore(semaphore)->count = initialCount;
}

void Semaphore_Signal(RuntimeObject* semaphore) noexcept {
  if (!semaphore) return RaiseNilObjectException();
  SemaphoreObject* s = AsSemaphore(semaphore);
  // With one permit, the first Signal brings the count to 0 and returns; a second brings it to -1
  // and waits.
  if (--s->count >= 0) return;
  // A waiter that leaves without the permit gives its place in the count back.
  if (WaitForLock(semaphore, s->waiters) != kWaitGranted) ++s->count;
}

int32_t Semaphore_TrySignal(RuntimeObject* semaphore) noexcept {
  if (!semaphore) {
    RaiseNilObjectException();
    return 0;
  }
  SemaphoreObject* s = AsSemaphore(semaphore);
  // A count of 0 or less fails, so a caller cannot overtake threads that already wait.
  if (s->count - 1 < 0) return 0;
  --s->count;
  return 1;
}

void semaphore_release(RuntimeObject* semaphore) noexcept {
  if (!semaphore) return RaiseNilObjectException();
  SemaphoreObject* s = AsSemaphore(semaphore);
  // The count may not rise above its initial value: with initialCount 1 and count 1 it would
  // become 2, so it is put back to 1 and the exception raised.
  if (++s->count > s->initialCount) {
    s->count = s->initialCount;
    RaiseNewExceptionWithMessage(GetIllegalLockingExceptionDefinition(),
                                 string("Called Semaphore.Release too many times."), 0);
    return;
  }
  // With one waiter the count went from -1 to 0 above. The permit goes to that waiter and the
  // count shows none free, so a newcomer cannot take it first. The yield gives the waiter a chance
  // to run; with nobody waiting, the caller simply carries on.
  if (s->waiters->GrantFirst()) YieldToScheduler();
}
}

ObjectDefinition* GetSemaphoreDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static ParameterRecord constructorParameters[] = {{"initialCount", BuiltinType(kTypeInteger), 0, 1, 1, 0}};
  static MethodDescriptor methods[] = {
      {"Constructor", nullptr, constructorParameters, CountOf(constructorParameters),
       VQ_FUNCTION_REF(Semaphore_Constructor), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Signal", nullptr, nullptr, 0, VQ_FUNCTION_REF(Semaphore_Signal), {}, kExtendsNone, kDescriptorConsole, 0},
      {"TrySignal", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(Semaphore_TrySignal), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Release", nullptr, nullptr, 0, VQ_FUNCTION_REF(semaphore_release), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  return CompleteLockDefinition(d, "Semaphore", nullptr, int32_t(sizeof(SemaphoreObject)),
                                VQ_FUNCTION_REF(SemaphoreInitializer), VQ_FUNCTION_REF(SemaphoreFinalizer), methods,
                                CountOf(methods));
}
