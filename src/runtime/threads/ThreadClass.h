// The language class Thread: its instance layout, definition and entry points.
#pragma once

#include <cstdint>

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/threads/RuntimeThread.h"

struct ThreadObject {
  RuntimeObject header;
  RuntimeThreadImp* imp;  // nil when not running
  int32_t stackSize;      // 0 or less: 65,536
  int32_t priority;
};

constexpr int32_t kDefaultThreadStackSize = 65536;
constexpr int32_t kNormalThreadPriority = 5;

ObjectDefinition* GetThreadDefinition();
// In their order: Thread, Semaphore, CriticalSection, Mutex.
void RegisterThreadClasses();
// The Run event, which the start routine fires.
const ObjectHook* ThreadRunHook();

inline ThreadObject* AsThread(RuntimeObject* o) { return reinterpret_cast<ThreadObject*>(o); }
inline int32_t ThreadStackSize(const ThreadObject* t) {
  return t->stackSize > 0 ? t->stackSize : kDefaultThreadStackSize;
}

// Starting, killing and the other controls of a running thread (ThreadControl.cpp).
void StartThread(ThreadObject* thread);
void KillThread(ThreadObject* thread);

extern "C" {
void threadRun(RuntimeObject* thread) noexcept;
void ThreadSuspend(RuntimeObject* thread) noexcept;
void ThreadResume(RuntimeObject* thread) noexcept;
void ThreadSleep(RuntimeObject* thread, int32_t milliseconds, int32_t wakeEarly) noexcept;
void ThreadKill(RuntimeObject* thread) noexcept;
int32_t ThreadGetStackSize(RuntimeObject* thread, int32_t parameter) noexcept;
void ThreadSetStackSize(RuntimeObject* thread, int32_t parameter, int32_t value) noexcept;
int32_t ThreadGetID(RuntimeObject* thread, int32_t parameter) noexcept;
int32_t ThreadGetPriority(RuntimeObject* thread, int32_t parameter) noexcept;
void ThreadSetPriority(RuntimeObject* thread, int32_t parameter, int32_t value) noexcept;
int32_t ThreadGetState(RuntimeObject* thread, int32_t parameter) noexcept;
void ThreadInitializer(RuntimeObject* thread) noexcept;
void YieldToNextThread() noexcept;
// Also the CurrentThread getter of the application classes, called (application, parameter).
RuntimeObject* VORNGetCurrentThread(RuntimeObject* app = nullptr, int32_t parameter = 0) noexcept;
int32_t DebuggerThreadCount() noexcept;
RuntimeObject* DebuggerThreadLookup(int32_t n) noexcept;
}
