// What happens to an exception that no handler catches.
#include <cstdio>

#include "core/ExceptionTrampoline.h"

namespace {
bool gQuitting = false;
}

bool IsQuitting() { return gQuitting; }
void SetQuitting() { gQuitting = true; }

extern "C" void HandleUnhandledException(RuntimeObject* exception) {
  fprintf(stderr, "An exception was not handled.\n");
  SetQuitting();
}

void OnUnhandledException(RuntimeObject* exception) { HandleUnhandledException(exception); }
