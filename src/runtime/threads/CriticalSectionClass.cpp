// The CriticalSection class: a re-entrant lock owned by one thread, handed to
// its waiters first in, first out. Mutex shares its entering and leaving.
#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/threads/CriticalSectionCore.h"
#include "runtime/threads/RuntimeThread.h"

namespace {
// Keeps ownership as an owner, a nesting count and a serial stored in the wait queue, and offers
// it to the language as Enter, TryEnter and Leave. Entering takes the section at once unless
// another thread owns it, in which case Enter queues and TryEnter gives up. Leaving undoes one
// entry; the last one passes ownership to the first waiter or clears it. Since only the thread
// holding the baton runs, the fields need no lock of their own, but a check and the change based
// on it must have no yield between them.
CriticalSectionObject* AsSection(RuntimeObject* o) { return reinterpret_cast<CriticalSectionObject*>(o); }
}  // namespace

bool IsOwnedBy(const CriticalSectionObject* c, const RuntimeThreadImp* thread) {
  // If a thread with serial 3 ends as owner and a new record with serial 7 gets its address, the
  // pointers match but the serials do not, so the new thread is no owner.
  return c->owner == thread && c->waiters->mOwnerSerial == thread->mSerial;
}

void SetOwner(CriticalSectionObject* c, RuntimeThreadImp* thread) {
  c->owner = thread;
  // Serials start at 1, so 0 stands for no owner.
  c->waiters->mOwnerSerial = thread ? thread->mSerial : 0;
}

bool OwnedByOtherThread(const CriticalSectionObject* c) {
  return c->owner && c->count > 0 && !IsOwnedBy(c, GetCurrentThreadImp());
}

void TakeSection(CriticalSectionObject* c) {
  SetOwner(c, GetCurrentThreadImp());
  ++c->count;
}

void LeaveSection(CriticalSectionObject* c, const LeaveRules& rules) {
  if (!IsOwnedBy(c, GetCurrentThreadImp())) {
    RaiseNewExceptionWithMessage(GetIllegalLockingExceptionDefinition(), string(rules.wrongThreadMessage),
                                 rules.wrongThreadNumber);
    return;
  }
  // A nested leave stops here: after two entries the first leave takes the count from 2 to 1 and
  // ownership stays.
  if (--c->count > 0) return;
  if (c->count < 0) {
    ReportThreadFault(rules.negativeCountLine, "0");
    c->count = 0;
    return;
  }
  if (RuntimeThreadImp* next = c->waiters->GrantFirst()) {
    // Handed over whole: the next owner holds whatever the lock holds.
    SetOwner(c, next);
    // The count has just reached 0; the waiter does not call TakeSection when it wakes, so its
    // first entry is counted here, before the yield lets it run.
    c->count = 1;
    YieldToScheduler();
    return;
  }
  SetOwner(c, nullptr);
  if (rules.released) rules.released(c);
}

extern "C" {

void CriticalSectionInitializer(RuntimeObject* section) noexcept {
  // Only the queue is set up; owner and count must already be zero in the new object.
  AsSection(section)->waiters = new ThreadWaitQueue;
}

void CriticalSectionFinalizer(RuntimeObject* section) noexcept {
  delete AsSection(section)->waiters;
  AsSection(section)->waiters = nullptr;
}

void criticalsection_enter(RuntimeObject* section) noexcept {
  if (!section) return RaiseNilObjectException();
  CriticalSectionObject* c = AsSection(section);
  if (OwnedByOtherThread(c)) {
    WaitForLock(section, c->waiters);  // a granted waiter owns it on return
    return;
  }
  TakeSection(c);
}

int32_t CriticalSection_TryEnter(RuntimeObject* section) noexcept {
  if (!section) {
    RaiseNilObjectException();
    return 0;
  }
  CriticalSectionObject* c = AsSection(section);
  if (OwnedByOtherThread(c)) return 0;
  TakeSection(c);
  return 1;
}

void criticalsection_leave(RuntimeObject* section) noexcept {
  if (!section) return RaiseNilObjectException();
  static const LeaveRules rules = {
      "The thread which Entered the CriticalSection must be the thread to Leave the CriticalSection", 2, 2479,
      nullptr};
  LeaveSection(AsSection(section), rules);
}
}

ObjectDefinition* GetCriticalSectionDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static MethodDescriptor methods[] = {
      {"Enter", nullptr, nullptr, 0, VQ_FUNCTION_REF(criticalsection_enter), {}, kExtendsNone, kDescriptorConsole, 0},
      {"TryEnter", BuiltinType(kTypeBoolean), nullptr, 0, VQ_FUNCTION_REF(CriticalSection_TryEnter), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Leave", nullptr, nullptr, 0, VQ_FUNCTION_REF(criticalsection_leave), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  return CompleteLockDefinition(d, "CriticalSection", nullptr, int32_t(sizeof(CriticalSectionObject)),
                                VQ_FUNCTION_REF(CriticalSectionInitializer), VQ_FUNCTION_REF(CriticalSectionFinalizer),
                                methods, CountOf(methods));
}
