// Language threads for unit tests: Thread objects whose Run handler is a C++
// function, run on real POSIX threads under the baton, and a join by yielding.
#pragma once

#include "runtime/objects/ObjectDefinition.h"
#include "runtime/threads/ThreadClass.h"

namespace language_threads {

// A new Thread whose Run is run; a class is made once per function (eight at
// most). The sanitizers' frames are large: the stack is 1 MB unless asked.
inline RuntimeObject* NewThread(void (*run)(RuntimeObject*), int32_t stackSize = 1 << 20) {
  constexpr int kClasses = 8;
  static RuntimeClass* classes[kClasses];
  static void (*runs[kClasses])(RuntimeObject*);
  int i = 0;
  while (i < kClasses - 1 && runs[i] && runs[i] != run) ++i;
  if (runs[i] != run) {
    RuntimeClass* base = ObjectDefinition::GetRuntimeClass(GetThreadDefinition());
    runs[i] = run;
    classes[i] = RuntimeNewClass(base, base->methodCount, base->interfaceCount, base->eventCount,
                                 base->namedMethodCount, base->propertyCount);
    classes[i]->instanceSize = base->instanceSize;
    classes[i]->eventTable[0].vector = reinterpret_cast<void*>(run);
  }
  RuntimeObject* t = RuntimeNewObject(classes[i]);
  ThreadSetStackSize(t, 0, stackSize);
  return t;
}

// Yields until the thread has ended, then lets it go.
inline void Join(RuntimeObject* t) {
  while (ThreadGetState(t, 0) != 4) YieldToNextThread();
  RuntimeUnlockObject(t);
}

}  // namespace language_threads
