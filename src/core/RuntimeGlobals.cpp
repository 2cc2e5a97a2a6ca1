// Process-wide runtime state.
#include "core/RuntimeGlobals.h"

RuntimeGlobals gRuntimeGlobals = {};
