// The Thread class: definition, properties and the entry points behind its
// methods, plus the current-thread and debugger entry points.
#include "runtime/threads/ThreadClass.h"

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/objects/BuiltinTypes.h"
#include "runtime/objects/DefinitionDescriptors.h"
#include "runtime/objects/IntrinsicClassRegistry.h"
#include "runtime/threads/LockClasses.h"
#include "runtime/threads/ThreadState.h"

namespace {

// These entry points turn calls on a Thread object into work on its RuntimeThreadImp record,
// reached through imp. StartThread sets imp and ThreadMain clears it when the thread ends, so a
// nil imp stands for a thread that is not running, and most controls then do nothing. Priority and
// stack size live in the object and so outlast a run. None of the functions takes the baton: the
// caller must already hold it, since the records and the ring are shared. GetThreadDefinition ties
// the functions to their names in the class.
EventDescriptor gEvents[] = {
    {kDescriptorConsole, "Run", nullptr, nullptr, nullptr, 0},
};

// A nil Thread passed to a method is reported; the method then does nothing.
ThreadObject* Checked(RuntimeObject* o) {
  // The report does not end the call: the cast passes nil on, and callers must test the result.
  if (!o) ReportThreadFault(1400, "thread");
  return AsThread(o);
}

}  // namespace

const ObjectHook* ThreadRunHook() {
  // Building the definition converts gEvents, which has to happen before the hook is read.
  GetThreadDefinition();
  return gEvents[0].hook;
}

extern "C" {

// StartThread yields after creating the thread, so the new thread may already have run, or even
// ended, when this returns.
void threadRun(RuntimeObject* thread) noexcept {
  if (ThreadObject* t = Checked(thread)) StartThread(t);
}

// Suspends are counted, and a thread that suspends itself yields at once. A suspend before Run is
// not remembered.
void ThreadSuspend(RuntimeObject* thread) noexcept {
  ThreadObject* t = Checked(thread);
  if (t && t->imp) SuspendThread(t->imp);
}

// Resuming also ends a sleep, because ResumeThread moves the wake time into the past.
void ThreadResume(RuntimeObject* thread) noexcept {
  ThreadObject* t = Checked(thread);
  if (t && t->imp) ResumeThread(t->imp);
}

void ThreadSleep(RuntimeObject* thread, int32_t milliseconds, int32_t wakeEarly) noexcept {
  ThreadObject* t = Checked(thread);
  // Only the low byte of the Boolean counts. A negative time does not sleep long: -1 becomes
  // 4,294,967,295, which wraps the wake time to 1 ms before now, so the thread is awake at once.
  if (t && t->imp) SleepThread(t->imp, uint32_t(milliseconds), (wakeEarly & 0xFF) != 0);
}

// Killing another thread yields until that thread has cleared imp, or until a yield reports a
// deadlock or a kill of the caller. Killing the calling thread raises the thread end exception
// right here.
void ThreadKill(RuntimeObject* thread) noexcept {
  if (ThreadObject* t = Checked(thread)) KillThread(t);
}

int32_t ThreadGetStackSize(RuntimeObject* thread, int32_t) noexcept {
  ThreadObject* t = Checked(thread);
  return t ? ThreadStackSize(t) : 0;
}

void ThreadSetStackSize(RuntimeObject* thread, int32_t, int32_t value) noexcept {
  ThreadObject* t = Checked(thread);
  if (!t) return;
  // The stack is allotted when the thread is created, so a new size could not reach a running
  // thread.
  if (t->imp) {
    RaiseNewException(GetThreadAlreadyRunningExceptionDefinition());
    return;
  }
  t->stackSize = value > 0 ? value : kDefaultThreadStackSize;
}

int32_t ThreadGetID(RuntimeObject* thread, int32_t) noexcept {
  ThreadObject* t = Checked(thread);
  // The low 32 bits of the record's address: a number to tell running threads apart, not one to
  // turn back into a pointer. Each run has a new record, so the number can change between runs.
  return t && t->imp ? int32_t(reinterpret_cast<uintptr_t>(t->imp)) : 0;
}

int32_t ThreadGetPriority(RuntimeObject* thread, int32_t) noexcept {
  ThreadObject* t = Checked(thread);
  return t ? t->priority : 0;
}

void ThreadSetPriority(RuntimeObject* thread, int32_t, int32_t value) noexcept {
  ThreadObject* t = Checked(thread);
  // Zero and negative values are ignored, as a running thread without ring entries would never be
  // picked.
  if (!t || value <= 0) return;
  t->priority = value;
  // Takes effect at once: going from 5 to 10 adds five ring entries, going from 10 to 1 removes
  // nine.
  if (t->imp) ThreadState::Get().scheduler.SetTickets(t->imp, value);
}

// The results must match the state constants in GetThreadDefinition. Several flags can be set
// together and the first test wins: a thread that is both suspended and sleeping gives 2. No flags
// gives 0, also for a thread that is ready but waits for its turn.
int32_t ThreadGetState(RuntimeObject* thread, int32_t) noexcept {
  ThreadObject* t = Checked(thread);
  if (!t || !t->imp) return 4;
  uint32_t flags = t->imp->mStateFlags;
  if (flags == 0) return 0;
  if (flags & kThreadWaiting) return 1;
  if (flags & kThreadSuspended) return 2;
  if (flags & kThreadSleeping) return 3;
  if (flags & kThreadEnded) return 4;
  ReportThreadFault(1829, "0");
  return 0;
}

// Only the priority needs a value other than zero: a stackSize of 0 already reads as the default.
void ThreadInitializer(RuntimeObject* thread) noexcept { AsThread(thread)->priority = kNormalThreadPriority; }

void YieldToNextThread() noexcept { YieldToScheduler(); }

RuntimeObject* VORNGetCurrentThread(RuntimeObject*, int32_t) noexcept {
  RuntimeObject* thread = GetCurrentThreadImp()->mThreadObject;
  // The caller gets a reference of its own, which keeps the object alive after ThreadMain drops
  // the thread's reference.
  RuntimeLockObject(thread);
  return thread;
}

int32_t DebuggerThreadCount() noexcept {
  int32_t n = 0;
  for (RuntimeThreadImp* t = GetLiveThreadListHead(); t; t = t->mNext)
    if (t->mThreadObject) ++n;
  return n;
}

RuntimeObject* DebuggerThreadLookup(int32_t n) noexcept {
  for (RuntimeThreadImp* t = GetLiveThreadListHead(); t; t = t->mNext) {
    // Records without a Thread object use up no index, in step with DebuggerThreadCount: n is
    // lowered only when the first test fails. A negative n never reaches 0 and ends in nil.
    if (!t->mThreadObject || n-- != 0) continue;
    RuntimeLockObject(t->mThreadObject);
    return t->mThreadObject;
  }
  return nullptr;
}
}

