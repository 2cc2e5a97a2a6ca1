// The trampoline of builds that run no compiled code: a plain call.
#include "runtime/exceptions/ExceptionTrampoline.h"

extern "C" intptr_t CallWithExceptionTrampoline(TrampolineFunction function) { return function(nullptr); }

void RegisterExceptionTrampoline() {}
