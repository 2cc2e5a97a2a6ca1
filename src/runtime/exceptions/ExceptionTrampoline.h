// The exception trampoline and what happens to an exception no handler catches.
#pragma once

#include <cstdint>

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

// Makes the trampoline's own code a place where the dispatcher looks for markers.
void RegisterExceptionTrampoline();

// The quit flag of the main loop.
bool IsQuitting();
void SetQuitting();
