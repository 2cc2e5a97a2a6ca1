// Registers the trampoline's code with the dispatcher.
#include "runtime/exceptions/ExceptionTrampoline.h"
#include "runtime/exceptions/RuntimeExceptions.h"

// Gives the dispatcher the trampoline's code, from its entry up to its end label, as a scannable
// region, and does so only once.
extern "C" char CallWithExceptionTrampolineEnd[];

void RegisterExceptionTrampoline() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  AddScannableRegion(reinterpret_cast<const void*>(&CallWithExceptionTrampoline), CallWithExceptionTrampolineEnd);
}
