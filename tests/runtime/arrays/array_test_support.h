// Calling array slots from C++ with their argument types, and recording the
// language exceptions they raise (no handler is on the stack in unit tests).
#pragma once

#include <string>
#include <vector>

#include "runtime/arrays/RuntimeArray.h"
#include "runtime/exceptions/RuntimeExceptions.h"
#include "runtime/objects/RuntimeObject.h"

template <typename R, typename... A>
R CallSlot(void* slot, A... args) {
  return reinterpret_cast<R (*)(A...)>(slot)(args...);
}

// For the slots that take a variable list after their fixed arguments.
template <typename R, typename... A>
R CallVariadic(void* slot, RuntimeArray* a, A... args) {
  return reinterpret_cast<R (*)(RuntimeArray*, ...)>(slot)(a, args...);
}

// The n-dimensional set slots: the value keeps its own type before the indices.
template <typename V, typename... I>
void CallSetN(void* slot, RuntimeArray* a, V value, I... indices) {
  reinterpret_cast<void (*)(RuntimeArray*, V, ...)>(slot)(a, value, indices...);
}

// The class names of the exceptions raised while it lives.
class RaisedExceptions {
 public:
  RaisedExceptions() : mPrevious(GetUnhandledExceptionHook()) {
    gCurrent = this;
    SetUnhandledExceptionHook(&Record);
  }
  ~RaisedExceptions() {
    SetUnhandledExceptionHook(mPrevious);
    gCurrent = nullptr;
  }
  // The names so far, then forgets them.
  std::vector<std::string> Take() { return std::move(mNames); }

 private:
  static void Record(RuntimeObject* e) {
    gCurrent->mNames.push_back(stringStorage::CString(e->classPtr->name));
  }
  static inline RaisedExceptions* gCurrent = nullptr;
  std::vector<std::string> mNames;
  ExceptionHook mPrevious;
};

using Names = std::vector<std::string>;
