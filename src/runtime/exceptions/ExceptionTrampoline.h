// The exception trampoline and what happens to an exception no handler catches.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/objects/RuntimeObject.h"

typedef intptr_t (*TrampolineFunction)(void* argument);

extern "C" {
// Calls the function with a nil argument; an exception that escapes it goes to
// HandleUnhandledException and the trampoline answers 0.
intptr_t CallWithExceptionTrampoline(TrampolineFunction function);
void HandleUnhandledException(RuntimeObject* exception);
}

// The hook the dispatcher calls when no handler is found on the stack.
void OnUnhandledException(RuntimeObject* exception);
// The end-of-application alert: an EndException only closes the windows.
void ShowUnhandledExceptionDialog(RuntimeObject* exception);

// The texts of the end-of-application alert: the message names the class; the
// explanation holds the exception's message and error number when they are set.
struct UnhandledExceptionTexts {
  std::string message;
  std::string explanation;
};
UnhandledExceptionTexts MakeUnhandledExceptionTexts(const std::string& className, const std::string& message,
                                                    int32_t errorNumber);

// Makes the trampoline's own code a place where the dispatcher looks for markers.
void RegisterExceptionTrampoline();
