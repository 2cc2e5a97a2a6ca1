// The language's locks: Semaphore, CriticalSection and Mutex (a CriticalSection
// that also excludes other processes through a file lock).
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/threads/ThreadWaitQueue.h"

struct SemaphoreObject {
  RuntimeObject header;
  int32_t initialCount;
  int32_t count;  // below 0: minus the number of waiters
  ThreadWaitQueue* waiters;
};

struct CriticalSectionObject {
  RuntimeObject header;
  int32_t count;  // the owner's nesting
  RuntimeThreadImp* owner;
  ThreadWaitQueue* waiters;
};

class LockFile;

struct MutexObject {
  CriticalSectionObject section;
  stringStorage* lockPath;  // the lock file's path
  LockFile* lockFile;       // open while this process holds the file lock
};

ObjectDefinition* GetSemaphoreDefinition();
ObjectDefinition* GetCriticalSectionDefinition();
ObjectDefinition* GetMutexDefinition();

extern "C" {
void SemaphoreInitializer(RuntimeObject* semaphore) noexcept;
void SemaphoreFinalizer(RuntimeObject* semaphore) noexcept;
void Semaphore_Constructor(RuntimeObject* semaphore, int32_t initialCount) noexcept;
void Semaphore_Signal(RuntimeObject* semaphore) noexcept;
int32_t Semaphore_TrySignal(RuntimeObject* semaphore) noexcept;
void semaphore_release(RuntimeObject* semaphore) noexcept;

void CriticalSectionInitializer(RuntimeObject* section) noexcept;
void CriticalSectionFinalizer(RuntimeObject* section) noexcept;
void criticalsection_enter(RuntimeObject* section) noexcept;
int32_t CriticalSection_TryEnter(RuntimeObject* section) noexcept;
void criticalsection_leave(RuntimeObject* section) noexcept;

void MutexInitializer(RuntimeObject* mutex) noexcept;
void MutexFinalizer(RuntimeObject* mutex) noexcept;
void MutexContructor(RuntimeObject* mutex, stringStorage* name) noexcept;
void MutexLock(RuntimeObject* mutex) noexcept;
int32_t MutexTryLock(RuntimeObject* mutex) noexcept;
void MutexUnlock(RuntimeObject* mutex) noexcept;
}

// Fills a lock class's definition once: its size, initializer, finalizer and methods.
ObjectDefinition* CompleteLockDefinition(ObjectDefinition& d, const char* name, ObjectDefinition* super,
                                         int32_t size, FunctionRef initializer, FunctionRef finalizer,
                                         const MethodDescriptor* methods, int32_t count);

// Waits in the lock's queue holding a reference on the lock, so that the lock
// outlives the wait.
WaitResult WaitForLock(RuntimeObject* lock, ThreadWaitQueue* waiters);
