// Owning and leaving a critical section, shared by CriticalSection and Mutex.
#pragma once

#include "runtime/threads/LockClasses.h"

// What differs between the two when they are left.
struct LeaveRules {
  const char* wrongThreadMessage;  // IllegalLockingException for a thread that does not own it
  int32_t wrongThreadNumber;
  int negativeCountLine;                       // reported when the count falls below 0
  void (*released)(CriticalSectionObject*);    // when nobody owns it any more; may be nil
};

// Whether the thread owns it: its record, and not one that took over a dead owner's address.
bool IsOwnedBy(const CriticalSectionObject* c, const RuntimeThreadImp* thread);
void SetOwner(CriticalSectionObject* c, RuntimeThreadImp* thread);
// Owned, with a count above 0, by a thread other than the current one (a thread
// that ended owning it keeps it owned).
bool OwnedByOtherThread(const CriticalSectionObject* c);
// The current thread owns it once more.
void TakeSection(CriticalSectionObject* c);
// Leaving by the owner; at the last leave the first waiter is handed the lock.
void LeaveSection(CriticalSectionObject* c, const LeaveRules& rules);
