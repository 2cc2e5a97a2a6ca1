// Process-wide runtime state.
#include "runtime/app/RuntimeGlobals.h"

RuntimeGlobals gRuntimeGlobals = {};
