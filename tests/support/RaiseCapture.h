// Captures the language exceptions that run-time functions raise in unit tests,
// where no compiled handler is on the stack: each raise reaches the unhandled
// hook, which records the class name and message (the object itself is freed
// by its raiser).
#pragma once

#include <string>
#include <vector>

#include "runtime/exceptions/RuntimeExceptionClasses.h"
#include "runtime/exceptions/RuntimeExceptions.h"

class RaiseCapture {
 public:
  struct Raised {
    std::string className;
    std::string message;
    int32_t errorNumber;
  };

  RaiseCapture() : mPrevious(GetUnhandledExceptionHook()), mOuter(Active()) {
    Active() = this;
    SetUnhandledExceptionHook(&RaiseCapture::Hook);
  }
  ~RaiseCapture() {
    Active() = mOuter;
    SetUnhandledExceptionHook(mPrevious);
  }
  RaiseCapture(const RaiseCapture&) = delete;
  RaiseCapture& operator=(const RaiseCapture&) = delete;

  const std::vector<Raised>& raised() const { return mRaised; }
  size_t count() const { return mRaised.size(); }
  // The class names raised so far, in order.
  std::vector<std::string> classNames() const {
    std::vector<std::string> names;
    for (const Raised& r : mRaised) names.push_back(r.className);
    return names;
  }
  void clear() { mRaised.clear(); }

 private:
  static RaiseCapture*& Active() {
    static RaiseCapture* active = nullptr;
    return active;
  }
  static void Hook(RuntimeObject* e) {
    if (!Active() || !e) return;
    Raised r{stringStorage::CString(e->classPtr->name), "", 0};
    if (RuntimeExceptionObject* x = AsRuntimeException(e)) {
      r.message = stringStorage::CString(x->message);
      r.errorNumber = x->errorNumber;
    }
    Active()->mRaised.push_back(r);
  }

  ExceptionHook mPrevious;
  RaiseCapture* mOuter;
  std::vector<Raised> mRaised;
};
