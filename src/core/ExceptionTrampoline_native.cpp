// The trampoline of builds that run no compiled code: a plain call.
#include "core/ExceptionTrampoline.h"

extern "C" intptr_t CallWithExceptionTrampoline(TrampolineFunction function) { return function(nullptr); }

void RegisterExceptionTrampoline() {}
