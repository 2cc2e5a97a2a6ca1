/* The least application: the host's start-up with every built-in class
   registered, then an orderly end. */
#include "vqruntime.h"

VQ_ENTRY int ImageMain(void) {
  RuntimeInit();
  RuntimeInitExternalClasses();
  return RuntimeExit();
}