ObjectDefinition* GetThreadDefinition() {
  VQ_BUILTIN_DEFINITION(d);
  static ParameterRecord sleepParameters[] = {
      {"milliseconds", BuiltinType(kTypeInteger), 0, 0, 0, 0},
      {"wakeEarly", BuiltinType(kTypeBoolean), 0, 1, 0, 0},
  };
  static MethodDescriptor methods[] = {
      {"Run", nullptr, nullptr, 0, VQ_FUNCTION_REF(threadRun), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Suspend", nullptr, nullptr, 0, VQ_FUNCTION_REF(ThreadSuspend), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Resume", nullptr, nullptr, 0, VQ_FUNCTION_REF(ThreadResume), {}, kExtendsNone, kDescriptorConsole, 0},
      {"Sleep", nullptr, sleepParameters, CountOf(sleepParameters), VQ_FUNCTION_REF(ThreadSleep), {}, kExtendsNone,
       kDescriptorConsole, 0},
      {"Kill", nullptr, nullptr, 0, VQ_FUNCTION_REF(ThreadKill), {}, kExtendsNone, kDescriptorConsole, 0},
  };
  // ThreadID and State have no setter and are read-only.
  static PropertyDescriptor properties[] = {
      {kDescriptorConsole, "StackSize", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&ThreadGetStackSize),
       "ThreadGetStackSize", reinterpret_cast<void*>(&ThreadSetStackSize), "ThreadSetStackSize", 0, 0},
      {kDescriptorConsole, "ThreadID", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&ThreadGetID),
       "ThreadGetID", nullptr, nullptr, 0, 0},
      {kDescriptorConsole, "Priority", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&ThreadGetPriority),
       "ThreadGetPriority", reinterpret_cast<void*>(&ThreadSetPriority), "ThreadSetPriority", 0, 0},
      {kDescriptorConsole, "State", BuiltinType(kTypeInteger), reinterpret_cast<void*>(&ThreadGetState),
       "ThreadGetState", nullptr, nullptr, 0, 0},
  };
  // The values repeat numbers used in code: 0 to 4 are what ThreadGetState returns, and 5 is
  // kNormalThreadPriority. Change them together.
  static ConstantDescriptor constants[] = {
      {0, "Running", 1, "0"},        {0, "Waiting", 1, "1"},       {0, "Suspended", 1, "2"},
      {0, "Sleeping", 1, "3"},       {0, "NotRunning", 1, "4"},    {0, "LowestPriority", 1, "1"},
      {0, "NormalPriority", 1, "5"}, {0, "HighPriority", 1, "10"},
  };
  d.objectSize = int32_t(sizeof(ThreadObject));
  d.targetFlags = TargetFlagsFromDescriptor(kDescriptorConsole);
  d.initializer = VQ_FUNCTION_REF(ThreadInitializer);
  d.intrinsic = true;
  ConvertEventDescriptors(&d, gEvents, CountOf(gEvents));
  ConvertMethodDescriptors(&d, methods, CountOf(methods));
  ObjectDefinition::SetInstanceVariables(&d, ConvertPropertyDescriptors(properties, CountOf(properties)));
  ConvertConstantDescriptors(&d, constants, CountOf(constants));
  // These two are not methods of the class, so they are registered by name separately.
  static FunctionRef debuggerEntries[] = {VQ_FUNCTION_REF(DebuggerThreadCount), VQ_FUNCTION_REF(DebuggerThreadLookup)};
  for (const FunctionRef& entry : debuggerEntries) RegisterEntryName(&entry);
  d.className = string("Thread");
  return &d;
}

void RegisterThreadClasses() {
  RegisterIntrinsicClass(GetThreadDefinition());
  RegisterIntrinsicClass(GetSemaphoreDefinition());
  RegisterIntrinsicClass(GetCriticalSectionDefinition());
  RegisterIntrinsicClass(GetMutexDefinition());
}
